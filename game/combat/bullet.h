#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "game/data/records.h"

namespace vt {

/// One pooled visual set of a projectile: its body and the effects it shows.
struct BulletObject {
  Ref<Node> bullet;
  Ref<Node> shootParticles;
  Ref<Node> tankHitExplosion;
  Ref<Node> groundHitExplosion;
  Ref<Node> damageRange;  // not used by the bullets themselves
  explicit operator bool() const { return static_cast<bool>(bullet); }
};

/// One live projectile, handed from a weapon to the bullet system.
struct Bullet {
  BulletObject bulletObject;
  Ref<Node> transform;
  Ref<Node> owner;
  float damage = 0;
  float startX = 0;
  const BulletDefinition* definition = nullptr;
  /// Pool index, or −1 when the object is to be destroyed instead of returned.
  int cacheIndex = -1;
  int hitMask = 0;
  bool explodeDelayed = false;
  /// Launched onto a hull parked against its shooter: it bursts on that first touch, fuse or not.
  bool pointBlank = false;
  float timeToLive = 0;

  // Record bookkeeping of the bullet system (records are pooled too).
  uint32_t generation = 0;
  bool inUse = false;
};

/// On a bullet's object: the record it flies with (null between flights).
class BulletContainer : public Component {
 public:
  Bullet* record = nullptr;
  uint32_t generation = 0;
  /// The record, if it still belongs to this flight.
  Bullet* GetBullet() const { return record && record->inUse && record->generation == generation ? record : nullptr; }
  void Attach(Bullet* b) {
    record = b;
    generation = b ? b->generation : 0;
  }
};

}  // namespace vt
