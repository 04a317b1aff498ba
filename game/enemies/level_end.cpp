/*
 * Settles what follows when play stops. EndLevel goes to PlayerDied or BossDied, which change the
 * shared MatchState through the match and either close the match with ExitLevel or set it running
 * again. Both are routines that wait in the middle, so what must be read before a vehicle is
 * destroyed, and what must be reset before play resumes, depends on the order of the steps. The
 * match pointer has to be set first; the director may be null.
 */
#include "game/enemies/level_end.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody2d.h"
#include "game/data/variables.h"
#include "game/combat/enemy.h"
#include "game/enemies/enemy_director.h"
#include "game/enemies/enemy_match.h"
#include "game/save/player_account.h"
#include "game/services/services.h"
#include "game/vehicles/vehicle.h"

namespace vt {

namespace {

// A missing vehicle counts as dead.
bool Dead(const Vehicle* v) { return !v || v->CurrentHealth <= 0; }

// Moves a vehicle's root body (or node) by an offset, keeping its parts together.
void MoveBy(Vehicle& v, Vec2 by) {
  if (auto* body = v.GetNode()->GetComponent<Rigidbody2D>()) {
    // All bodies shift by the same offset, so the joints between them are not stretched.
    for (auto& b : v.rigidbodies)
      if (b) b->SetPosition(b->Position() + by);
    // The root body is moved separately only when the list does not hold it; otherwise it would
    // shift twice.
    if (std::find_if(v.rigidbodies.begin(), v.rigidbodies.end(), [body](auto& b) { return b.Get() == body; }) ==
        v.rigidbodies.end())
      body->SetPosition(body->Position() + by);
    return;
  }
  const Vec3 p = v.GetNode()->Position();
  v.GetNode()->SetPosition({p.x + by.x, p.y + by.y, p.z});
}

}  // namespace

LeaderboardID LevelEnd::LeaderboardFor(GameMode mode, int selectedClassicLevel) {
  if (mode == GameMode::Adventure) return LeaderboardID::Adventure;
  // The level index is used directly as the enum value, so the classic leaderboards must keep the
  // numbering of the classic levels.
  if (mode == GameMode::Classic) return static_cast<LeaderboardID>(selectedClassicLevel);
  return LeaderboardID::BossRush;
}

Routine LevelEnd::EndLevel() {
  match->SetRunning(false);
  // The player is checked first: if tank and boss fell together, it counts as the player's death.
  if (Dead(match->PlayerVehicle())) {
    co_await PlayerDied();
    co_return;
  }
  auto& boss = match->State().boss;
  if (boss && boss->vehicleContainer && boss->vehicleContainer->CurrentHealth <= 0) co_await BossDied();
}

Routine LevelEnd::PlayerDied() {
  const Variables& vars = *match->Context().config;
  match->RemovePlayerControllers();
  Vehicle* wreck = match->PlayerVehicle();
  // Taken before the wreck is destroyed and thrown about; the new tank appears five units further
  // along x and two higher.
  const Vec3 respawn = wreck ? wreck->GetNode()->Position() + Vec3{5, 0, 0} : Vec3{};
  // The wait below can outlast the wreck, so it is held by a Ref that is tested before the
  // clean-up.
  Ref<Vehicle> wreckRef(wreck);
  if (wreck) match->DestroyVehicle(*wreck, vars.EvaluateDeathForceFactor(wreck->CurrentHealth), false);
  // The HUD offers the revive inside this event.
  co_await match->GameEnd();
  // One revive per match.
  if (!match->State().reviveUsed || match->State().allLivesUsed) {
    ExitLevel(false);
    co_return;
  }
  match->SetRunning(true);
  match->State().allLivesUsed = true;
  // The boss is kept with its health and only moved away, 40 along x and 15 up, while the other
  // enemies are removed.
  if (auto& boss = match->State().boss; boss && boss->vehicleContainer) MoveBy(*boss->vehicleContainer, {40, 15});
  auto& counts = match->State().enemyCountByType;
  for (Enemy& e : match->State().enemies) {
    if (e.vehicleContainer) Destroy(e.vehicleContainer->GetNode());
    // The counts follow the road being cleared, or spawn limits would stay used up.
    if (e.typeIndex >= 0 && e.typeIndex < static_cast<int>(counts.size())) counts[static_cast<size_t>(e.typeIndex)] -= 1;
  }
  match->State().enemies.clear();
  if (wreckRef) Destroy(wreckRef->GetNode());
  Vehicle* tank = match->RespawnPlayer(respawn + Vec3{0, 2, 0});
  if (!tank) {
    ExitLevel(false);
    co_return;
  }
  const float full = tank->GetStats().health;
  // The tank starts with a hundredth of the restored health and is refilled to the rest. With a
  // full health of 200 and a restore of 0.5 it starts at 1 and receives 99, ending at 100.
  tank->CurrentHealth = full * 0.01f * vars.reviveHealthRestore;
  match->GivePlayerHealth(full * vars.reviveHealthRestore - tank->CurrentHealth);
  match->PlayerInvincible(1);
  const Vec3 at = tank->GetNode()->Position();
  match->PlayEffectAt("revive", at);
  match->PlayEffectAt("levelStart", at);
  match->ShowSparkle(at - Vec3{0, 2, 0});
  match->FollowWithCamera(tank->cameraFollowTransform ? tank->cameraFollowTransform.Get() : tank->GetNode());
}

// Relies on EndLevel having checked that the boss and its vehicle exist. The work up to the first
// wait is shared by the modes; after it each mode goes its own way.
Routine LevelEnd::BossDied() {
  const Variables& vars = *match->Context().config;
  const GameMode mode = match->Mode();
  // A copy, so the record can still be read whatever happens to the match's own one.
  Enemy boss = *match->State().boss;
  Vehicle* v = boss.vehicleContainer.Get();
  match->State().bossesDefeated += 1;
  if (mode != GameMode::BossRush) {
    match->State().bossKilled = true;
    // The reward grows with the stages already cleared: 100 with two cleared gives 300. The stage
    // count must therefore rise after this line.
    const int points = (boss.settings ? boss.settings->scoreReward : 0) * (match->State().stagesCleared + 1);
    match->State().score += points;
    match->ScoreAdded(points);
    match->State().stagesCleared += 1;
  }
  if (mode == GameMode::Classic) match->ToggleStageClearedText();
  // The camera holds on the spot where the boss fell: its wreck is thrown about and fades
  // away under the ground, and a camera left following it drifts off the match.
  if (!fallenBoss_ && match->MatchNode()) fallenBoss_ = match->MatchNode()->CreateChild("Fallen Boss");
  if (fallenBoss_) {
    fallenBoss_->SetPosition(v->GetNode()->Position());
    match->FollowWithCamera(fallenBoss_.Get());
  }
  // The boss's routines are stopped before its vehicle is destroyed, so none of them goes on
  // acting on a wreck.
  if (director) v->StopRoutine(director->bossLogicRoutine);
  if (boss.settings && boss.settings->achievement != 0)
    Services::Platform().ReportAchievement(TankAchievement::GetAchievement(static_cast<AchievementID>(boss.settings->achievement)));
  match->SetBossHealthBar(nullptr);
  // Read while the vehicle is still there; the health pack is dropped here after it is destroyed.
  const Vec3 at = v->GetNode()->Position();
  v->StopAllRoutines();
  match->DestroyVehicle(*v, vars.EvaluateDeathForceFactor(v->CurrentHealth), true);
  auto& counts = match->State().enemyCountByType;
  if (boss.typeIndex >= 0 && boss.typeIndex < static_cast<int>(counts.size())) counts[static_cast<size_t>(boss.typeIndex)] -= 1;
  if (mode == GameMode::Classic) match->DropHealthPack(at);
  match->State().boss.reset();
  match->ShowBossContainer(false);
  if (mode == GameMode::BossRush) match->ShowNonBossContainer(false);
  else match->RemovePlayerControllers();
  co_await Wait::Seconds(kAfterBossDelay);
  if (mode == GameMode::Adventure) {
    co_await match->GameEnd();
    PlayerAccount& player = *match->Context().player;
    const int level = player.SelectedLevel(mode);
    // With ten levels, index 8 moves on to 9, while index 9 goes back to 0 and raises the stage.
    if (level + 1 < static_cast<int>(vars.levels.size())) {
      player.SetSelectedLevel(level + 1, mode);
    } else {
      // The last level wraps to the first one at a higher stage.
      player.SetSelectedLevel(0, mode);
      player.SetCurrentStage(player.CurrentStage() + 1);
    }
    match->AddStarsFromGameMode(GameMode::Adventure, 1);
    player.AddToChestProgress(ChestProgressionType::Adventure, 1);
    ExitLevel(true);
  } else if (mode == GameMode::Classic) {
    match->ShowNonBossContainer(false);
    // The kill count and the next boss's threshold are renewed before play runs again, so old
    // kills do not count towards the next boss.
    match->State().enemiesKilled = 0;
    if (director) director->SetNextBossKillCount();
    match->SetRunning(true);
    if (Vehicle* player = match->PlayerVehicle())
      match->FollowWithCamera(player->cameraFollowTransform ? player->cameraFollowTransform.Get() : player->GetNode());
    match->SetToBossEndMusic();
    co_await Wait::Seconds(kRestartDelay);
    // Gives back the touch control that was removed when the boss died; boss rush did not remove
    // it and so has no such step.
    match->AddTouchController();
    co_await match->GameBegin();
    // The second toggle of the pair begun at the boss's death, so the two must stay balanced.
    match->ToggleStageClearedText();
  } else if (mode == GameMode::BossRush) {
    match->ShowNonBossContainer(false);
    // Cleared before running is set, so the next fight does not start with the last boss marked as
    // killed.
    match->State().bossKilled = false;
    match->SetRunning(true);
    if (Vehicle* player = match->PlayerVehicle())
      match->FollowWithCamera(player->cameraFollowTransform ? player->cameraFollowTransform.Get() : player->GetNode());
    match->StartBossEndMusic();
    co_await Wait::Seconds(kRestartDelay);
    match->StopBossEndMusic();
    match->SetToBossMusic();
    match->ShowNonBossContainer(true);
  }
}

void LevelEnd::ExitLevel(bool bossDefeated) {
  if (Dead(match->PlayerVehicle())) match->PlayEffectAt("ownTankDestroyed", match->CameraPosition());
  PlayerAccount& player = *match->Context().player;
  const int xp = player.XP();
  // The best score of the mode keeps the higher one.
  const GameMode mode = match->Mode();
  const LeaderboardID id = LeaderboardFor(mode, player.SelectedLevel(GameMode::Classic));
  // Read before the new score is written, so the results menu can compare against the old best.
  const int previous = player.LeaderboardScore(id);
  player.SetLeaderboardScore(id, match->State().score);
  // The experience before the match is today's minus what the score added.
  match->ShowResults(previous, xp - match->State().score, match->State().score, match->State().coinsGotten, bossDefeated);
}

}  // namespace vt
