/*
 * Stands in for five service interfaces with one object that writes calls down as text and answers
 * questions from plain public fields. A test sets the fields, runs game code, then reads the
 * record and lastUpload. Reset returns all of this to its starting state, so one test's answers
 * don't reach the next.
 */
#pragma once
#include <string>
#include <vector>

#include "game/services/services.h"

namespace vt {

/// Keeps every call as one line ("Attribution(CoinsSpent,1000)"), in call order; shared by all
/// recording services so the order across them shows too.
class CallRecord {
 public:
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  const std::vector<std::string>& Lines() const { return lines_; }
  // Counts the lines that begin with prefix, so "Attribution(" counts those calls whatever their
  // arguments.
  int Count(std::string_view prefix) const;
  // Needs the whole line, arguments and brackets included.
  bool Contains(std::string_view line) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

/// The default services: they do nothing but record, with answers tests can set.
class RecordingServices final : public AnalyticsService,
                                public PlatformService,
                                public NotificationService,
                                public FrontEndService,
                                public CloudSaveService {
 public:
  static RecordingServices& Instance();
  CallRecord calls;

  // Answers to the questions the game asks.
  bool menuControllerExists = false;
  bool mainMenuOrGarageVisible = false;
  bool loading = false;
  bool rewardedVideoAvailable = false;
  bool facebookConnected = false;
  bool countryCodeOk = false;
  std::string countryCode;
  // Starts true, unlike the other yes-or-no answers, so uploads succeed unless a test says
  // otherwise.
  bool uploadOk = true;

  void Reset();

  void Attribution(AttributionEvent event, int value) override;
  void BoughtWithSoftCurrency(std::string_view type, std::string_view name, int price) override;
  void BoosterCardsRewarded(std::string_view boosterId, int count) override;
  void LeveledUpTank(std::string_view tankId, int level) override;
  void BoosterUpgraded(std::string_view boosterId, int cards) override;
  void DailyReward(int day, int amount) override;

  void ReportAchievement(std::string_view achievementId) override;
  void ReportLeaderboardScore(std::string_view leaderboardId, int score) override;

  void Schedule(std::string_view text, std::string_view type, const DateTime& when) override;
  void RemoveScheduled(std::string_view type) override;
  void ClearBadge() override;

  // Plain state queries such as this one leave no line in the record.
  bool MenuControllerExists() override { return menuControllerExists; }
  bool IsMainMenuOrGarageVisible() override { return mainMenuOrGarageVisible; }
  void OpenOutOfCurrencyPopup(CurrencyType currency) override;
  void OpenWhatsNewPopup() override;
  void LoadMenu() override;
  bool IsLoading() override { return loading; }
  void AddLoadingProgress(float share) override;
  void SetSoundOn(bool on) override;
  // Recorded, unlike the other yes-or-no queries. ShowRewardedVideo isn't overridden, so the base
  // class reports false to its callback and no line is added.
  bool IsRewardedVideoAvailable(std::string_view placement) override;
  bool IsFacebookConnected() override { return facebookConnected; }
  void FetchCountryCode(std::function<void(bool, std::string)> done) override;
  // The key serves as its own text, so results don't depend on a language.
  std::string Term(std::string_view key) override { return std::string(key); }

  void Upload(std::string cloudText, std::function<void(bool)> done) override;
  /// The last text handed to Upload.
  std::string lastUpload;
};

}  // namespace vt
