/*
 * Upgrades the save step by step in ascending order, each step guarded by its own version
 * threshold, then stores the current number so the steps are not repeated at the next start.
 */
#include "game/save/version_control.h"

#include <string>

#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/services/services.h"

namespace vt {

int VersionControl::GetVersion() { return TankPrefs::GetInt("version"); }

void VersionControl::SetVersion(int version) {
  TankPrefs::SetInt("version", version);
  TankPrefs::SaveAtEndOfFrame();
}

void VersionControl::Process() {
  const int v = GetVersion();
  if (v == 0) {
    Services::Notifications().RemoveScheduled("dailyReward");
    Services::Notifications().ClearBadge();
  }
  if (v < 203) {
    // Older releases unlocked levels by score alone.
    const auto& levels = PlayerDataManager::variables().levels;
    for (size_t i = 0; i < levels.size(); ++i)
      if (PlayerDataManager::GetLeaderboardScore(static_cast<LeaderboardID>(levels[i].leaderboard)) > 0)
        TankPrefs::SetInt("level" + std::to_string(i) + "Unlocked", 1);
  }
  // A stored 205 skips the level unlocks above but still copies the Classic selection. A stored 0
  // runs all the upgrade steps and returns here, so a fresh store does not reach the popup check.
  if (v < 210) {
    PlayerDataManager::SetCurrentAdventureLevel(PlayerDataManager::GetSelectedLevel(GameMode::Classic));
    if (v == 0) {
      SetVersion(CurrentVersionNumber);
      return;
    }
  }
  if (v < CurrentVersionNumber && PlayerDataManager::BeenInAppBefore()) Services::FrontEnd().OpenWhatsNewPopup();
  SetVersion(CurrentVersionNumber);
}

}  // namespace vt
