#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/data/variables.h"
#include "game/save/shop_item.h"
#include "game/services/date_time.h"

namespace vt {

/// Tanks of the catalogue by rarity; every rarity is present, each list in catalogue order.
using TanksByRarity = std::map<Rarity, std::vector<const Tank*>>;

/// The player's progression: currencies, tanks and cards, boosters, skins, experience,
/// rating, streaks, leaderboard bests, chests, daily rewards and offers. The state is keys of
/// the save store; the operations are rules over them and the configuration. Most are static;
/// the one scene object runs the start-up routine, the deferred save and the cloud save.
class PlayerDataManager : public Component {
 public:
  // ---- The scene object ----
  float mainMenuCloudSaveInterval = 15;
  int64_t saveFrame = 0;  ///< frame of the scheduled save, 0 when none
  bool saveFrameSet = false;

  static PlayerDataManager* Instance() { return instance_; }
  /// Registers this object as the one instance and starts the initialisation routine, or
  /// destroys it when another is registered.
  void Initialize();
  void Update() override;
  void LateUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  static Variables& variables() { return Variables::instance(); }

  // ---- Process-wide, not persisted ----
  static bool IsInitialized() { return isInitialized_; }
  static inline int GamesThisSession = 0;
  static DateTime FirstOnline() { return firstOnline_; }
  static void SetFirstOnline(DateTime date) { firstOnline_ = date; }
  static inline GameMode SelectedGameMode = GameMode::Adventure;
  static bool IsSelectedGameModePvP() {
    return SelectedGameMode == GameMode::Arena || SelectedGameMode == GameMode::Arena2v2;
  }
  static inline int SelectedArenaLevel = 0;
  static bool BeenInAppBefore() { return beenInAppBefore_; }
  static void SetBeenInAppBefore(bool v) { beenInAppBefore_ = v; }
  static inline float MenuSaveTimer = 0;
  static inline bool SaveToCloudOnNextInterval = false;
  /// Forgets the process-wide state, as at process start (tests).
  static void ResetForTests();

  // ---- Currencies ----
  static int GetCoins();
  static int GetGems();
  static int AddCoins(int coins, bool sync = true, bool cloudSync = false);
  static void AddGems(int amount, bool cloudSync = false);
  static bool TakeCoins(int coins);
  static bool TakeGems(int amount);
  static bool HasCurrency(CurrencyType currency, int amount);
  static int GetCurrency(CurrencyType currency);
  static void TakeCurrency(CurrencyType currency, int amount);
  static void OnTransaction(CurrencyType currency, int amount, const std::function<void()>& onSuccess,
                            const std::function<void()>& onFailure = nullptr);
  static void OnTransaction(const TransactionCost& cost, const std::function<void()>& onSuccess,
                            const std::function<void()>& onFailure = nullptr);

  // ---- Tanks and cards ----
  static int GetTankCardCount(const Tank& tank);
  static bool IsTankLocked(const Tank& tank);
  static bool IsTankLockedMenuIndex(int displayIndex);
  static void SetTankCardCount(const Tank& tank, int count);
  static bool HasAllTankCards(const Tank& tank);
  static void AddTankCards(std::string_view id, int count);
  static void AddTankCards(const Tank& tank, int count, bool updateDailies);
  static int GetTankUpgradeLevel(const Tank& tank);
  static void SetTankUpgradeLevel(const Tank& tank, int level);
  static bool IsTankFullyUpgraded(const Tank& tank);
  static int GetCoinsNeededForLevelUp(const Tank& tank);
  static int GetCardsNeededForLevelUp(const Tank& tank);
  static int GetCardsNeededForLevelUp(const Tank& tank, int level);
  static int GetCardsNeededForLevelUpCumulative(const Tank& tank);
  static bool CanLevelUpTank(const Tank& tank);
  static bool BuyTankUpgrade(const Tank& tank);
  static bool BuyTank(const Tank& tank);
  static void UnlockTank(const Tank& tank);
  static int GetTankPossibleLevel(const Tank& tank);
  static bool IsTankBuyableWithCoins(const Tank& tank);
  static TanksByRarity GetNonMaxedTanks();
  static TanksByRarity GetTanksWithOwnedCards();
  static TanksByRarity GetTanksWithNoCards();
  static int GetSelectedTank();
  static void SetSelectedTank(int displayIndex);

  // ---- Skins ----
  static int GetSelectedSkin(const Tank& tank);
  static void SetSelectedSkin(const Tank& tank, int skin);
  static bool SkinLocked(const Tank& tank, int skin);
  static void UnlockSkin(const Tank* tank, int skin, bool save);
  static bool BuySkin(const Tank& tank, int skinIndex);

