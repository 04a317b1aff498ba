#pragma once
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/math/vec3.h"
#include "game/core/enums.h"
#include "game/data/records.h"

namespace vt {

class EnemyMatch;
class Vehicle;
class Variables;
struct Enemy;
struct EnemyTank;

/// Fills the road ahead of the player outside the arena: the spawn schedule, groups of enemies
/// or a coin row at each spawn point, the enemy routine that drives, aims and fires, and the
/// boss once enough enemies are down. Lives on the match object; the match calls
/// UpdateEnemies every frame.
class EnemyDirector : public Component {
 public:
  EnemyMatch* match = nullptr;
  /// Makes an enemy's vehicle from its template name at a world position under `parent`. The
  /// default builds it from assets/enemies (EnemyTemplates).
  std::function<Vehicle*(const std::string& name, Node* parent, Vec3 position)> vehicleFactory;
  /// Seconds between the last regular enemy going and the boss arriving.
  static constexpr float kBossArrivalDelay = 1.5f;
  /// How far ahead of the player the boss appears.
  static constexpr float kBossDistance = 30;

  /// Kills that bring the boss of a stage in that mode.
  static int GetBossKillCount(GameMode mode, int stage);
  int GetBossKillCount(int stage) const;
  void SetNextBossKillCount();

  /// Every frame outside the arena: clears killed enemies, then spawns or brings the boss.
  void UpdateEnemies();
  /// Takes out of the match every enemy that has left the road — sunk under the ground, blown
  /// out of the play space or fallen behind the back wall — so its place frees up for the next
  /// one (one the player last hurt dies of it and counts as a kill); a boss in that state, or
  /// left behind out of sight, is brought back ahead of the player.
  void KeepEnemiesInPlay();
  /// Whether a vehicle at `position` is off the road: under the ground line by more than
  /// kSunkDepth, more than kFlownHeight above it, or behind the back wall.
  bool OutOfPlay(Vec3 position) const;
  /// Spawns one enemy of a type at a world position and rotation, as a spawn group does (the
  /// tests' lever for putting a chosen enemy in front of the player).
  Vehicle* PlaceEnemy(int typeIndex, Vec3 position, float rotation = 0);
  /// How far under its ground line a vehicle's root may be before it counts as sunk.
  static constexpr float kSunkDepth = 2.5f;
  /// How far above the ground a vehicle may be thrown before it counts as gone.
  static constexpr float kFlownHeight = 120;
  /// The spawn point reached by the player (x): a group, a coin row or nothing.
  void SpawnCheck(float playerX);
  /// A group of `count` enemies from `position` on, one per frame.
  Routine SpawnEnemies(int count, float position);
  /// The routine that drives one enemy; `group` staggers it on a low-end device.
  static Routine EnemyLogic(EnemyMatch* match, Ref<Vehicle> vehicle, int group);

  /// The boss type to bring next (boss rush order or a draw from the level's bosses).
  int NextBossType();
  /// The routine of the boss that is on (stopped when the boss dies).
  RoutineHandle bossLogicRoutine;
  /// The boss record exists but its vehicle has not arrived yet.
  bool BossArriving() const { return bossArriving_; }

  /// The record of a vehicle among the enemies and the boss; null when it has none.
  static Enemy* FindRecord(EnemyMatch& match, const Vehicle* vehicle);
  /// A type's stats with damage and health scaled by the stage difficulty.
  static Stats ScaledStats(const EnemyTank& type, float difficulty);

 private:
  void BossArrival();
  Routine BossArrivalRoutine();
  Vehicle* SpawnEnemyVehicle(Enemy& record, Vec3 position);
  void StartEnemy(Enemy record, Vehicle& vehicle, int group);
  void BringBossBack(Vehicle& boss, float playerX);
  bool bossArriving_ = false;
};

}  // namespace vt
