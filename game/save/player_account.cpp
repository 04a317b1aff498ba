/*
 * Forwards the PlayerAccount interface to the static functions of PlayerDataManager, so match code
 * depends on the interface and not on the save store. The adapter holds no state of its own, so
 * what it returns is as current as the save.
 */
#include "game/save/player_account.h"

#include "game/save/player_data_manager.h"

namespace vt {

namespace {
/// The account over the save store's rules.
class SavedAccount final : public PlayerAccount {
 public:
  int SelectedLevel(GameMode mode) const override { return PlayerDataManager::GetSelectedLevel(mode); }
  void SetSelectedLevel(int level, GameMode mode) override { PlayerDataManager::SetSelectedLevel(level, mode); }
  // The pointer leads to the shared entry that GetBooster refreshes on each lookup of the same id.
  // Callers must not delete it, and should copy it if they need a fixed snapshot.
  const Booster* SelectedBooster(const Tank& tank) const override {
    return PlayerDataManager::Instance() ? &PlayerDataManager::GetSelectedBooster(tank) : nullptr;
  }
  int CurrentStage() const override { return PlayerDataManager::GetCurrentStage(); }
  void SetCurrentStage(int stage) override { PlayerDataManager::SetCurrentStage(stage); }
  int XP() const override { return PlayerDataManager::GetXP(); }
  void AddXP(int xp) override { PlayerDataManager::AddXP(xp); }
  void AddCoins(int coins, bool sync, bool cloudSync) override { PlayerDataManager::AddCoins(coins, sync, cloudSync); }
  void AddToChestProgress(ChestProgressionType type, int amount) override {
    PlayerDataManager::AddToChestProgress(type, amount);
  }
  int LeaderboardScore(LeaderboardID id) const override { return PlayerDataManager::GetLeaderboardScore(id); }
  void SetLeaderboardScore(LeaderboardID id, int score) override { PlayerDataManager::SetLeaderboardScore(id, score); }
  void SetNextBossRushFree(bool free) override { PlayerDataManager::SetNextBossRushFree(free); }
};
}  // namespace

PlayerAccount& PlayerAccount::Saved() {
  // Built on the first call and kept until the program ends, so the returned reference can be
  // held.
  static SavedAccount account;
  return account;
}

}  // namespace vt
