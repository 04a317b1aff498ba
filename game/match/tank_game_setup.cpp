// TankGame: the set-up routine that runs a match from the first frame to the end of play, and
// the level change that swaps the level scene under it.
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "game/data/variables.h"
#include "game/combat/bullet_system.h"
#include "game/enemies/enemy_director.h"
#include "game/enemies/level_end.h"
#include "game/match/arena_match.h"
#include "game/match/loading_passes.h"
#include "game/match/match_scenes.h"
#include "game/match/match_shell.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/match/theme.h"
#include "game/vehicles/tank_container.h"

namespace vt {

namespace {
std::string LevelSceneName(int level) { return "Level " + std::to_string(level + 1); }
}  // namespace

Routine TankGame::SetupRoutine() {
  auto& data = ShellPlayerData::Get();
  const GameMode mode = data.SelectedGameMode();
  const bool arena = IsArenaMode();
  // The in-game menu.
  MatchShell::Get().ShowGameMenu(true);
  // Terrain settings of the mode; an empty queue of wrecks.
  groundGenerationSettings = variables->GetGroundGenerationSettings(mode);
  destroyedVehicles.clear();
  // The level scene.
  if (!theme) {
    const bool adventureLevel = mode == GameMode::Adventure || mode == GameMode::Classic;
    const int level = adventureLevel ? data.GetSelectedLevel(mode) : data.SelectedArenaLevel();
    co_await SetLevelRoutine(level, false, nullptr);
  }
  // Stage and difficulty.
  state_.stagesCleared = mode == GameMode::Adventure ? data.GetCurrentStage() : 0;
  state_.stageDifficultyMultiplier = 1 + variables->stageDifficultyAddition * static_cast<float>(state_.stagesCleared + 1);
  if (director_) director_->SetNextBossKillCount();
  // Hide the loading overlay at once.
  LoadingPasses::Get().HideNow();
  // Every camera shows `screenWidth` world units either side, whatever the screen shape.
  if (Screen::width > 0) {
    const float halfHeight = variables->screenWidth * static_cast<float>(Screen::height) / static_cast<float>(Screen::width);
    for (Camera* cam : ingameCameras)
      if (cam) cam->orthographicSize = halfHeight;
    if (backgroundCamera) backgroundCamera->orthographicSize = halfHeight;
  }
  if (!ingameCameras.empty() && ingameCameras.front()) lastCameraPos = ingameCameras.front()->GetNode()->Position();
  // The player's tank record; enemy counters; the front wall only in the arena.
  playerTank = variables->GetTank(data.GetSelectedTank());
  state_.enemyCountByType.assign(variables->enemies.size(), 0);
  if (frontBlockerContainer) frontBlockerContainer->SetActive(arena);
  // Parents of coins and pooled bullets.
  coinParent = GetNode()->CreateChild("Coins");
  bulletCacheParent = GetNode()->CreateChild("Bullet Cache");
  // Bullet definitions and pools: player tank i has bullet index i, enemy type k has
  // (number of tanks) + k.
  {
    std::vector<const BulletDefinition*> defs;
    for (const Tank& t : variables->tanks) defs.push_back(t.bullet.bulletTemplate.empty() ? nullptr : &t.bullet);
    for (const EnemyTank& e : variables->enemies) defs.push_back(e.bullet.bulletTemplate.empty() ? nullptr : &e.bullet);
    if (bulletSystem_) bulletSystem_->Setup(this, std::move(defs), bulletCacheParent);
  }
  // Wait until the match may run.
  while (!running) co_await Wait::NextFrame();
  // Game music.
  MatchShell::Get().CrossFadeToGameMusic(3, true);
  // The player's tank, just above the ground at the start.
  const float g = GroundNodeY();
  TankContainer* tank = SpawnLocalPlayer({0, GetGroundHeight(0, false) + g + 2, -0.5f});
  // Booster.
  SetPlayerBooster();
  if (tank) {
    // Follow the tank's camera anchor, else the tank.
    Node* anchor = tank->cameraFollowTransform.Get();
    cameraFollowTransform = anchor ? anchor : tank->GetNode();
    // Ground reaching ahead of the tank.
    UpdateGroundMesh(tank->GetNode()->Position().x + 20);
  }
  // First spawn point.
  state_.nextSpawnPosition = variables->GetRandomEnemySpawnOffset(0) + 10;
  // The score to beat.
  if (mode == GameMode::Adventure) OnSetHighscore.Invoke(data.GetLeaderboardScore(static_cast<int>(LeaderboardID::Adventure)));
  else if (mode == GameMode::Classic) OnSetHighscore.Invoke(data.GetLeaderboardScore(data.GetSelectedLevel(mode)));
  else if (mode == GameMode::BossRush) OnSetHighscore.Invoke(data.GetLeaderboardScore(static_cast<int>(LeaderboardID::BossRush)));
  // Music volume back up; the start jingle at the tank.
  MatchShell::Get().SetMusicTo(0);
  if (tank) MatchShell::Get().PlayEffectAt("levelStart", tank->GetNode()->Position());
  // Play begins.
  if (arena && arena_) {
    // The opponents, the intro and the clock; the arena ends in its own verdict.
    co_await arena_->Begin();
    playBegun_ = true;
    co_await arena_->Play();
    co_return;
  }
  co_await OnGameBegin.Invoke(this, mode);
  playBegun_ = true;
  // Watch for the end of play.
  while (true) {
    // Classic and boss rush restart play by setting running again, so only Adventure ends on the boss.
    if ((mode == GameMode::Adventure && state_.bossKilled) || !running) {
      data.Save();
      co_return;
    }
    const bool playerDead = !playerTankContainer || playerTankContainer->CurrentHealth <= 0;
    const bool bossDead = state_.boss && state_.boss->vehicleContainer && state_.boss->vehicleContainer->CurrentHealth <= 0;
    if (playerDead || bossDead) running = false;
    if (running) {
      co_await Wait::NextFrame();
      continue;
    }
    // End of level: revive offer, results, or the next stage.
    if (levelEnd_) co_await levelEnd_->EndLevel();
    else co_await OnGameEnd.Invoke(this, mode);
  }
}

void TankGame::SetLevel(int level, bool loadingScreen, std::function<void()> callback) {
  if (level != SelectedLevel) {
    StartRoutine(SetLevelRoutine(level, loadingScreen, std::move(callback)));
  } else if (callback) {
    callback();
  }
}

Routine TankGame::SetLevelRoutine(int level, bool loadingScreen, std::function<void()> callback) {
  if (levelLoading) co_return;
  levelLoading = true;
  const int old = SelectedLevel;
  SelectedLevel = level;
  variables->SelectedLevel = level;
  themeOffset = 0;
  if (IsArenaMode() && !variables->levelOffsets().empty()) {
    const auto& offsets = variables->levelOffsets();
    themeOffset = offsets[static_cast<size_t>(Random::Range(0, static_cast<int>(offsets.size())))];
  }
  theme = nullptr;
  groundHeightCache.fill(std::nullopt);
  if (loadingScreen) co_await LoadingPasses::Get().FadeIn();
  World& world = *World::Current();
  // The old level scene goes; a failure here does not stop the new one loading.
  if (old >= 0 && world.IsLoaded(LevelSceneName(old))) {
    try {
      AsyncOperation op = world.UnloadScene(LevelSceneName(old));
      while (!op.IsDone()) co_await Wait::NextFrame();
    } catch (const std::exception& e) {
      Log::Warn("unloading {} failed: {}", LevelSceneName(old), e.what());
    }
  }
  AsyncOperation load = world.LoadSceneAdditive(LevelSceneName(level));
  while (!load.IsDone()) co_await Wait::NextFrame();
  co_await Wait::NextFrame();
  Theme* found = nullptr;
  if (Scene* scene = world.GetScene(LevelSceneName(level)))
    for (size_t i = 0; i < scene->RootCount() && !found; ++i) found = scene->Root(i)->GetComponentInChildren<Theme>(true);
  if (!found) Log::Error("{} has no Theme", LevelSceneName(level));
  groundGenerationSettings = variables->GetGroundGenerationSettings(Mode());
  AllocateGroundBuffers();
  // Parallax copies.
  for (auto& copies : backgrounds)
    for (auto& copy : copies)
      if (copy) Destroy(copy.Get());
  backgrounds.clear();
  currentBackgroundIndex.clear();
  theme = found;
  if (theme) {
    BuildParallaxCopies();
    if (backgroundCamera) backgroundCamera->backgroundColor = theme->backgroundColor;
  }
  if (theme) UpdateGroundMesh(!ingameCameras.empty() && ingameCameras.front() ? ingameCameras.front()->GetNode()->Position().x : 0.f);
  DestroyMatchObjects();
  if (callback) callback();
  if (loadingScreen) {
    co_await Wait::SecondsRealtime(0.25f);
    co_await LoadingPasses::Get().FadeOut();
  }
  levelLoading = false;
}

void TankGame::BuildParallaxCopies() {
  Node* parent = backgroundCamera ? backgroundCamera->GetNode() : GetNode();
  for (ParallaxLayer* layer : theme->layers) {
    std::array<Ref<Node>, 3> copies;
    Node* original = layer->GetNode();
    original->SetParent(parent, true);
    copies[0] = original;
    const Vec3 p = original->LocalPosition();
    for (int k = 1; k < 3; ++k) {
      Node* clone = MatchScenes::CloneLayer(*layer, parent);
      clone->SetLocalPosition({layer->Width() * static_cast<float>(k), p.y, p.z});
      copies[static_cast<size_t>(k)] = clone;
    }
    backgrounds.push_back(copies);
    currentBackgroundIndex.push_back(1);
  }
}

void TankGame::DestroyMatchObjects() {
  if (coinParent) {
    Destroy(coinParent);
    coinParent = nullptr;
  }
  if (state_.boss) {
    if (state_.boss->vehicleContainer) Destroy(state_.boss->vehicleContainer->GetNode());
    state_.boss.reset();
  }
  for (auto& e : state_.enemies)
    if (e.vehicleContainer) Destroy(e.vehicleContainer->GetNode());
  state_.enemies.clear();
  for (auto& v : destroyedVehicles)
    if (v) Destroy(v->GetNode());
  destroyedVehicles.clear();
  if (playerTankContainer) {
    Destroy(playerTankContainer->GetNode());
    playerTankContainer.Reset();
  }
}

}  // namespace vt
