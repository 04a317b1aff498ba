#pragma once
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "game/services/services.h"

namespace vt {

/// The game's analytics vocabulary. The desktop has no analytics SDK: every event is one JSON
/// line in "analytics.log" in the data folder, which is rotated so the files stay bounded.
/// Calls never fail and never stop play (a log that cannot be written is skipped).
class TankAnalytics {
 public:
  using AttributionEvent = vt::AttributionEvent;

  /// The attribution event's name, from its value and text ("1000CoinsSpent",
  /// "TankUpgraded15Times", "FacebookConnected").
  static std::string EventToString(AttributionEvent event, int value, std::string_view text);
  static void NewAttributionEvent(AttributionEvent event, int value = 0, std::string_view text = {});
  static void BoosterUpgraded(std::string_view boosterId, int cardsUsed);

  static void StageCleared(int level, int stage, int score, std::string_view tank);
  static void ReviveDeclined();
  static void DailyReward(int day, int amount);
  static void BoosterUsed(std::string_view booster);
  static void BoosterCardsRewarded(std::string_view booster, int count);
  static void TankCardsRewarded(std::string_view tankId, int count);
  static void BoughtWithSoftCurrency(std::string_view productType, std::string_view product, int price);
  static void BoughtWithPremiumCurrency(std::string_view productType, std::string_view product, int price);
  static void BoughtWithVideoAd(std::string_view product);
  static void BoughtChest(std::string_view rarity);
  static void BoughtDailyOffer(std::string_view tank, int amount, int price, int currentLevel, std::string_view currency);
  static void LeveledUpTank(std::string_view tank, int level);
  static void PlayerPromotion(std::string_view rank);
  static void PlayerGotKilled(std::string_view killerName, std::string_view tankUsed, int level, int stage, int score, int coins);
  static void PvpRewardedCoins(int coins);
  static void PvpMatchEnded(std::string_view mode, std::string_view result);
  static void SetHighestStagePlayed(int level, int stage);
  static void SetSelectedTank(std::string_view tank);
  static void SetMidsummerHighestStage(int stage);
  static void Play(int level, std::string_view selectedTank);
  static void ReportGameSessionLength(double seconds);
  static void AppStartReason(std::string_view reason);
  static void ShareButtonClicked();
  static void InterstitialShown();
  static void InterstitialClicked();

  /// Where the log goes and how big it may grow: the current file is rotated to ".1" (".2"…)
  /// once it passes `bytesMax`, keeping `filesKept` old ones.
  static void Configure(std::filesystem::path file, int64_t bytesMax, int filesKept);
  /// Reads the limits from assets/config/platform.json; the file goes to the data folder.
  static void ConfigureDefault();
  static const std::filesystem::path& LogFile();

 private:
  static void Record(std::string_view event, const nlohmann::json& params);
};

/// The analytics service the rest of the game calls, over TankAnalytics.
class AnalyticsManager final : public AnalyticsService {
 public:
  /// Registers the service (start-up).
  void Initialize();
  void Attribution(AttributionEvent event, int value) override { TankAnalytics::NewAttributionEvent(event, value); }
  void BoughtWithSoftCurrency(std::string_view type, std::string_view name, int price) override {
    TankAnalytics::BoughtWithSoftCurrency(type, name, price);
  }
  void BoosterCardsRewarded(std::string_view boosterId, int count) override {
    TankAnalytics::BoosterCardsRewarded(boosterId, count);
  }
  void LeveledUpTank(std::string_view tankId, int level) override { TankAnalytics::LeveledUpTank(tankId, level); }
  void BoosterUpgraded(std::string_view boosterId, int cards) override { TankAnalytics::BoosterUpgraded(boosterId, cards); }
  void DailyReward(int day, int amount) override { TankAnalytics::DailyReward(day, amount); }
};

}  // namespace vt
