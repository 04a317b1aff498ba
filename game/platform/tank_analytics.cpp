/*
 * Appends game events to a local log, one JSON object per line with time, event name and
 * parameters. The event methods only name their parameters and go through Record, which sets up
 * the default log if nothing has configured one, rotates a full file and then writes. The settings
 * are one shared object behind Settings(), and Configure replaces them as a whole.
 */
#include "game/platform/tank_analytics.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/paths.h"

namespace vt {
namespace {

struct LogSettings {
  std::filesystem::path file;
  int64_t bytesMax = 256 * 1024;
  int filesKept = 2;
  bool configured = false;
};
// Built on first use, so it is ready however early the first event comes.
LogSettings& Settings() {
  static LogSettings s;
  return s;
}

std::string UtcNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  // The text takes 20 characters and its terminator with a four-digit year, so 32 bytes are
  // enough.
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Appends to the whole name, extension included: analytics.log becomes analytics.log.1.
std::filesystem::path Rotated(const std::filesystem::path& file, int n) {
  return file.string() + "." + std::to_string(n);
}

// Shifts file → file.1 → file.2 …, dropping the oldest.
void Rotate(const LogSettings& s) {
  std::error_code ec;
  // With no old files to keep, the full log is simply deleted.
  if (s.filesKept <= 0) {
    std::filesystem::remove(s.file, ec);
    return;
  }
  // The order matters: the oldest goes first and the renames run from the highest number down, so
  // no file lands on one still to be moved. With filesKept 2, .2 is removed, .1 becomes .2 and the
  // log becomes .1. Errors go to `ec` and are ignored, as the numbered files do not exist at
  // first.
  std::filesystem::remove(Rotated(s.file, s.filesKept), ec);
  for (int n = s.filesKept - 1; n >= 1; --n) std::filesystem::rename(Rotated(s.file, n), Rotated(s.file, n + 1), ec);
  std::filesystem::rename(s.file, Rotated(s.file, 1), ec);
}

}  // namespace

void TankAnalytics::Configure(std::filesystem::path file, int64_t bytesMax, int filesKept) {
  auto& s = Settings();
  s.file = std::move(file);
  s.bytesMax = bytesMax;
  s.filesKept = filesKept;
  s.configured = true;
}

// A missing or unreadable config parses to a discarded value, so the defaults above stand; a key
// missing from the object keeps its default too.
void TankAnalytics::ConfigureDefault() {
  int64_t bytesMax = 256 * 1024;
  int filesKept = 2;
  std::ifstream in(Paths::Assets() / "config" / "platform.json");
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_object()) {
    bytesMax = j.value("analyticsLogBytesMax", bytesMax);
    filesKept = j.value("analyticsLogFilesKept", filesKept);
  }
  Configure(Paths::Persistent() / "analytics.log", bytesMax, filesKept);
}

const std::filesystem::path& TankAnalytics::LogFile() { return Settings().file; }

