#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "game/core/enums.h"

namespace vt {

struct DateTime;

/// Attribution events the analytics layer forwards to the install-attribution partner.
enum class AttributionEvent : int {
  FirstOpen = 0,
  CoinsSpent = 1,
  GemsSpent = 2,
  TankUpgraded = 3,
  ShopOpened = 4,
  RatingReached = 5,
  AdsWatched = 6,
  PlatformConnected = 7
};

/// Analytics: what the player does with the economy.
class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void Attribution(AttributionEvent event, int value) = 0;
  virtual void BoughtWithSoftCurrency(std::string_view type, std::string_view name, int price) = 0;
  virtual void BoosterCardsRewarded(std::string_view boosterId, int count) = 0;
  virtual void LeveledUpTank(std::string_view tankId, int level) = 0;
  virtual void BoosterUpgraded(std::string_view boosterId, int cards) = 0;
  virtual void DailyReward(int day, int amount) = 0;
};

/// The platform's game services: achievements and leaderboards, by their identifier texts.
class PlatformService {
 public:
  virtual ~PlatformService() = default;
  virtual void ReportAchievement(std::string_view achievementId) = 0;
  virtual void ReportLeaderboardScore(std::string_view leaderboardId, int score) = 0;
};

/// Local notifications on the device.
class NotificationService {
 public:
  virtual ~NotificationService() = default;
  virtual void Schedule(std::string_view text, std::string_view type, const DateTime& when) = 0;
  virtual void RemoveScheduled(std::string_view type) = 0;
  virtual void ClearBadge() = 0;
};

/// What the persistence layer asks of the front end: popups, which menu is up, the loading
/// pass, sound, ads, the backend and the localised texts.
class FrontEndService {
 public:
  virtual ~FrontEndService() = default;
  virtual bool MenuControllerExists() = 0;
  virtual bool IsMainMenuOrGarageVisible() = 0;
  virtual void OpenOutOfCurrencyPopup(CurrencyType currency) = 0;
  virtual void OpenWhatsNewPopup() = 0;
  /// Starts the loading pass into the menu scene.
  virtual void LoadMenu() = 0;
  virtual bool IsLoading() = 0;
  virtual void AddLoadingProgress(float share) = 0;
  virtual void SetSoundOn(bool on) = 0;
  virtual bool IsRewardedVideoAvailable(std::string_view placement) = 0;
  /// Plays a rewarded video; `done(true)` only when it was watched to the end. With no ads
  /// layer there is never a video to watch.
  virtual void ShowRewardedVideo(std::string_view placement, std::function<void(bool watched)> done) {
    (void)placement;
    if (done) done(false);
  }
  virtual bool IsFacebookConnected() = 0;
  /// Asks the backend for the player's country; `done(ok, code)` arrives on the main thread.
  virtual void FetchCountryCode(std::function<void(bool, std::string)> done) = 0;
  /// The localised text of a term key.
  virtual std::string Term(std::string_view key) = 0;
};

/// Sends the cloud copy of the store (its cloud text); `done(ok)` reports the answer.
class CloudSaveService {
 public:
  virtual ~CloudSaveService() = default;
  virtual void Upload(std::string cloudText, std::function<void(bool)> done) = 0;
};

/// The service instances in use. They start as the recording ones below; the subsystems
/// that own the real thing install theirs at start-up.
struct Services {
  static AnalyticsService& Analytics();
  static PlatformService& Platform();
  static NotificationService& Notifications();
  static FrontEndService& FrontEnd();
  static CloudSaveService& CloudSave();

  static void SetAnalytics(AnalyticsService* s);
  static void SetPlatform(PlatformService* s);
  static void SetNotifications(NotificationService* s);
  static void SetFrontEnd(FrontEndService* s);
  static void SetCloudSave(CloudSaveService* s);
  /// Back to the recording services, their records emptied.
  static void ResetToRecording();
};

}  // namespace vt
