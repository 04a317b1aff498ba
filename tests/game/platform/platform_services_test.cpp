// The desktop's platform services: the ads bridge off Android, analytics names and their log,
// local notifications by type.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/paths.h"
#include "game/platform/ads_manager.h"
#include "game/platform/notification_manager.h"
#include "game/platform/sdk.h"
#include "game/platform/tank_analytics.h"

namespace vt {
namespace {

// Covers three independent services: the ads bridge, the analytics log and scheduled
// notifications. Each keeps static or on-disk state, so the tests install fakes through its hooks,
// act, and then take the fakes out or delete the folder again. Ad results arrive through
// callbacks, analytics events are read back from the log file, and notifications are driven by a
// clock the fixture moves by hand. The random number in the folder name keeps runs from sharing
// files.
std::filesystem::path TempDir(const std::string& what) {
  auto dir = std::filesystem::temp_directory_path() / ("vt_platform_" + what + "_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Without a bridge each callback runs before its call returns, so the three errors can be compared
// right away.
TEST(Sdk, OffAndroidEveryAdFailsAtOnceAndNothingIsCalled) {
  QZ::Sdk::SetBridge(nullptr);
  std::vector<QZ::AdState> results;
  QZ::Sdk::showVideo([&](QZ::AdState s) { results.push_back(s); });
  QZ::Sdk::showInter([&](QZ::AdState s) { results.push_back(s); });
  QZ::Sdk::showInterVideo([&](QZ::AdState s) { results.push_back(s); });
  EXPECT_EQ(results, std::vector<QZ::AdState>(3, QZ::AdState::ERROR));
  EXPECT_EQ(QZ::Sdk::getChannel(), QZ::Channel::NO);
  EXPECT_EQ(QZ::Sdk::getServiceEmail(), "");
  // The desktop's ads: no rewarded offer, and asking for one grants nothing.
  AdsManager ads;
  EXPECT_FALSE(ads.VideoAdAvailable(VideoAdPlacement::Revive));
  bool rewarded = false;
  // Counted separately because rewarded would also stay false if the callback never ran.
  int calls = 0;
  ads.ShowRewardedVideo(VideoAdPlacement::DailyChest, [&](QZ::AdState s) {
    ++calls;
    rewarded = s == QZ::AdState::SUCC;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(rewarded);
}

// The Android side as a port would install it: it answers the getters and hands results back.
struct FakeAndroid final : QZ::AndroidBridge {
  std::vector<std::string> calls;
  // Keeps the latest callback alive after the call returns, so a test can deliver results when it
  // likes, as a real ad would.
  std::shared_ptr<QZ::NativeCallback> last;
  int channel = 0;
  void CallStatic(std::string_view method, std::shared_ptr<QZ::NativeCallback> callback) override {
    calls.emplace_back(method);
    last = std::move(callback);
  }
  int CallStaticInt(std::string_view) override { return channel; }
  std::string CallStaticString(std::string_view) override { return "help@example.org"; }
};

// Of the three results delivered, 7 and -1 match no state and are dropped without using up the
// callback; 1 then arrives as SUCC, the only entry.
TEST(Sdk, OnAndroidResultsComeThroughTheCallbackAndUnknownOnesAreIgnored) {
  FakeAndroid android;
  QZ::Sdk::SetBridge(&android);
  std::vector<QZ::AdState> results;
  QZ::Sdk::showVideo([&](QZ::AdState s) { results.push_back(s); });
  ASSERT_TRUE(android.last);
  android.last->onResult(7);
  android.last->onResult(-1);
  android.last->onResult(1);
  EXPECT_EQ(results, std::vector<QZ::AdState>{QZ::AdState::SUCC});
  QZ::Sdk::showMoreGame();
  QZ::Sdk::hideBanner();
  // The bridge sees its own method names, which can differ from the Sdk's: showMoreGame goes out
  // as "jumpLeisureSubject".
  EXPECT_EQ(android.calls, (std::vector<std::string>{"showVideo", "jumpLeisureSubject", "hideBanner"}));
  // An unmapped number such as 5 falls back to NO, the same answer as without a bridge.
  for (auto [given, expected] : {std::pair{1, QZ::Channel::MI}, {2, QZ::Channel::OPPO}, {5, QZ::Channel::NO}}) {
    android.channel = given;
    EXPECT_EQ(QZ::Sdk::getChannel(), expected) << given;
  }
  EXPECT_EQ(QZ::Sdk::getServiceEmail(), "help@example.org");
  // The Sdk holds a plain pointer to a local object, so it must be cleared before android goes out
  // of scope.
  QZ::Sdk::SetBridge(nullptr);
}

// Where the value and text go depends on the event. The value usually leads, as in
// "1000CoinsSpent", but TankUpgraded puts it inside, giving "TankUpgraded15Times". The text ends
// RatingReached, sits in the middle of AdsWatched and starts PlatformConnected.
TEST(TankAnalytics, EventNames) {
  using E = AttributionEvent;
  struct Case {
    E event;
    int value;
    const char* text;
    const char* name;
  } cases[] = {
      {E::FirstOpen, 0, "", "FirstOpen"},
      {E::CoinsSpent, 1000, "", "1000CoinsSpent"},
      {E::GemsSpent, 50, "", "50GemsSpent"},
      {E::TankUpgraded, 15, "", "TankUpgraded15Times"},
      {E::ShopOpened, 0, "", "ShopOpened"},
      {E::RatingReached, 500, "2v2", "500RatingReached2v2"},
      {E::AdsWatched, 10, "Revive", "10ReviveAdsWatched"},
      {E::PlatformConnected, 0, "Facebook", "FacebookConnected"},
  };
  for (const auto& c : cases) EXPECT_EQ(TankAnalytics::EventToString(c.event, c.value, c.text), c.name);
}

TEST(TankAnalytics, EventsAreJsonLinesInAFileThatIsRotatedAndStaysBounded) {
  const auto dir = TempDir("analytics");
  const auto file = dir / "analytics.log";
  // A limit of 2000 bytes per file and two old files kept, small enough for the loop below to
  // rotate many times.
  TankAnalytics::Configure(file, 2000, 2);
  TankAnalytics::NewAttributionEvent(AttributionEvent::TankUpgraded, 15);
  TankAnalytics::BoosterUpgraded("booster3", 12);
  {
    // The inner block closes this reader before the later events rotate the file.
    std::ifstream in(file);
    std::string line;
    std::vector<nlohmann::json> lines;
    while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "Attribution");
    EXPECT_EQ(lines[0]["params"]["name"], "TankUpgraded15Times");
    // Compares the whole object, so an extra or missing parameter fails too; key order does not
    // matter.
    EXPECT_EQ(lines[1]["params"], (nlohmann::json{{"currency", "cards"}, {"amount", 12}, {"itemType", "booster"}, {"itemId", "booster3"}}));
    EXPECT_EQ(lines[1]["time"].get<std::string>().back(), 'Z');
  }
  for (int i = 0; i < 2000; ++i) TankAnalytics::StageCleared(1, i, i * 10, "tank0");
  uintmax_t total = 0;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    total += entry.file_size();
    ++files;
  }
  EXPECT_EQ(files, 3) << "the file and two old ones";
  // Allows 200 bytes per file beyond the limit, 6600 in all, for a line that crosses it.
  EXPECT_LT(total, 3u * 2200u);
  // The folder "gone" is never created, so the file cannot be opened. This also points the static
  // logger away from the files about to be deleted.
  TankAnalytics::Configure(dir / "gone" / "analytics.log", 2000, 2);
  TankAnalytics::ReviveDeclined();  // an unwritable place is skipped, not an error
  std::filesystem::remove_all(dir);
}

// A notifier that remembers what it showed.
struct ShownList final : DesktopNotifier {
  // Points at the fixture's list, because the manager owns the notifier and both die with the
  // world, while the texts must outlast a restart.
  std::vector<std::string>* shown;
  bool available = true;
  explicit ShownList(std::vector<std::string>* s) : shown(s) {}
  // The result tells the manager whether the text was shown; when unavailable, nothing is
  // recorded.
  bool Show(const std::string&, const std::string& text) override {
    if (available) shown->push_back(text);
    return available;
  }
};

class NotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TempDir("notifications");
    Paths::SetPersistent(dir_);
    DeviceSettings::Reload();
    // The static clock now holds a lambda over this fixture, so TearDown has to remove it.
    GameClock::SetNowSource([this] { return now_; });
  }
  void TearDown() override {
    GameClock::SetNowSource(nullptr);
    world_.reset();
    std::filesystem::remove_all(dir_);
  }
  // Stands for one start of the game. The old world is destroyed first, so references from an
  // earlier call become invalid, while the folder stays and carries the stored schedule over.
  // Initialize is left to the test, which may want to act before it.
  NotificationManager& Start() {
    world_.reset();
    world_ = std::make_unique<World>();
    Scene& scene = world_->CreateScene("Main");
    Node* node = Node::Create("Notifications", scene);
    auto* m = node->AddComponent<NotificationManager>();
    m->notifier = std::make_unique<ShownList>(&desktop_);
    m->showNotice = [this](const std::string&, const std::string& text) { notices_.push_back(text); };
    return *m;
  }
  std::filesystem::path dir_;
  // Tests move time by assigning to this; nothing sleeps.
  DateTime now_ = DateTime::FromCivil(2026, 12, 1, 12, 0, 0);
  std::unique_ptr<World> world_;
  std::vector<std::string> desktop_, notices_;
};

TEST_F(NotificationTest, OneNotificationPerTypeTheLaterReplacingTheEarlier) {
  NotificationManager& m = Start();
  m.ScheduleNotification("too early", "chestReady", now_.AddHours(1));
  EXPECT_TRUE(m.ScheduledNotifications().empty()) << "before the package is ready nothing is scheduled";
  m.Initialize();
  // Initialize drops nothing in from the early call: the single entry is its own reminder, seven
  // days ahead.
  ASSERT_EQ(m.ScheduledNotifications().size(), 1u) << "the absence reminder";
  EXPECT_EQ(m.ScheduledNotifications()[0].when, now_.AddDays(7));
  m.ScheduleNotification("Your chest is ready", "chestReady", now_.AddHours(1));
  m.ScheduleNotification("Your chest is ready!", "chestReady", now_.AddHours(3));
  int chest = 0;
  for (const auto& s : m.ScheduledNotifications())
    if (s.type == "chestReady") {
      ++chest;
      // The second call wins, so the time is three hours ahead and not one.
      EXPECT_EQ(s.when, now_.AddHours(3));
      // The id follows from the type alone, which is what lets a later notification replace an
      // earlier one.
      EXPECT_EQ(s.id, NotificationManager::IdOf("chestReady"));
    }
  EXPECT_EQ(chest, 1);
  m.RemoveNotificationsOfType("chestReady");
  EXPECT_EQ(m.ScheduledNotifications().size(), 1u);
  // A second start replaces the reminder instead of adding one.
  NotificationManager& again = Start();
  again.Initialize();
  EXPECT_EQ(again.ScheduledNotifications().size(), 1u);
}

// Starting at 12:00, the coins fall due at 12:10 and the daily reward at 17:00. Update at 12:11
// therefore shows only the coins.
TEST_F(NotificationTest, DueWhileRunningGoesToTheDesktopDueWhileClosedIsANoticeAtTheNextStart) {
  NotificationManager& m = Start();
  m.Initialize();
  m.ScheduleNotification("coins are waiting", "coinBonus", now_.AddMinutes(10));
  m.ScheduleNotification("the calendar turned", "dailyReward", now_.AddHours(5));
  now_ = now_.AddMinutes(11);
  m.Update();
  EXPECT_EQ(desktop_, std::vector<std::string>{"coins are waiting"});
  EXPECT_EQ(m.Badge(), 1);
  // The game closes; the daily reward falls due meanwhile.
  world_.reset();
  // It is now 18:11, past the reward's 17:00, with no manager alive to show it.
  now_ = now_.AddHours(6);
  NotificationManager& next = Start();
  next.Initialize();
  EXPECT_EQ(notices_, std::vector<std::string>{"the calendar turned"});
  // The missed one goes to showNotice only; the desktop list still holds just the coins.
  EXPECT_EQ(desktop_.size(), 1u);
  // Once reported it leaves the schedule, so a further start would not announce it again.
  for (const auto& s : next.ScheduledNotifications()) EXPECT_NE(s.type, "dailyReward");
}

}  // namespace
}  // namespace vt