void TankAnalytics::Record(std::string_view event, const nlohmann::json& params) {
  auto& s = Settings();
  if (!s.configured) ConfigureDefault();
  std::error_code ec;
  const auto size = std::filesystem::file_size(s.file, ec);
  // The size is checked before writing, so a file may pass the limit by one line: at 262143 of
  // 262144 bytes one more is added, and the next call rotates. If the file does not exist yet,
  // `ec` is set and nothing is rotated.
  if (!ec && static_cast<int64_t>(size) >= s.bytesMax) Rotate(s);
  std::ofstream out(s.file, std::ios::app);
  // A log that cannot be opened loses the event silently; the game goes on.
  if (!out) return;
  nlohmann::json line = {{"time", UtcNow()}, {"event", event}, {"params", params}};
  // Text that is not valid UTF-8 gets replacement characters; the default handler would throw.
  // Line breaks inside strings are escaped, so each event stays on one line.
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Builds the name with the numbers and text inside it, so each amount is a name of its own:
// GemsSpent with 50 gives "50GemsSpent", and AdsWatched with 10 and "Video" gives
// "10VideoAdsWatched". Events without a `v` or `t` in their case ignore those arguments, and a
// value outside the enum gives an empty name.
std::string TankAnalytics::EventToString(AttributionEvent event, int value, std::string_view text) {
  const std::string v = std::to_string(value);
  const std::string t(text);
  switch (event) {
    case AttributionEvent::FirstOpen: return "FirstOpen";
    case AttributionEvent::CoinsSpent: return v + "CoinsSpent";
    case AttributionEvent::GemsSpent: return v + "GemsSpent";
    case AttributionEvent::TankUpgraded: return "TankUpgraded" + v + "Times";
    case AttributionEvent::ShopOpened: return "ShopOpened";
    case AttributionEvent::RatingReached: return v + "RatingReached" + t;
    case AttributionEvent::AdsWatched: return v + t + "AdsWatched";
    case AttributionEvent::PlatformConnected: return t + "Connected";
  }
  return {};
}

void TankAnalytics::NewAttributionEvent(AttributionEvent event, int value, std::string_view text) {
  Record("Attribution", {{"name", EventToString(event, value, text)}});
}

void TankAnalytics::BoosterUpgraded(std::string_view boosterId, int cardsUsed) {
  // A resource sink: cards of item type "booster".
  Record("ResourceSink", {{"currency", "cards"}, {"amount", cardsUsed}, {"itemType", "booster"}, {"itemId", boosterId}});
}

void TankAnalytics::StageCleared(int level, int stage, int score, std::string_view tank) {
  Record("StageCleared", {{"level", level}, {"stage", stage}, {"score", score}, {"tank", tank}});
}
// An explicit empty object, so "params" is written as {}; plain braces would make it null.
void TankAnalytics::ReviveDeclined() { Record("ReviveDeclined", nlohmann::json::object()); }
void TankAnalytics::DailyReward(int day, int amount) { Record("DailyReward", {{"day", day}, {"amount", amount}}); }
void TankAnalytics::BoosterUsed(std::string_view booster) { Record("BoosterUsed", {{"booster", booster}}); }
void TankAnalytics::BoosterCardsRewarded(std::string_view booster, int count) {
  Record("BoosterCardsRewarded", {{"booster", booster}, {"count", count}});
}
void TankAnalytics::TankCardsRewarded(std::string_view tankId, int count) {
  Record("TankCardsRewarded", {{"tank", tankId}, {"count", count}});
}
void TankAnalytics::BoughtWithSoftCurrency(std::string_view productType, std::string_view product, int price) {
  Record("BoughtWithSoftCurrency", {{"productType", productType}, {"product", product}, {"price", price}});
}
void TankAnalytics::BoughtWithPremiumCurrency(std::string_view productType, std::string_view product, int price) {
  Record("BoughtWithPremiumCurrency", {{"productType", productType}, {"product", product}, {"price", price}});
}
void TankAnalytics::BoughtWithVideoAd(std::string_view product) { Record("BoughtWithVideoAd", {{"product", product}}); }
void TankAnalytics::BoughtChest(std::string_view rarity) { Record("BoughtChest", {{"rarity", rarity}}); }
// The currency is a parameter here, while the two purchase events above tell it by their event
// name.
void TankAnalytics::BoughtDailyOffer(std::string_view tank, int amount, int price, int currentLevel, std::string_view currency) {
  Record("BoughtDailyOffer",
         {{"tank", tank}, {"amount", amount}, {"price", price}, {"currentLevel", currentLevel}, {"currency", currency}});
}
void TankAnalytics::LeveledUpTank(std::string_view tank, int level) { Record("LeveledUpTank", {{"tank", tank}, {"level", level}}); }
void TankAnalytics::PlayerPromotion(std::string_view rank) { Record("PlayerPromotion", {{"rank", rank}}); }
// The names are shortened in the log: killerName is written as "killer" and tankUsed as "tank",
// the key that StageCleared and Play use as well.
void TankAnalytics::PlayerGotKilled(std::string_view killerName, std::string_view tankUsed, int level, int stage, int score,
                                    int coins) {
  Record("PlayerGotKilled", {{"killer", killerName}, {"tank", tankUsed}, {"level", level}, {"stage", stage},
                             {"score", score}, {"coins", coins}});
}
void TankAnalytics::PvpRewardedCoins(int coins) { Record("PvpRewardedCoins", {{"coins", coins}}); }
void TankAnalytics::PvpMatchEnded(std::string_view mode, std::string_view result) {
  Record("PvpMatchEnded", {{"mode", mode}, {"result", result}});
}
// Like the other Set methods here, this stores no value: each call appends another line, and no
// comparison with earlier stages is made.
void TankAnalytics::SetHighestStagePlayed(int level, int stage) {
  Record("HighestStagePlayed", {{"level", level}, {"stage", stage}});
}
void TankAnalytics::SetSelectedTank(std::string_view tank) { Record("SelectedTank", {{"tank", tank}}); }
void TankAnalytics::SetMidsummerHighestStage(int stage) { Record("MidsummerHighestStage", {{"stage", stage}}); }
void TankAnalytics::Play(int level, std::string_view selectedTank) { Record("Play", {{"level", level}, {"tank", selectedTank}}); }
void TankAnalytics::ReportGameSessionLength(double seconds) { Record("GameSessionLength", {{"seconds", seconds}}); }
void TankAnalytics::AppStartReason(std::string_view reason) { Record("AppStartReason", {{"reason", reason}}); }
void TankAnalytics::ShareButtonClicked() { Record("ShareButtonClicked", nlohmann::json::object()); }
void TankAnalytics::InterstitialShown() { Record("InterstitialShown", nlohmann::json::object()); }
void TankAnalytics::InterstitialClicked() { Record("InterstitialClicked", nlohmann::json::object()); }

// The log is configured before this becomes the analytics service, so events that arrive through
// Services find it ready. Settings made earlier through Configure are replaced by the defaults.
void AnalyticsManager::Initialize() {
  TankAnalytics::ConfigureDefault();
  Services::SetAnalytics(this);
}

}  // namespace vt
