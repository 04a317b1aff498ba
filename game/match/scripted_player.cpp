/*
 * Decides the player's driving, firing and booster use from the current match state alone, with
 * nothing kept between calls. Drive picks one target and turns the predicted miss of a shell into
 * a direction, while WantsToFire makes the same prediction for one enemy after another until a
 * shot is worth taking. Both use the same muzzle and ShellMask, so aiming and firing agree on what
 * stops a shell. WantsBooster goes by distance and health and predicts nothing.
 */
#include "game/match/scripted_player.h"

#include <cfloat>
#include <cmath>

#include "engine/core/node.h"
#include "engine/physics/physics_layers.h"
#include "game/combat/bullet_system.h"
#include "game/combat/weapon.h"
#include "game/match/tank_game.h"
#include "game/vehicles/tank_container.h"

namespace vt {

namespace {
// A non-null result promises that BulletDef, turretMarker and match.Bullets() exist; the callers
// use them without checking again.
Weapon* PlayerWeapon(TankGame& match) {
  TankContainer* tank = match.playerTankContainer.Get();
  auto* weapon = tank ? tank->GetNode()->GetComponent<Weapon>() : nullptr;
  if (!weapon || !weapon->BulletDef || !weapon->turretMarker || !match.Bullets()) return nullptr;
  return weapon;
}

// The shell bursts on the ground or an enemy hull; the weapon's own mask names neither.
int ShellMask(const Weapon& weapon) { return LayerMask::GetMask("Ground", "EnemyTankMain") | weapon.hitMask; }
}  // namespace

int ScriptedPlayer::Drive(TankGame& match) {
  Weapon* weapon = PlayerWeapon(match);
  if (!weapon) return 1;
  const float x = match.playerTankContainer->GetNode()->Position().x;
  Vehicle* target = nullptr;
  float nearest = 30;
  auto consider = [&](Vehicle* enemy) {
    if (!enemy || enemy->CurrentHealth <= 0) return;
    const float d = enemy->GetNode()->Position().x - x;
    // The distance is signed, so an enemy slightly behind wins over one ahead: with enemies at -2
    // and 10, the one at -2 is chosen and the tank drives on until it is 3 or more behind.
    if (d > -3 && d < nearest) {
      nearest = d;
      target = enemy;
    }
  };
  for (auto& e : match.State().enemies) consider(e.vehicleContainer.Get());
  for (auto& e : match.State().arenaEnemies) consider(e.Get());
  if (match.State().boss) consider(match.State().boss->vehicleContainer.Get());
  if (!target) return 1;
  // One that got under or behind the hull cannot be shot from here: drive on and let it come
  // round in front again.
  if (nearest < 0.5f) return 1;
  const float miss = match.Bullets()->PredictTrajectory(*weapon->BulletDef, weapon->turretMarker->Position(),
                                                        weapon->turretMarker->TransformDirection({1, 0, 0}),
                                                        ShellMask(*weapon), target);
  int drive = 1;
  // A shell that lands beyond the target wants more distance; a shot that flies straight (no
  // gravity) and passes over it wants to come closer, down to where the target is.
  const bool straight = weapon->BulletDef->bulletGravityScale == 0;
  // A positive miss is beyond the target. For a shell with gravity, 4 gives -1, 1 gives 0 and -5
  // leaves +1. FLT_MAX means no usable prediction and also leaves +1.
  if (miss != FLT_MAX && miss > 1.5f) drive = straight ? 1 : -1;
  else if (miss != FLT_MAX && miss > -1.5f) drive = 0;
  // Only backing up is stopped near the wall: with the wall at -50, a tank at -47 stands still
  // instead.
  if (drive < 0 && x < match.BackWallX() + 4) drive = 0;
  return drive;
}

bool ScriptedPlayer::WantsToFire(TankGame& match) {
  Weapon* weapon = PlayerWeapon(match);
  if (!weapon) return false;
  const Vec3 start = weapon->turretMarker->Position();
  const Vec3 direction = weapon->turretMarker->TransformDirection({1, 0, 0});
  auto onTarget = [&](Vehicle* enemy) {
    if (!enemy || enemy->CurrentHealth <= 0) return false;
    // Measured from the muzzle, not from the tank's centre as in Drive.
    const float ahead = enemy->GetNode()->Position().x - start.x;
    if (ahead < 0 || ahead > 40) return false;
    // At this range it fires whatever the barrel's angle and skips the prediction.
    if (ahead < 8) return true;
    // A prediction of FLT_MAX fails this comparison by itself, so it needs no test of its own.
    return std::fabs(match.Bullets()->PredictTrajectory(*weapon->BulletDef, start, direction, ShellMask(*weapon), enemy)) < 3;
  };
  for (auto& e : match.State().enemies)
    if (onTarget(e.vehicleContainer.Get())) return true;
  for (auto& e : match.State().arenaEnemies)
    if (onTarget(e.Get())) return true;
  return match.State().boss && onTarget(match.State().boss->vehicleContainer.Get());
}

bool ScriptedPlayer::WantsBooster(TankGame& match) {
  TankContainer* tank = match.playerTankContainer.Get();
  const Booster* booster = tank ? tank->FittedBooster() : nullptr;
  if (!booster || tank->CurrentHealth <= 0) return false;
  const float x = tank->GetNode()->Position().x;
  float nearest = FLT_MAX;
  auto consider = [&](Vehicle* enemy) {
    if (!enemy || enemy->CurrentHealth <= 0) return;
    const float d = enemy->GetNode()->Position().x - x;
    // With nobody ahead nearest stays FLT_MAX, which fails each of the distance tests below.
    if (d > 0 && d < nearest) nearest = d;
  };
  for (auto& e : match.State().enemies) consider(e.vehicleContainer.Get());
  for (auto& e : match.State().arenaEnemies) consider(e.Get());
  if (match.State().boss) consider(match.State().boss->vehicleContainer.Get());
  switch (booster->type) {
    // Only the nearest enemy counts: one at 3 holds the strike back even if another stands at 10.
    case BoosterGameplayType::Airstrike: return nearest > 4 && nearest < 20;
    case BoosterGameplayType::Mine: return nearest < 25;
    case BoosterGameplayType::Shockwave: return nearest < 7;
    case BoosterGameplayType::ForceField: return nearest < 18;
    // The one booster that needs no enemy, only a damaged tank.
    case BoosterGameplayType::RepairKit: return tank->CurrentHealthPercentage() < 0.5f;
    default: return false;
  }
}

}  // namespace vt
