/*
 * Holds the service instances in use and implements the recording fallback behind them. Each
 * getter looks at its pointer on every call and falls back to the one shared RecordingServices
 * object when it is null, so callers get a working service before anything is installed. The
 * recording methods turn a call into one line of text and add it to the record; those with a
 * callback then run it with the preset answer.
 */
#include "game/services/services.h"

#include <fmt/core.h>

#include "game/services/date_time.h"
#include "game/services/recording_services.h"

namespace vt {
namespace {
// Not owned: whoever installs a service keeps it alive and sets null before destroying it, or the
// getters would return a dangling reference.
AnalyticsService* gAnalytics = nullptr;
PlatformService* gPlatform = nullptr;
NotificationService* gNotifications = nullptr;
FrontEndService* gFrontEnd = nullptr;
CloudSaveService* gCloudSave = nullptr;

const char* AttributionName(AttributionEvent e) {
  switch (e) {
    case AttributionEvent::FirstOpen: return "FirstOpen";
    case AttributionEvent::CoinsSpent: return "CoinsSpent";
    case AttributionEvent::GemsSpent: return "GemsSpent";
    case AttributionEvent::TankUpgraded: return "TankUpgraded";
    case AttributionEvent::ShopOpened: return "ShopOpened";
    case AttributionEvent::RatingReached: return "RatingReached";
    case AttributionEvent::AdsWatched: return "AdsWatched";
    case AttributionEvent::PlatformConnected: return "PlatformConnected";
  }
  // Reached only by a value outside the enumerators, since the switch covers them all.
  return "?";
}
}  // namespace

AnalyticsService& Services::Analytics() { return gAnalytics ? *gAnalytics : RecordingServices::Instance(); }
PlatformService& Services::Platform() { return gPlatform ? *gPlatform : RecordingServices::Instance(); }
NotificationService& Services::Notifications() {
  return gNotifications ? *gNotifications : RecordingServices::Instance();
}
FrontEndService& Services::FrontEnd() { return gFrontEnd ? *gFrontEnd : RecordingServices::Instance(); }
CloudSaveService& Services::CloudSave() { return gCloudSave ? *gCloudSave : RecordingServices::Instance(); }
void Services::SetAnalytics(AnalyticsService* s) { gAnalytics = s; }
void Services::SetPlatform(PlatformService* s) { gPlatform = s; }
void Services::SetNotifications(NotificationService* s) { gNotifications = s; }
void Services::SetFrontEnd(FrontEndService* s) { gFrontEnd = s; }
void Services::SetCloudSave(CloudSaveService* s) { gCloudSave = s; }
void Services::ResetToRecording() {
  gAnalytics = nullptr;
  gPlatform = nullptr;
  gNotifications = nullptr;
  gFrontEnd = nullptr;
  gCloudSave = nullptr;
  // Clearing the pointers alone would leave old lines and preset answers in the shared object.
  RecordingServices::Instance().Reset();
}

int CallRecord::Count(std::string_view prefix) const {
  int n = 0;
  // substr stops at the line's end, so a line shorter than prefix can't match; an empty prefix
  // counts every line.
  for (const auto& l : lines_)
    if (std::string_view(l).substr(0, prefix.size()) == prefix) ++n;
  return n;
}

bool CallRecord::Contains(std::string_view line) const {
  for (const auto& l : lines_)
    if (l == line) return true;
  return false;
}

RecordingServices& RecordingServices::Instance() {
  // Built on first use, so a getter called during another file's static initialisation still finds
  // it ready.
  static RecordingServices instance;
  return instance;
}

// Assigning a fresh object restores the record, the answers and lastUpload together, and would
// cover a field added later too. References to the object itself stay valid.
void RecordingServices::Reset() { *this = RecordingServices(); }

void RecordingServices::Attribution(AttributionEvent event, int value) {
  calls.Add(fmt::format("Attribution({},{})", AttributionName(event), value));
}
void RecordingServices::BoughtWithSoftCurrency(std::string_view type, std::string_view name, int price) {
  calls.Add(fmt::format("BoughtWithSoftCurrency({},{},{})", type, name, price));
}
void RecordingServices::BoosterCardsRewarded(std::string_view boosterId, int count) {
  calls.Add(fmt::format("BoosterCardsRewarded({},{})", boosterId, count));
}
void RecordingServices::LeveledUpTank(std::string_view tankId, int level) {
  calls.Add(fmt::format("LeveledUpTank({},{})", tankId, level));
}
void RecordingServices::BoosterUpgraded(std::string_view boosterId, int cards) {
  calls.Add(fmt::format("BoosterUpgraded({},{})", boosterId, cards));
}
void RecordingServices::DailyReward(int day, int amount) { calls.Add(fmt::format("DailyReward({},{})", day, amount)); }
void RecordingServices::ReportAchievement(std::string_view achievementId) {
  calls.Add(fmt::format("ReportAchievement({})", achievementId));
}
void RecordingServices::ReportLeaderboardScore(std::string_view leaderboardId, int score) {
  calls.Add(fmt::format("ReportLeaderboardScore({},{})", leaderboardId, score));
}
void RecordingServices::Schedule(std::string_view text, std::string_view type, const DateTime& when) {
  // The time goes in as general text to whole seconds, so two times within the same second record
  // alike.
  calls.Add(fmt::format("Schedule({},{},{})", text, type, when.ToGeneralString()));
}
void RecordingServices::RemoveScheduled(std::string_view type) { calls.Add(fmt::format("RemoveScheduled({})", type)); }
void RecordingServices::ClearBadge() { calls.Add("ClearBadge()"); }
void RecordingServices::OpenOutOfCurrencyPopup(CurrencyType currency) {
  // Any currency other than Gems is written as Coins.
  calls.Add(fmt::format("OpenOutOfCurrencyPopup({})", currency == CurrencyType::Gems ? "Gems" : "Coins"));
}
void RecordingServices::OpenWhatsNewPopup() { calls.Add("OpenWhatsNewPopup()"); }
void RecordingServices::LoadMenu() { calls.Add("LoadMenu()"); }
void RecordingServices::AddLoadingProgress(float share) { calls.Add(fmt::format("AddLoadingProgress({})", share)); }
void RecordingServices::SetSoundOn(bool on) { calls.Add(fmt::format("SetSoundOn({})", on ? 1 : 0)); }
bool RecordingServices::IsRewardedVideoAvailable(std::string_view placement) {
  calls.Add(fmt::format("IsRewardedVideoAvailable({})", placement));
  return rewardedVideoAvailable;
}
void RecordingServices::FetchCountryCode(std::function<void(bool, std::string)> done) {
  // Recorded before done runs, so calls made inside the callback come after this line. The
  // callback runs before this method returns.
  calls.Add("FetchCountryCode()");
  if (done) done(countryCodeOk, countryCode);
}
void RecordingServices::Upload(std::string cloudText, std::function<void(bool)> done) {
  // The line leaves out the text, which is kept in lastUpload; that is set before done runs, so
  // the callback can already read it.
  calls.Add("Upload()");
  lastUpload = std::move(cloudText);
  if (done) done(uploadOk);
}

}  // namespace vt
