#pragma once
#include "engine/core/component.h"

namespace vt {

class BulletSystem;
class CombatMatch;
class Vehicle;
class Weapon;

/// The built-in test player: drives forward at full throttle and holds the trigger whenever
/// the trajectory prediction says the shot would land on an enemy (within `tolerance`).
/// Put it on the player's tank object; it drives the tank through the vehicle's own calls.
class ScriptedGunner : public Component {
 public:
  CombatMatch* match = nullptr;
  BulletSystem* bullets = nullptr;
  /// Horizontal miss, in world units, that still counts as on target.
  float tolerance = 1.5f;
  /// Frames the trigger was held (for the simulator's report).
  int framesFiring = 0;

  void Update() override;
  /// Whether a shot fired now would land within `tolerance` of some living enemy.
  bool OnTarget() const;
};

}  // namespace vt
