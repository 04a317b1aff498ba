#pragma once
#include "game/core/enums.h"

namespace vt {

struct Booster;
struct Tank;

/// What a match reads of the player's save and pays into it: the selections it plays with and
/// the coins, experience, stages and bests it earns. The saved player data provides it in the
/// app (`Saved`); tests give their own.
class PlayerAccount {
 public:
  virtual ~PlayerAccount() = default;

  // ---- Selections ----
  /// The level chosen for a mode (Adventure and Classic each keep their own).
  virtual int SelectedLevel(GameMode mode) const = 0;
  virtual void SetSelectedLevel(int level, GameMode mode) = 0;
  /// The booster chosen for a tank; null when the save is not loaded.
  virtual const Booster* SelectedBooster(const Tank& tank) const = 0;

  // ---- Progress ----
  virtual int CurrentStage() const = 0;
  virtual void SetCurrentStage(int stage) = 0;
  virtual int XP() const = 0;
  virtual void AddXP(int xp) = 0;
  virtual void AddCoins(int coins, bool sync, bool cloudSync) = 0;
  virtual void AddToChestProgress(ChestProgressionType type, int amount) = 0;
  virtual int LeaderboardScore(LeaderboardID id) const = 0;
  virtual void SetLeaderboardScore(LeaderboardID id, int score) = 0;
  /// The next boss rush costs nothing (spent once one starts).
  virtual void SetNextBossRushFree(bool free) = 0;

  /// The player's saved data (the process's save store).
  static PlayerAccount& Saved();
};

}  // namespace vt
