/*
 * Flips the shared life flag when an object dies, and passes destroy requests to the current
 * world's queue.
 */
#include "engine/core/object.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace vt {

Object::~Object() { life_->alive = false; }

void Destroy(Object* obj, float delay) {
  if (!obj || obj->IsDestroyRequested()) return;
  World* w = World::Current();
  if (!w) {
    Log::Error("Destroy called with no world");
    return;
  }
  w->QueueDestroy(obj, delay);
}

}  // namespace vt
