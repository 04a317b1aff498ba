/*
 * Connects the enemy routines to weapons and bullets: ArmEnemy equips a vehicle, then PredictMiss,
 * Fire and IsFiring serve each attack.
 */
#include "game/enemies/enemy_match.h"

#include <cfloat>

#include "engine/core/node.h"
#include "game/combat/bullet_system.h"
#include "game/combat/combat_match.h"
#include "game/combat/weapon.h"
#include "game/vehicles/vehicle.h"

namespace vt {

float EnemyMatch::PredictMiss(const BulletDefinition& definition, Vec3 start, Vec3 direction, int mask, Vehicle* target) {
  BulletSystem* bullets = Context().bullets;
  // FLT_MAX never beats the starting best in the aim search, so the lowest angle stays chosen.
  if (!bullets) return FLT_MAX;
  return bullets->PredictTrajectory(definition, start, direction, mask, target);
}

void EnemyMatch::ArmEnemy(Vehicle& vehicle, Enemy& record, int bulletTypeIndex) {
  if (!record.settings) return;
  Weapon* w = Weapon::Equip(vehicle, record.settings->bullet, bulletTypeIndex, Context().bullets,
                            dynamic_cast<CombatMatch*>(this));
  // The enemy routine pulls the trigger itself, one shell per aimed shot.
  if (w) w->followVehicleTrigger = false;
}

bool EnemyMatch::IsFiring(const Vehicle& vehicle) const {
  // A vehicle without a Weapon reports false, so waiting for its burst ends at once.
  const Weapon* w = vehicle.GetNode()->GetComponent<Weapon>();
  return w && (w->IsRoutineRunning(w->BulletRoutine) || w->IsRoutineRunning(w->FlameRoutine) ||
               w->IsRoutineRunning(w->LightningRoutine));
}

void EnemyMatch::Fire(Vehicle& vehicle) {
  // Goes to the weapon directly, since ArmEnemy cut its link to the vehicle's trigger.
  if (Weapon* w = vehicle.GetNode()->GetComponent<Weapon>()) w->Shoot(true);
  else vehicle.Shoot(true);
}

Routine EnemyMatch::GameEnd() { co_return; }
Routine EnemyMatch::GameBegin() { co_return; }

}  // namespace vt
