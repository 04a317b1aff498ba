#pragma once
#include "game/match/shell_player_data.h"

namespace vt {

/// The shell's view of the saved player data: the player-data service and its save store.
/// Its start-up puts the service on the start-up object and lets it run its own routine
/// (which loads the menu through the front end and then reports itself initialised).
class ProfilePlayerData : public ShellPlayerData {
 public:
  void Initialize(Component& owner) override;
  bool IsInitialized() const override;
  bool AppJustStarted() const override { return appJustStarted_; }
  void SetAppJustStarted(bool v) override { appJustStarted_ = v; }
  bool BeenInAppBefore() const override;
  GameMode SelectedGameMode() const override;
  void SetSelectedGameMode(GameMode mode) override;
  int GetSelectedLevel(GameMode mode) const override;
  int SelectedArenaLevel() const override;
  int GetCurrentStage() const override;
  int GetSelectedTank() const override;
  int GetSelectedSkin(int tankDisplayIndex) const override;
  int GetTankLevel(int tankDisplayIndex) const override;
  int GetLeaderboardScore(int leaderboardId) const override;
  void Save() override;

 private:
  bool appJustStarted_ = false;
};

}  // namespace vt