  // ---- Boosters ----
  static int GetBoosterLevel(std::string_view id);
  static int GetBoosterCardCount(std::string_view id);
  /// The configuration's booster with the player's level and cards filled in. The record is
  /// shared per id: every call refills the same object.
  static Booster& GetBooster(std::string_view id);
  static Booster GetBooster(std::string_view id, int level, int count);
  static std::vector<Booster> GetTankBoosters(const Tank& tank);
  static std::vector<Booster> GetBoostersForOwnedTanks();
  static void AddBoosterLevel(std::string_view id);
  static bool CanLevelUpBooster(std::string_view id);
  static bool CanLevelUpBooster(const Booster& booster);
  static bool BuyBooster(std::string_view id);
  static void AddBoosterCards(std::string_view id, int count);
  static void SetBoosterSeen(std::string_view id, int value);
  static bool GetBoosterSeen(std::string_view id);
  static std::string GetSelectedBoosterId(const Tank& tank);
  static Booster& GetSelectedBooster(const Tank& tank);
  static bool SetSelectedBooster(const Tank& tank, std::string_view boosterId);

  // ---- Card rewards ----
  static void AddChestRewards(const ChestRewards& rewards);

  // ---- Experience, rating, streaks, leaderboards ----
  static int GetXP();
  static void AddXP(int add);
  static int GetRating(GameMode mode);
  static void AddWinRating(GameMode mode);
  static void AddLoseRating(GameMode mode);
  static void AddWinStreakRating(GameMode mode);
  static int GetWinStreak(GameMode mode);
  static int GetBestWinStreak(GameMode mode);
  static void SetWinStreak(GameMode mode, int streak);
  static void SetBestWinStreak(GameMode mode, int streak);
  static void ResetWinStreak(GameMode mode);
  static void AdvanceWinStreak(GameMode mode);
  static int GetLeaderboardScore(LeaderboardID lid);
  static void SetLeaderboardScore(LeaderboardID lid, int highscore);

  // ---- Mode, level and session ----
  static int GetSelectedLevel(GameMode mode);
  static void SetSelectedLevel(int level, GameMode mode);
  static int GetCurrentAdventureLevel();
  static void SetCurrentAdventureLevel(int level);
  static int GetCurrentStage();
  static void SetCurrentStage(int stage);
  static bool LevelLocked(int level);
  static void UnlockLevel(int level);
  static int GetSessionCount();
  static void SetSessionCount();
  static int GetPvpGamesPlayedCount();
  static void PvpGamePlayed();
  static void CheckAndSetPlayedDays();
  static std::string GetCountryCode();
  static void SetCountryCode(std::string code);
  static void FetchCountryCode();
  /// An explicit sign-out from game services: remembered on the device, and no cloud upload
  /// until the cloud copy is fetched again or an upload is forced.
  static void DeauthenticateGooglePlay();

  // ---- Progress chests ----
  static int GetChestProgress(ChestProgressionType type);
  static void SetChestProgress(ChestProgressionType type, int value);
  static void AddToChestProgress(ChestProgressionType type, int amount);
  static float GetChestProgressPercentage(ChestProgressionType type);
  static bool IsReadyToOpenChest(ChestProgressionType type);
  static Rarity GetNextChestRarity(ChestProgressionType type);
  static const ChestStruct& GetNextChest(ChestProgressionType type);
  static void ChestOpened(ChestProgressionType type);
  static void SetNextChestRarity(ChestProgressionType type);
  /// The `chests` entry a draw in 0…1 lands on, weighted by `dropProbability`.
  static Rarity ChestRarityForDraw(float draw);

  // ---- Chest contents ----
  static std::optional<ChestRewards> GenerateChestRewards(Rarity rarity);
  static ChestRewards GenerateTankRewards(const ChestGenerationSettings& settings);
  static ChestRewards GenerateBoosterRewards(const ChestGenerationSettings& settings,
                                             const std::vector<const Tank*>& newTanks);

  // ---- Daily chest ----
  static DateTime GetDailyChestResetTime();
  static bool IsDailyChestReady();
  static void DailyChestOpened();
  static DateTime GetNextDailyChestAlertTime();
  static void SetNextDailyChestAlert(DateTime time);
  static bool IsTimeForDailyChestAlert();
  static void HandleDailyChestNotification();

  // ---- Daily offers ----
  static bool HasActiveDailyOffer();
  static void SetDailyOfferTime();
  static std::vector<ShopItem> GenerateDailyOffers();
  static ShopItem GenerateDailyOffer(const Tank& tank, int count, CurrencyType currency);
  static void SetDailyOffers(const std::vector<ShopItem>& items);
  static std::vector<ShopItem> GetActiveDailyOffers();
  static bool BuyDailyOffer(int index);
  static void DailyOfferBought(int index);

  // ---- Daily reward calendar ----
  static bool IsTimeForDailyBonus();
  static int GetDailyBonusIndex();
  static void GetDailyBonusAndSetNext();

  // ---- Easter egg, boss rush, prompts ----
  static bool IsTimeForEasterEgg();
  static void CollectEasterEgg();
  static void SetNextBossRushFree(bool value);
  static bool IsNextBossRushFree();
  static bool AskRating();
  static bool GetRatingAsked();
  static void SetRatingAsked();
  static bool HasFacebookBeenAsked();
  static bool IsTimeForFacebookPrompt();

 private:
  Routine InitializeRoutine();
  static std::optional<DateTime> GetTime(std::string_view key);
  static void SetTime(std::string_view key, DateTime time);

  static inline PlayerDataManager* instance_ = nullptr;
  static inline bool isInitialized_ = false;
  static inline bool beenInAppBefore_ = false;
  static inline DateTime firstOnline_{};
};

}  // namespace vt
