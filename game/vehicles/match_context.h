#pragma once

namespace vt {

class BulletSystem;
class Physics2D;
class PlayerAccount;
class Variables;

/// What a match passes down to the vehicles, weapons, bullets and enemies it runs, so they read
/// it here instead of reaching for process-wide instances. The match controller fills it when it
/// starts; tests fill their own. The match's seams (`VehicleWorld`, `CombatMatch`, `EnemyMatch`)
/// hand it out.
struct MatchContext {
  const Variables* config = nullptr;  ///< the tuning tables of this run
  Physics2D* physics = nullptr;       ///< the one physics world of the match
  BulletSystem* bullets = nullptr;    ///< the match's bullets: pools, explosions, trajectory prediction
  PlayerAccount* player = nullptr;    ///< the player's selections and what the match pays into the save
};

}  // namespace vt
