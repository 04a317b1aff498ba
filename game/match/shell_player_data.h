#pragma once
#include <memory>
#include <optional>

#include "engine/core/routine.h"
#include "game/core/enums.h"
#include "game/data/records.h"

namespace vt {

class Component;

/// What the shell (start-up, loading passes) and the match read and set of the player's data.
/// The player-data service provides it; until that service runs in the app, the session-only
/// stand-in below does, so a match can be played without a save file.
class ShellPlayerData {
 public:
  virtual ~ShellPlayerData() = default;

  /// Starts the player data: its routine loads the menu (`loadMenu`) and then marks the data
  /// initialised. `owner` runs the routine.
  virtual void Initialize(Component& owner) = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool AppJustStarted() const = 0;
  virtual void SetAppJustStarted(bool v) = 0;
  /// Whether this install has run the game before (false on the very first start).
  virtual bool BeenInAppBefore() const = 0;

  virtual GameMode SelectedGameMode() const = 0;
  virtual void SetSelectedGameMode(GameMode mode) = 0;
  virtual int GetSelectedLevel(GameMode mode) const = 0;
  virtual int SelectedArenaLevel() const = 0;
  virtual int GetCurrentStage() const = 0;
  /// Display index of the selected tank (`Variables::GetTank(int)`).
  virtual int GetSelectedTank() const = 0;
  virtual int GetSelectedSkin(int tankDisplayIndex) const = 0;
  virtual int GetTankLevel(int tankDisplayIndex) const = 0;
  virtual int GetLeaderboardScore(int leaderboardId) const = 0;
  /// The booster the player's tank takes into a match; null: the player data's selection.
  virtual const Booster* SelectedBooster() const { return nullptr; }
  /// Writes the save store to disk if it runs.
  virtual void Save() = 0;

  /// The instance in use: a session-only player (nothing saved) until the app installs its own.
  static ShellPlayerData& Get();
  static void Set(std::shared_ptr<ShellPlayerData> data);
};

/// Session-only player data: everything in memory, nothing saved. Its start-up routine loads
/// the menu scene and becomes initialised one frame later.
class SessionPlayerData : public ShellPlayerData {
 public:
  explicit SessionPlayerData(bool beenInAppBefore = false) : beenInAppBefore_(beenInAppBefore) {}

  void Initialize(Component& owner) override;
  bool IsInitialized() const override { return initialized_; }
  bool AppJustStarted() const override { return appJustStarted_; }
  void SetAppJustStarted(bool v) override { appJustStarted_ = v; }
  bool BeenInAppBefore() const override { return beenInAppBefore_; }
  GameMode SelectedGameMode() const override { return mode_; }
  void SetSelectedGameMode(GameMode mode) override { mode_ = mode; }
  int GetSelectedLevel(GameMode) const override { return level_; }
  int SelectedArenaLevel() const override { return level_; }
  int GetCurrentStage() const override { return 0; }
  int GetSelectedTank() const override { return tank_; }
  int GetSelectedSkin(int) const override { return 0; }
  int GetTankLevel(int) const override { return tankLevel_; }
  int GetLeaderboardScore(int) const override { return 0; }
  const Booster* SelectedBooster() const override { return booster_ ? &*booster_ : nullptr; }
  void Save() override { ++saves_; }

  // Set-up for runs and tests.
  void SetSelectedLevel(int level) { level_ = level; }
  void SetSelectedTank(int displayIndex) { tank_ = displayIndex; }
  void SetTankLevel(int level) { tankLevel_ = level; }
  void SetBeenInAppBefore(bool v) { beenInAppBefore_ = v; }
  /// The booster record (with its level and card count) the player's tank carries.
  void SetBooster(std::optional<Booster> booster) { booster_ = std::move(booster); }
  /// Frames the start-up routine waits after loading the menu (a slow disk).
  void SetInitializeDelayFrames(int frames) { initializeDelayFrames_ = frames; }
  int Saves() const { return saves_; }

 private:
  Routine InitializeRoutine();
  bool initialized_ = false;
  bool appJustStarted_ = false;
  bool beenInAppBefore_;
  GameMode mode_ = GameMode::Adventure;
  int level_ = 0;
  int tank_ = 0;
  int tankLevel_ = 0;
  int initializeDelayFrames_ = 0;
  int saves_ = 0;
  std::optional<Booster> booster_;
};

}  // namespace vt
