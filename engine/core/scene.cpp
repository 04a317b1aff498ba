/*
 * Looks up nodes by slash-separated path, starting from the root nodes a scene owns.
 */
#include "engine/core/scene.h"

#include "engine/core/node.h"

namespace vt {

Scene::Scene(std::string name) : name_(std::move(name)) {}
Scene::~Scene() = default;

Node* Scene::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->Name() != head || r->IsDestroyRequested()) continue;
    if (slash == std::string_view::npos) return r.get();
    // Roots may share a name, so a miss in one moves on to the next.
    if (Node* n = r->Find(path.substr(slash + 1))) return n;
  }
  return nullptr;
}

}  // namespace vt
