// The game online as a player meets it: the real app against a real vantorra-server on
// 127.0.0.1 (and once against the backend inside the game). Sign-in waits for the privacy
// notice, the country comes from the backend, the menu sends the progress to the cloud, a
// second install of the same account takes the cloud copy, the backend going away and coming
// back costs the player nothing, and a backend that never answers delays nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <chrono>
#include <optional>

#include "app_harness.h"
#include "engine/core/time.h"
#include "engine/platform/localisation.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/platform/paths.h"
#include "engine/platform/secure_store.h"
#include "engine/ui/text.h"
#include "game/data/variables.h"
#include "game/online/backend_manager.h"
#include "game/save/save_codec.h"
#include "game/scenario/test_levers.h"
#include "game/shell/loading_screen.h"
#include "game/ui/first_start_questions.h"
#include "game/ui/menu_controller.h"
#include "game/ui/settings_menu.h"
#include "game/online/online_services.h"
#include "game/vehicles/tank_container.h"
#include "tests/server/server_process.h"

namespace vt {
namespace {

using namespace std::chrono_literals;
using test::AppHarness;
using testing::ServerProcess;
using Clock = std::chrono::steady_clock;

// Frames at the game's pace, with the network answering in real time between them.
bool Play(AppHarness& h, const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    MainThreadQueue::Shared().WaitForWork(1ms);
    h.Step();
    if (done()) return true;
  }
  return false;
}

bool Playing() { return TankGame::instance && TankGame::instance->PlayBegun() && TankGame::instance->playerTankContainer; }
bool SignedIn() { return BackendManager::Instance() && BackendManager::Instance()->IsAuthenticated(); }

Node* At(AppHarness& h, const std::string& root, const std::string& path) {
  Node* n = h.Find(root);
  return n ? n->Find(path) : nullptr;
}
std::string TextAt(AppHarness& h, const std::string& root, const std::string& path) {
  Node* n = At(h, root, path);
  auto* t = n ? n->GetComponent<Text>() : nullptr;
  return t ? t->text : "<none>";
}
bool ActiveAt(AppHarness& h, const std::string& root, const std::string& path) {
  Node* n = At(h, root, path);
  return n && n->ActiveInHierarchy();
}
// A tap on a button that shares its name with others (the popups' views).
bool Tap(AppHarness& h, const std::string& root, const std::string& path) {
  Node* n = At(h, root, path);
  auto* rt = n ? n->GetComponent<RectTransform>() : nullptr;
  if (!rt || !n->ActiveInHierarchy()) return false;
  Input::InjectTap(rt->ScreenRect().Center());
  h.Step();
  return true;
}
// The privacy notice a fresh install shows over its first match, answered with OK.
bool AgreeToPrivacyNotice(AppHarness& h) {
  if (!Play(h, [&] { return h.IsActive("Privacy Policy Popup"); })) return false;
  h.Step(10);
  if (!Tap(h, "Privacy Policy Popup", "Panel/Ok Button")) return false;
  // The notification question that follows on the main menu is not these tests' business.
  FirstStartQuestions::ask = false;
  return !h.IsActive("Privacy Policy Popup");
}

std::string Status(AppHarness& h) { return TextAt(h, "Online Status", "Line"); }

// From a match, through pause, to the main menu.
bool BackToMainMenu(AppHarness& h) {
  Play(h, [&] { return !LoadingScreen::IsLoading() && !h.OverlayShown(); });
  if (!h.ClickButton("Pause Button")) return false;
  h.Step();
  if (!h.IsActive("Pause Menu")) return false;
  // The results screen has a button of the same name: the pause menu's own is pressed.
  h.Step(10);
  if (!Tap(h, "Pause Menu", "Panel/Main Menu Button")) return false;
  return Play(h, [&] { return h.IsActive("Main Menu") && !LoadingScreen::IsLoading() && !h.OverlayShown(); });
}

class OnlineGame : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("VT_BUILD_DIR");
    exe_ = build ? std::filesystem::path(build) / "apps" / "vantorra-server" : "";
    if (!build || !std::filesystem::exists(exe_)) GTEST_SKIP() << "vantorra-server is not built in this tree";
    dir_ = AppHarness::NewDataDir();
    db_ = dir_ / "server.db";
  }
  void TearDown() override {
    server_.reset();
    for (const auto& d : installs_) AppHarness::RemoveDataDir(d);
    if (!dir_.empty()) AppHarness::RemoveDataDir(dir_);
  }

  /// The server program on a free port (or `port`, when it comes back at the same address).
  bool StartServer(int port = 0) {
    server_ = std::make_unique<ServerProcess>(
        exe_, std::vector<std::string>{"--host", "127.0.0.1", "--port", std::to_string(port), "--db", "sqlite:" + db_.string()});
    port_ = server_->WaitForPort(10s);
    return port_ > 0;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::filesystem::path NewInstall() { return installs_.emplace_back(AppHarness::NewDataDir()); }

  int Rows(const std::string& table) const {
    SQLite::Database db(db_.string(), SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT COUNT(*) FROM " + table).getInt();
  }
  /// The one cloud copy the server holds, read as the game reads it.
  std::optional<SaveStore> StoredSave() const {
    SQLite::Database db(db_.string(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT data FROM saves");
    if (!q.executeStep()) return std::nullopt;
    return SaveCodec::DecodeCloudText(q.getColumn(0).getString());
  }
  static int IntIn(const std::optional<SaveStore>& store, const char* key) {
    const SaveValue* v = store ? store->Find(key) : nullptr;
    const auto* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : -1;
  }

  std::filesystem::path exe_, dir_, db_;
  std::vector<std::filesystem::path> installs_;
  std::unique_ptr<ServerProcess> server_;
  int port_ = 0;
};

TEST_F(OnlineGame, AFreshInstallSignsInAfterTheNoticeAndASecondInstallTakesTheCloudCopy) {
  ASSERT_TRUE(StartServer());
  const auto first = NewInstall(), second = NewInstall();
  std::string playerId, secret, country;
  int cards = 0;
  {
    AppHarness a(first, Url(), RenderBackend::Null, true);
    // A first start goes straight into a match; nobody signs in before the notice is agreed.
    ASSERT_TRUE(Play(a, Playing));
    Play(a, [] { return false; }, 1s);
    EXPECT_EQ(Rows("players"), 0);
    ASSERT_TRUE(AgreeToPrivacyNotice(a));
    ASSERT_TRUE(Play(a, SignedIn));
    EXPECT_EQ(Rows("players"), 1);
    EXPECT_EQ(Rows("sessions"), 1);
    ASSERT_TRUE(Play(a, [] { return !PlayerDataManager::GetCountryCode().empty(); }));
    country = PlayerDataManager::GetCountryCode();
    EXPECT_EQ(country, "US");  // the server's default for players it cannot place

    ASSERT_TRUE(BackToMainMenu(a));
    EXPECT_EQ(Status(a), Localisation::Get("OnlineStatusOnlineCountry", {{"COUNTRY", country}}));
    TestLever::GiveTankCards(*Variables::instance().GetTank(0), 4);
    cards = TankPrefs::GetInt("tank0Cards");
    // The main menu's interval sends the progress to the cloud.
    ASSERT_TRUE(Play(a, [&] { return IntIn(StoredSave(), "tank0Cards") == cards; }, 30s));
    playerId = SecureStore::Get("gameServicesPlayerId").value_or("");
    secret = SecureStore::Get("gameServicesSecret").value_or("");
    ASSERT_FALSE(playerId.empty());
  }

  // The same account on another machine: its credentials, nothing else.
  Paths::SetPersistent(second);
  SecureStore::Reload();
  SecureStore::Set("gameServicesPlayerId", playerId);
  SecureStore::Set("gameServicesSecret", secret);
  AppHarness b(second, Url(), RenderBackend::Offscreen, true);
  ASSERT_TRUE(Play(b, Playing));
  ASSERT_TRUE(AgreeToPrivacyNotice(b));
  ASSERT_TRUE(Play(b, [&] { return b.IsActive("Cloud Backup Popup"); }));
  EXPECT_EQ(Rows("players"), 1) << "the second install is the same player";
  // Both copies with their dates and levels; the match waits meanwhile.
  const std::string cloudLine = TextAt(b, "Cloud Backup Popup", "Panel/Main/Cloud/Date");
  const std::string localLine = TextAt(b, "Cloud Backup Popup", "Panel/Main/Local/Date");
  EXPECT_NE(cloudLine.find(TankPrefs::CloudFileTime().ToGeneralString()), std::string::npos) << cloudLine;
  EXPECT_NE(localLine.find(TankPrefs::LocalFileTime().ToGeneralString()), std::string::npos) << localLine;
  EXPECT_NE(cloudLine.find(Localisation::Get("CloudSaveLevel", {{"LEVEL", "1"}}).substr(0, 3)), std::string::npos);
  EXPECT_EQ(Time::timeScale, 0.f);
  const float x = TankGame::instance->playerTankContainer->GetNode()->Position().x;
  const double t = Time::time;
  b.Step(30);
  EXPECT_EQ(Time::time, t);
  EXPECT_EQ(TankGame::instance->playerTankContainer->GetNode()->Position().x, x);
  EXPECT_TRUE(b.SaveScreenshot("cloud_backup_popup.png"));

  // Declining asks again; going back and loading the cloud copy takes the first install's cards.
  ASSERT_TRUE(Tap(b, "Cloud Backup Popup", "Panel/Main/No Button"));
  EXPECT_TRUE(ActiveAt(b, "Cloud Backup Popup", "Panel/Confirmation"));
  ASSERT_TRUE(Tap(b, "Cloud Backup Popup", "Panel/Confirmation/No Button"));
  ASSERT_TRUE(Tap(b, "Cloud Backup Popup", "Panel/Main/Yes Button"));
  EXPECT_TRUE(ActiveAt(b, "Cloud Backup Popup", "Panel/Loaded"));
  EXPECT_EQ(TankPrefs::GetInt("tank0Cards"), cards);
  ASSERT_TRUE(Tap(b, "Cloud Backup Popup", "Panel/Loaded/Ok Button"));
  ASSERT_TRUE(Play(b, [&] { return b.IsActive("Main Menu") && !LoadingScreen::IsLoading() && !b.OverlayShown(); }));
  EXPECT_FALSE(b.IsActive("Cloud Backup Popup"));
  EXPECT_FALSE(TankGame::running);
  EXPECT_EQ(Time::timeScale, 1.f);
  EXPECT_EQ(TankPrefs::GetInt("tank0Cards"), cards);
  EXPECT_TRUE(TankPrefs::CloudSyncComplete());

  // The settings' cloud save button: both copies side by side.
  MenuController::ShowMenu<SettingsMenu>();
  b.Step(2);
  ASSERT_TRUE(b.ClickButton("Cloud Button"));
  b.Step();
  if (!OnlineServices::FrontEnd().IsNetworkReachable()) GTEST_SKIP() << "no network interface: the settings ask to go online first";
  ASSERT_TRUE(Play(b, [&] { return ActiveAt(b, "Cloud Save Popup", "Panel/Choice"); }));
  EXPECT_EQ(TextAt(b, "Cloud Save Popup", "Panel/Choice/Cloud/Date"), TankPrefs::CloudFileTime().ToGeneralString());
  EXPECT_NE(TextAt(b, "Cloud Save Popup", "Panel/Choice/Local/Date"), "-");
  EXPECT_EQ(TextAt(b, "Cloud Save Popup", "Panel/Choice/Local/Level"), Localisation::Get("CloudSaveLevel", {{"LEVEL", "1"}}));
  b.Step(2);
  EXPECT_TRUE(b.SaveScreenshot("cloud_save_popup.png"));
  ASSERT_TRUE(Tap(b, "Cloud Save Popup", "Panel/Cancel Button"));
  EXPECT_FALSE(b.IsActive("Cloud Save Popup"));
}

TEST_F(OnlineGame, TheBackendGoneMidSessionCostsNothingAndIsFoundAgain) {
  ASSERT_TRUE(StartServer());
  AppHarness a(NewInstall(), Url(), RenderBackend::Null, true);
  ASSERT_TRUE(Play(a, Playing));
  ASSERT_TRUE(AgreeToPrivacyNotice(a));
  ASSERT_TRUE(Play(a, [] { return SignedIn() && TankPrefs::IsSafeToSendCloud(); }));
  ASSERT_TRUE(BackToMainMenu(a));
  const int port = port_;
  server_.reset();  // the backend dies

  // The menu's upload finds nobody: the player hears of it once, and the corner says so.
  ASSERT_TRUE(Play(a, [&] { return a.IsActive("Notice Popup"); }, 30s));
  EXPECT_EQ(TextAt(a, "Notice Popup", "Panel/Title"), Localisation::Get("ConnectionErrorTitle"));
  EXPECT_EQ(Status(a), Localisation::Get("OnlineStatusUnreachable"));
  ASSERT_TRUE(a.ClickButton("Ok Button"));
  a.Step();

  // Play goes on: a match starts and runs at full speed.
  TestLever::GiveTankCards(*Variables::instance().GetTank(0), 3);
  const int cards = TankPrefs::GetInt("tank0Cards");
  ASSERT_TRUE(a.ClickButton("Play Button"));
  ASSERT_TRUE(a.PlayFromGarage());
  ASSERT_TRUE(Play(a, Playing));
  const double t = Time::time;
  a.Step(120);
  EXPECT_NEAR(Time::time - t, 2.f, 0.05f);
  EXPECT_FALSE(a.IsActive("Notice Popup"));
  ASSERT_TRUE(BackToMainMenu(a));

  // The backend comes back at its address: the game finds it and the progress reaches it.
  ASSERT_TRUE(StartServer(port));
  ASSERT_TRUE(Play(a, [&] { return IntIn(StoredSave(), "tank0Cards") == cards; }, 30s));
  ASSERT_TRUE(Play(a, [&] { return Status(a) == Localisation::Get("OnlineStatusOnlineCountry", {{"COUNTRY", "US"}}); }));
  EXPECT_FALSE(a.IsActive("Notice Popup")) << "one notice per outage";
}

// A listening socket nobody ever reads: connections are accepted by the kernel, never answered.
struct SilentServer {
  int fd = -1, port = 0;
  SilentServer() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, 64);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~SilentServer() { ::close(fd); }
};

// Frames from boot to play, and the longest frame on the way (a blocking call would show).
struct FirstStart {
  int frames = 0;
  double longestFrame = 0;
};
FirstStart PlayFirstStart(AppHarness& h) {
  FirstStart r;
  for (; r.frames < 60 * 30 && !Playing(); ++r.frames) {
    const auto t0 = Clock::now();
    h.Step();
    r.longestFrame = std::max(r.longestFrame, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return r;
}

TEST_F(OnlineGame, ABackendThatNeverAnswersDelaysNothing) {
  FirstStart offline;
  {
    AppHarness h(NewInstall(), "none", RenderBackend::Null, true);
    offline = PlayFirstStart(h);
    ASSERT_TRUE(Playing());
  }
  SilentServer silent;
  AppHarness h(NewInstall(), "http://127.0.0.1:" + std::to_string(silent.port), RenderBackend::Null, true);
  const FirstStart online = PlayFirstStart(h);
  ASSERT_TRUE(Playing());
  ASSERT_TRUE(AgreeToPrivacyNotice(h));
  EXPECT_LE(online.frames, offline.frames + 2);
  EXPECT_GT(offline.frames, 10);
  std::printf("first start to play: %d frames offline, %d with a silent backend (longest frame %.3f s)\n", offline.frames,
              online.frames, online.longestFrame);
  EXPECT_LT(online.longestFrame, 2.0) << "a frame waited on the backend";
  EXPECT_FALSE(SignedIn());
  // Out to the menu and into a match again, with the sign-in still hanging: no pass waits.
  const auto t0 = Clock::now();
  ASSERT_TRUE(BackToMainMenu(h));
  ASSERT_TRUE(h.ClickButton("Play Button"));
  ASSERT_TRUE(h.PlayFromGarage());
  ASSERT_TRUE(h.StepUntilPlaying(60 * 10));
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 20.0);
  EXPECT_EQ(Time::timeScale, 1.f);
}

TEST_F(OnlineGame, TheBackendInsideTheGameSignsInTheFreshInstall) {
  const auto dir = NewInstall();
  AppHarness a(dir, "embedded", RenderBackend::Offscreen, true);
  ASSERT_TRUE(Play(a, Playing));
  ASSERT_TRUE(AgreeToPrivacyNotice(a));
  ASSERT_TRUE(Play(a, [] { return SignedIn() && !PlayerDataManager::GetCountryCode().empty(); }));
  SQLite::Database db((dir / "backend.db").string(), SQLite::OPEN_READONLY);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM players").getInt(), 1);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM sessions").getInt(), 1);
  ASSERT_TRUE(BackToMainMenu(a));
  EXPECT_EQ(Status(a), Localisation::Get("OnlineStatusOnlineCountry", {{"COUNTRY", PlayerDataManager::GetCountryCode()}}));
  EXPECT_TRUE(a.SaveScreenshot("main_menu_online.png"));
}

}  // namespace
}  // namespace vt
