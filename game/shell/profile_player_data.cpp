/*
 * Answers the shell's questions about the player by forwarding to PlayerDataManager, so no second
 * copy of the saved values is kept here. Initialize adds that manager to the owner's node and
 * starts it, and IsInitialized passes on the manager's own answer. The only state held is the flag
 * for a fresh app start.
 */
#include "game/shell/profile_player_data.h"

#include "engine/core/node.h"
#include "game/data/variables.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"

namespace vt {

void ProfilePlayerData::Initialize(Component& owner) {
  appJustStarted_ = true;
  owner.GetNode()->AddComponent<PlayerDataManager>()->Initialize();
}

bool ProfilePlayerData::IsInitialized() const { return PlayerDataManager::IsInitialized(); }
bool ProfilePlayerData::BeenInAppBefore() const { return PlayerDataManager::BeenInAppBefore(); }
GameMode ProfilePlayerData::SelectedGameMode() const { return PlayerDataManager::SelectedGameMode; }
void ProfilePlayerData::SetSelectedGameMode(GameMode mode) { PlayerDataManager::SelectedGameMode = mode; }
int ProfilePlayerData::GetSelectedLevel(GameMode mode) const { return PlayerDataManager::GetSelectedLevel(mode); }
int ProfilePlayerData::SelectedArenaLevel() const { return PlayerDataManager::SelectedArenaLevel; }
int ProfilePlayerData::GetCurrentStage() const { return PlayerDataManager::GetCurrentStage(); }
int ProfilePlayerData::GetSelectedTank() const { return PlayerDataManager::GetSelectedTank(); }

// Callers pass a display index but the save is asked by Tank, so Variables translates first; an
// index without a tank yields 0.
int ProfilePlayerData::GetSelectedSkin(int tankDisplayIndex) const {
  const Tank* tank = Variables::instance().GetTank(tankDisplayIndex);
  return tank ? PlayerDataManager::GetSelectedSkin(*tank) : 0;
}

int ProfilePlayerData::GetTankLevel(int tankDisplayIndex) const {
  const Tank* tank = Variables::instance().GetTank(tankDisplayIndex);
  return tank ? PlayerDataManager::GetTankUpgradeLevel(*tank) : 0;
}

int ProfilePlayerData::GetLeaderboardScore(int leaderboardId) const {
  return PlayerDataManager::GetLeaderboardScore(static_cast<LeaderboardID>(leaderboardId));
}

// A call made before TankPrefs is initialised writes nothing.
void ProfilePlayerData::Save() {
  if (TankPrefs::IsInitialized()) TankPrefs::Save();
}

}  // namespace vt
