#pragma once
#include "engine/math/vec2.h"
#include "game/core/enums.h"
#include "game/combat/match_state.h"
#include "game/data/records.h"
#include "game/vehicles/match_context.h"

namespace vt {

class Node;
class Vehicle;

/// What the weapons, bullets and payouts need of the match they fight in. The match
/// controller implements it; tests implement it with a few fields.
class CombatMatch {
 public:
  virtual ~CombatMatch() = default;

  virtual GameMode Mode() const = 0;
  bool IsArenaMode() const { return Mode() == GameMode::Arena || Mode() == GameMode::Arena2v2; }
  /// The level being played (the arena level in the arena modes): hat type, gravity, coins per score.
  virtual const Level& CurrentLevel() const = 0;
  virtual bool IsLowEndDevice() const { return false; }
  /// The configuration, physics world, bullets and player account of the match.
  virtual const MatchContext& Context() const = 0;

  // ---- Who fights ----
  virtual Vehicle* PlayerVehicle() const = 0;
  /// Everyone the player fights outside the arena: the spawned enemies in list order, then the
  /// boss while it is on the field, so weapons, payouts and reports treat it as the enemy it is.
  virtual int EnemyCount() const = 0;
  virtual Vehicle* EnemyVehicle(int i) const = 0;
  virtual const EnemyTank* EnemySettings(int i) const = 0;
  /// The enemy record of a vehicle; null for the player's and the arena tanks.
  const EnemyTank* EnemyOf(const Vehicle* vehicle) const {
    if (!vehicle) return nullptr;
    for (int i = 0, n = EnemyCount(); i < n; ++i)
      if (EnemyVehicle(i) == vehicle) return EnemySettings(i);
    return nullptr;
  }
  int EnemiesAlive() const;

  // ---- Scene and camera ----
  /// The object loose parts, effects and indicators live under while the match runs.
  virtual Node* MatchNode() = 0;
  virtual void AddCameraShake(Vec2 amount) = 0;
  virtual void AddCameraOffset(Vec2 amount) = 0;
  /// The camera follows this node from now on (the player's flying driver).
  virtual void FollowWithCamera(Node* node) = 0;

  // ---- Match state and payouts ----
  /// The match's counters and flags (score, coins, stages, the player's invincibility).
  virtual MatchState& State() = 0;
  virtual const MatchState& State() const = 0;
  /// Raises the match's score event for the HUD.
  virtual void ScoreAdded(int points) = 0;
  /// The HUD flies `coins` coins from `from` into its counter.
  virtual void AnimateGameCoins(int coins, Node* from) = 0;

  /// An active force field of `vehicle` swallows `damage` at `point`: true when it did.
  virtual bool AbsorbByForceField(Vehicle& vehicle, float damage, Vec2 point) {
    (void)vehicle, (void)damage, (void)point;
    return false;
  }
};

}  // namespace vt
