#pragma once
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"
#include "engine/math/vec3.h"
#include "game/core/enums.h"
#include "game/data/records.h"
#include "game/combat/match_state.h"
#include "game/vehicles/match_context.h"

namespace vt {

class Node;
class Vehicle;

/// What the enemies, the walkers and helicopters and the end of a level need of the match they
/// run in. The match controller implements it (its state as one record, its services as calls);
/// tests implement it with a few fields. Hooks with a body are optional: the HUD, music and
/// menus they reach may not listen yet.
class EnemyMatch {
 public:
  virtual ~EnemyMatch() = default;

  // ---- Mode and device ----
  virtual GameMode Mode() const = 0;
  /// Enemy decisions then run on one frame in four.
  virtual bool LowEndDevice() const { return false; }
  /// The configuration, physics world, bullets and player account of the match.
  virtual const MatchContext& Context() const = 0;

  // ---- Match state ----
  /// The match's counters, flags and enemy roster.
  virtual MatchState& State() = 0;
  virtual const MatchState& State() const = 0;
  /// Play is on: enemies act and the set-up routine watches for the end of play.
  virtual bool Running() const = 0;
  virtual void SetRunning(bool running) = 0;

  // ---- World ----
  virtual Vehicle* PlayerVehicle() const = 0;
  /// The object enemies are spawned under.
  virtual Node* MatchNode() = 0;
  /// Ground height at x relative to the ground mesh node (approximate: from the cache).
  virtual float GetGroundHeight(float x, bool approximate) = 0;
  /// World height of the ground mesh node.
  virtual float GroundNodeY() const = 0;
  /// x of the wall behind the player.
  virtual float BackWallX() const { return -std::numeric_limits<float>::infinity(); }
  /// x of the wall ahead (arena modes); +infinity when there is none.
  virtual float FrontWallX() const { return std::numeric_limits<float>::infinity(); }
  /// Horizontal miss distance of a shot from `start` along `direction`; FLT_MAX when nothing
  /// is hit. The default asks the match's bullet system.
  virtual float PredictMiss(const BulletDefinition& definition, Vec3 start, Vec3 direction, int mask, Vehicle* target);

  // ---- Spawning ----
  /// Gives a fresh enemy vehicle its weapon (BulletDef, BulletTypeIndex). The default equips
  /// the combat Weapon on the match's bullet system, fired only by the enemy routine.
  virtual void ArmEnemy(Vehicle& vehicle, Enemy& record, int bulletTypeIndex);
  /// A coin of the coin row at a world position, under the coin parent.
  virtual Node* SpawnCoin(Vec3 position) {
    (void)position;
    return nullptr;
  }
  /// The vehicle's firing routine runs (a burst, a salvo, a flame); its routine waits it out.
  /// The default asks the vehicle's Weapon.
  virtual bool IsFiring(const Vehicle& vehicle) const;
  /// Pulls the trigger once: the vehicle's Weapon when it has one, else Vehicle::Shoot.
  static void Fire(Vehicle& vehicle);
  /// Destroys a vehicle as a kill (wreck, scrap, payout); `fade` fades the wreck out later.
  virtual void DestroyVehicle(Vehicle& vehicle, float deathForceFactor, bool fade) = 0;

  // ---- Player ----
  virtual void RemovePlayerControllers() = 0;
  /// Registers the HUD's touch controller with the player's tank again.
  virtual void AddTouchController() {}
  /// A new player tank at `position` (the template's own offset added), with booster and
  /// blinking health bar; null when none could be made.
  virtual Vehicle* RespawnPlayer(Vec3 position) {
    (void)position;
    return nullptr;
  }
  /// Refills the player's tank by `amount` over a second.
  virtual void GivePlayerHealth(float amount) { (void)amount; }
  /// Bullets do not hurt the player's tank for `seconds`.
  virtual void PlayerInvincible(float seconds) { (void)seconds; }
  virtual void FollowWithCamera(Node* node) { (void)node; }

  // ---- Events, HUD, music, sounds ----
  /// Starts the OnBossIntro routine (not waited for).
  virtual void StartBossIntro(Enemy& boss) { (void)boss; }
  /// Raises OnGameEnd / OnGameBegin for the current mode; the returned routine is awaited.
  virtual Routine GameEnd();
  virtual Routine GameBegin();
  virtual void ScoreAdded(int points) { (void)points; }
  virtual void ShowNonBossContainer(bool visible) { (void)visible; }
  virtual void ShowBossContainer(bool visible) { (void)visible; }
  /// Binds the HUD's boss health bar to a vehicle (null: none).
  virtual void SetBossHealthBar(Vehicle* boss) { (void)boss; }
  virtual void ToggleStageClearedText() {}
  virtual void SetToBossMusic() {}
  virtual void SetToBossEndMusic() {}
  virtual void StartBossEndMusic() {}
  virtual void StopBossEndMusic() {}
  virtual void PlayEffectAt(std::string_view sound, Vec3 position) { (void)sound, (void)position; }
  /// The revive sparkle on the new tank.
  virtual void ShowSparkle(Vec3 position) { (void)position; }
  /// A health pack where the classic boss died.
  virtual void DropHealthPack(Vec3 position) { (void)position; }
  /// Position of the first in-game camera (the "ownTankDestroyed" sound plays there).
  virtual Vec3 CameraPosition() const { return {}; }
  /// Hides the in-game menu and shows the results menu.
  virtual void ShowResults(int previousHighscore, int oldXp, int score, int coins, bool bossDefeated) {
    (void)previousHighscore, (void)oldXp, (void)score, (void)coins, (void)bossDefeated;
  }
  virtual void AddStarsFromGameMode(GameMode mode, int stars) { (void)mode, (void)stars; }
};

}  // namespace vt
