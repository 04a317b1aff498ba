// TankGame as the match the weapons, bullets, wrecks and enemies run in: its state by
// reference, its services as calls into the match's parts.
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "game/audio/music_manager.h"
#include "game/combat/bullet_system.h"
#include "game/combat/combat_templates.h"
#include "game/combat/vehicle_destruction.h"
#include "game/combat/weapon.h"
#include "game/data/variables.h"
#include "game/match/loading_passes.h"
#include "game/match/match_shell.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/vehicles/base_controller.h"
#include "game/vehicles/tank_container.h"

namespace vt {

const Level& TankGame::CurrentLevel() const { return variables->CurrentLevel(); }

// Null before the player's tank is spawned and after DestroyMatchObjects has reset the reference.
Vehicle* TankGame::PlayerVehicle() const { return playerTankContainer.Get(); }

// The boss comes after the spawned enemies.
Vehicle* TankGame::EnemyVehicle(int i) const {
  // The list grows and shrinks with the field, so an index is good only while the list stays as it
  // is.
  if (i < static_cast<int>(state_.enemies.size())) return state_.enemies[static_cast<size_t>(i)].vehicleContainer.Get();
  // With three spawned enemies, index 3 falls through to the boss, and so does a larger one;
  // without a boss on the field the answer is null.
  return BossOnField() ? state_.boss->vehicleContainer.Get() : nullptr;
}

// Uses the same index order as EnemyVehicle, so one index gives the vehicle and the settings of
// the same opponent. Change both together.
const EnemyTank* TankGame::EnemySettings(int i) const {
  if (i < static_cast<int>(state_.enemies.size())) return state_.enemies[static_cast<size_t>(i)].settings;
  return BossOnField() ? state_.boss->settings : nullptr;
}

// Without the destruction part the scrap is dropped and nothing is counted.
void TankGame::AddScrap(int count) {
  if (destruction_) destruction_->AddScrap(count);
}

float TankGame::BackWallX() const { return backBlockerContainer ? backBlockerContainer->Position().x : EnemyMatch::BackWallX(); }

float TankGame::FrontWallX() const {
  // SetupRoutine switches the front wall off outside the arena. The node still has a position
  // then, so the active check keeps a hidden wall from acting as a limit.
  if (!frontBlockerContainer || !frontBlockerContainer->ActiveInHierarchy()) return EnemyMatch::FrontWallX();
  return frontBlockerContainer->Position().x;
}

void TankGame::ArmPlayer(TankContainer& tank, const Tank& record) {
  // The bullet index is the tank's place in the tank list, which is the order SetupRoutine fills
  // the bullet definitions in.
  Weapon::Equip(tank, record.bullet, variables->GetTankIndex(record.id), bulletSystem_, this);
}

// The index must already count the tanks that come first in the bullet definitions: with 10 tanks,
// enemy type 2 passes 12.
void TankGame::ArmEnemy(Vehicle& vehicle, Enemy& record, int bulletTypeIndex) {
  // Without settings there is no bullet to equip, and the vehicle stays unarmed.
  if (!record.settings) return;
  Weapon* w = Weapon::Equip(vehicle, record.settings->bullet, bulletTypeIndex, bulletSystem_, this);
  // The enemy routine pulls the trigger itself, one shell per aimed shot.
  if (w) w->followVehicleTrigger = false;
}

Node* TankGame::SpawnCoin(Vec3 position) {
  // Coins hang under one parent so that DestroyMatchObjects can remove them together. That parent
  // is null until SetupRoutine creates it and again after the clean-up, when the match's own node
  // stands in.
  return CombatTemplates::Instantiate("pickups/coin", coinParent ? coinParent : GetNode(), position);
}

void TankGame::DropHealthPack(Vec3 position) {
  CombatTemplates::Instantiate("pickups/healthPack", GetNode(), position);
}

void TankGame::DestroyVehicle(Vehicle& vehicle, float deathForceFactor, bool fade) {
  if (destruction_) destruction_->DestroyVehicle(vehicle, deathForceFactor, fade);
}

void TankGame::AddTouchController() {
  if (!playerTankContainer) return;
  // The references may have emptied since they were stored, so each is tested before it is
  // registered.
  for (const Ref<BaseController>& c : playerControllers)
    if (c) RegisterWithPlayerTank(*c);
}

// The tank has to exist before the booster is set, the same order as in SetupRoutine. A failed
// spawn returns null and leaves booster and blinking alone.
Vehicle* TankGame::RespawnPlayer(Vec3 position) {
  TankContainer* tank = SpawnLocalPlayer(position);
  if (!tank) return nullptr;
  SetPlayerBooster();
  tank->BlinkHealth = true;
  return tank;
}

void TankGame::GivePlayerHealth(float amount) {
  // Only the refill: the caller (the revive) plays its own sound and sparkle.
  Vehicle* player = playerTankContainer.Get();
  if (!player || !destruction_) return;
  // The refill is a routine run by the destruction part; this call does not wait for it to finish.
  destruction_->StartRoutine(destruction_->GiveHealthToPlayer(player, amount));
}

void TankGame::PlayerInvincible(float seconds) {
  if (destruction_) destruction_->StartRoutine(destruction_->PlayerInvincible(seconds));
}

// Started and left to run, unlike GameBegin and GameEnd below, which hold their caller until the
// invoked routine has finished.
void TankGame::StartBossIntro(Enemy& bossRecord) { StartRoutine(OnBossIntro.Invoke(this, &bossRecord)); }
void TankGame::ShowNonBossContainer(bool visible) { MatchShell::Get().ShowNonBossContainer(visible); }
void TankGame::ShowBossContainer(bool visible) { MatchShell::Get().ShowBossContainer(visible); }
void TankGame::SetBossHealthBar(Vehicle* boss) { MatchShell::Get().SetBossHealthBar(boss); }
void TankGame::ToggleStageClearedText() { MatchShell::Get().ToggleStageClearedText(); }

Routine TankGame::GameEnd() { co_await OnGameEnd.Invoke(this, Mode()); }
Routine TankGame::GameBegin() { co_await OnGameBegin.Invoke(this, Mode()); }

void TankGame::SetToBossMusic() {
  if (MusicManager::instance) MusicManager::SetToBossMusic();
}
void TankGame::SetToBossEndMusic() {
  if (MusicManager::instance) MusicManager::SetToBossEndMusic();
}
void TankGame::StartBossEndMusic() {
  // The routine is started on the music manager, not on the match, so the manager is the one that
  // runs it.
  if (MusicManager::instance) MusicManager::instance->StartRoutine(MusicManager::StartBossEndMusicRoutine());
}

void TankGame::AnimateGameCoins(int coins, Node* from) {
  // Without a source node the coins start from the camera's position.
  MatchShell::Get().AnimateGameCoins(coins, from ? from->Position() : CameraPosition());
}

void TankGame::PlayEffectAt(std::string_view sound, Vec3 position) { MatchShell::Get().PlayEffectAt(sound, position); }

Vec3 TankGame::CameraPosition() const {
  return !ingameCameras.empty() && ingameCameras.front() ? ingameCameras.front()->GetNode()->Position() : Vec3{};
}

void TankGame::ShowResults(int previousHighscore, int oldXp, int score, int coins, bool bossDefeated) {
  // The loop in SetupRoutine saves and ends when it next finds this false at its top.
  running = false;
  MatchShell::Get().ShowGameMenu(false);
  if (MatchShell::Get().ShowResults(previousHighscore, oldXp, score, coins, bossDefeated)) return;
  // Without a results screen the match goes straight back to the main menu the way its back
  // button would.
  ShellPlayerData::Get().SetSelectedGameMode(GameMode::Adventure);
  // The mode is set before the reload because SetupRoutine reads the selected mode as it starts.
  LoadingPasses::Get().ReloadGame([] { MatchShell::Get().ShowMainMenu(true); });
}

}  // namespace vt
