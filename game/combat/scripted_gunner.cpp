/*
 * Plays the player's tank without input: each frame it holds the movement one way and pulls the
 * trigger while the predicted flight from the current muzzle pose ends near a living enemy. Orders
 * go through Vehicle, and the Weapon is only read. Both match and bullets must be set, or OnTarget
 * stays false and the tank just drives.
 */
#include "game/combat/scripted_gunner.h"

#include <cfloat>
#include <cmath>

#include "engine/core/node.h"
#include "engine/physics/physics_layers.h"
#include "game/combat/bullet_system.h"
#include "game/combat/combat_match.h"
#include "game/combat/weapon.h"
#include "game/vehicles/vehicle.h"

namespace vt {

bool ScriptedGunner::OnTarget() const {
  auto* weapon = GetComponent<Weapon>();
  if (!weapon || !weapon->BulletDef || !weapon->turretMarker || !bullets || !match) return false;
  Node* marker = weapon->turretMarker.Get();
  int mask = LayerMask::GetMask("Ground", "EnemyTankMain") | weapon->hitMask;
  for (int i = 0, n = match->EnemyCount(); i < n; ++i) {
    Vehicle* enemy = match->EnemyVehicle(i);
    if (!enemy || enemy->CurrentHealth <= 0) continue;
    float miss = bullets->PredictTrajectory(*weapon->BulletDef, marker->Position(), marker->Right(), mask, enemy);
    // FLT_MAX is sorted out first as no usable prediction; the miss can lie on either side of the
    // enemy, hence the absolute value.
    if (miss != FLT_MAX && std::fabs(miss) <= tolerance) return true;
  }
  return false;
}

void ScriptedGunner::Update() {
  auto* vehicle = GetComponent<Vehicle>();
  if (!vehicle || vehicle->CurrentHealth <= 0) return;
  // A left-pad movement of +1 rolls towards −x; the gunner heads right, into the road.
  vehicle->SetMovement(-1);
  bool fire = OnTarget();
  // Called with false as well, so the trigger is let go as soon as no enemy is in line.
  vehicle->Shoot(fire);
  if (fire) ++framesFiring;
}

}  // namespace vt
