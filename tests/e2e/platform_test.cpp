// Achievements and leaderboards through the real app and a real backend on 127.0.0.1: a boss
// kill unlocks its achievement, the backend keeps it once, and the achievements screen shows
// it after a restart; the leaderboard shows the player's row.
#include <chrono>
#include <fstream>
#include <fstream>
#include <filesystem>
#include <random>

#include "engine/platform/localisation.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/data/variables.h"
#include "game/online/backend_manager.h"
#include "game/online/online_services.h"
#include "game/platform/platform_manager.h"
#include "game/scenario/test_levers.h"
#include "game/ui/achievements_menu.h"
#include "game/ui/leaderboards_menu.h"
#include "game/ui/toast.h"
#include "scripted_thumbs.h"
#include "server/backend_server.h"
#include "server/identity_verifier.h"
#include "server/storage.h"

namespace vt {
namespace {

class PlatformE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vt_e2e_platform_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_ / "game");
    server::ServerOptions o;
    o.database = "sqlite:" + (dir_ / "backend.db").string();
    o.settings = server::ServerSettings::Load(server::ServerSettings::DefaultPath());
    o.settings.threads = 4;
    o.settings.databaseConnections = 2;
    std::string error;
    server_ = server::BackendServer::Start(o, &error);
    ASSERT_TRUE(server_) << error;
  }
  void TearDown() override {
    harness_.reset();
    server_.reset();
    test::AppHarness::RemoveDataDir(dir_);
  }
  test::AppHarness& Boot(bool online = true) {
    harness_.reset();
    harness_ = std::make_unique<test::AppHarness>(dir_ / "game", online ? server_->BaseUrl() : "none", RenderBackend::Offscreen);
    return *harness_;
  }
  /// Plays the first adventure up to its boss and kills it; the boss's achievement.
  AchievementID KillFirstBoss() {
    test::AppHarness& h = *harness_;
    if (!h.StepUntilPlaying()) return AchievementID::None;
    TankGame& g = *TankGame::instance;
    TestLever::BringBoss(g);
    if (!h.StepUntil([&] { TestLever::FillPlayerHealth(g); return g.BossOnField(); }, 60 * 30)) return AchievementID::None;
    const auto achievement = static_cast<AchievementID>(g.State().boss->settings->achievement);
    if (!TestLever::KillBoss(g)) return AchievementID::None;
    return achievement;
  }
  /// Frames until the condition holds, waiting on the network between them.
  bool RunUntil(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      MainThreadQueue::Shared().WaitForWork(std::chrono::milliseconds(1));
      harness_->Step(1);
      if (condition()) return true;
    }
    return false;
  }
  int64_t PlayerId() {
    auto identity = server_->GetStorage().FindIdentity(server::Provider::GooglePlayGames,
                                                       OnlineServices::GameServices().LocalUserId());
    return identity ? identity->playerId : 0;
  }
  /// The text of the achievements screen's row that shows `name`, turning its pages.
  std::string ProgressShownFor(const std::string& name) {
    auto* menu = MenuController::GetMenu<AchievementsMenu>();
    for (int page = 0; page < 10; ++page) {
      for (const auto& row : menu->rows)
        if (row.node->ActiveInHierarchy() && row.name->text == name) return row.progress->text;
      if (!menu->nextButton->interactable) break;
      harness_->ClickButton("Next");
      harness_->Step(2);
    }
    return "(not listed)";
  }

  std::filesystem::path dir_;
  std::unique_ptr<server::BackendServer> server_;
  std::unique_ptr<test::AppHarness> harness_;
};

TEST_F(PlatformE2E, ABossKillUnlocksItsAchievementOnceAndTheScreenShowsItAfterARestart) {
  test::AppHarness& h = Boot();
  ASSERT_TRUE(h.StepUntil([] { return TankPrefs::IsInitialized(); }, 600));
  TestLever::AgreePrivacyNotice();
  ASSERT_TRUE(RunUntil([] { return BackendManager::Instance() && BackendManager::Instance()->IsAuthenticated(); }));

  // A first start goes straight into the adventure; its boss falls to real damage.
  ASSERT_TRUE(h.StepUntilPlaying());
  TankGame& g = *TankGame::instance;
  TestLever::BringBoss(g);
  ASSERT_TRUE(h.StepUntil([&] { TestLever::FillPlayerHealth(g); return g.BossOnField(); }, 60 * 30));
  const auto achievement = static_cast<AchievementID>(g.State().boss->settings->achievement);
  ASSERT_NE(achievement, AchievementID::None) << g.State().boss->settings->name;
  const std::string id = TankAchievement::GetAchievement(achievement);
  ASSERT_TRUE(TestLever::KillBoss(g));
  ASSERT_TRUE(RunUntil([&] {
    const auto list = server_->GetStorage().ListAchievements(PlayerId());
    return std::find(list.begin(), list.end(), id) != list.end();
  })) << "the backend never got " << id;
  ASSERT_TRUE(RunUntil([] { return PlatformManager::Instance()->PendingReports() == 0; }));
  // Reported again (a second kill, a replayed queue): still one entry.
  Services::Platform().ReportAchievement(id);
  h.Step(30);
  const auto list = server_->GetStorage().ListAchievements(PlayerId());
  EXPECT_EQ(std::count(list.begin(), list.end(), id), 1);
  // The adventure's score goes to its leaderboard when the level is left.
  const std::string board = TankLeaderboard::GetLeaderboard(LeaderboardID::Adventure);
  ASSERT_TRUE(RunUntil([&] {
    TestLever::FillPlayerHealth(g);
    return server_->GetStorage().PlayerScore(board, PlayerId()).has_value();
  })) << "no adventure score on the backend";
  const auto best = server_->GetStorage().PlayerScore(board, PlayerId());
  ASSERT_TRUE(best);
  EXPECT_GT(best->score, 0);

  // Sharing the result: the screenshot and the text land in the data folder, and a notice
  // says where.
  ASSERT_TRUE(h.StepUntil([&] { return h.IsActive("Share"); }, 60 * 20));
  h.ClickButton("Share");
  const auto shot = h.DataDir() / "screenshot.png";
  ASSERT_TRUE(h.StepUntil([&] { return h.IsActive("Toast"); }, 60 * 5));
  ASSERT_TRUE(std::filesystem::exists(shot));
  std::ifstream png(shot, std::ios::binary);
  char magic[4] = {};
  png.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  std::ifstream text(h.DataDir() / "share.txt");
  const std::string shared((std::istreambuf_iterator<char>(text)), {});
  EXPECT_NE(shared.find(std::to_string(best->score)), std::string::npos) << shared;
  ASSERT_TRUE(Toast::instance);
  EXPECT_NE(Toast::instance->messageText->text.find(shot.string()), std::string::npos) << Toast::instance->messageText->text;
  std::ifstream analytics(h.DataDir() / "analytics.log");
  const std::string events((std::istreambuf_iterator<char>(analytics)), {});
  EXPECT_NE(events.find("\"event\":\"ShareButtonClicked\""), std::string::npos) << events;
  h.Step(2);  // drawn from the next frame on
  EXPECT_TRUE(h.SaveScreenshot("platform_share_toast.png"));

  // Restart on the same data folder; the screen reads what the save and the account hold.
  Boot();
  ASSERT_TRUE(harness_->StepUntil([&] { return harness_->IsActive("Main Menu") && !LoadingScreen::IsLoading(); }, 60 * 20));
  ASSERT_TRUE(MenuController::ShowMenu<AchievementsMenu>());
  harness_->Step(5);
  const std::string name = Localisation::Get(std::string("Achievement").append(EnumName(achievement)));
  EXPECT_EQ(ProgressShownFor(name), Localisation::Get("AchievementDone"));
  EXPECT_TRUE(harness_->SaveScreenshot("platform_achievements.png"));
  MenuController::HideMenu<AchievementsMenu>();

  // The adventure board among other players, the player's row highlighted.
  auto& storage = server_->GetStorage();
  const std::pair<const char*, int64_t> others[] = {{"Ironclad", best->score * 3}, {"Zoë", best->score * 2},
                                                    {"Dune_Rider", best->score / 2}, {"Kettle", best->score / 3}};
  for (const auto& [name, score] : others) {
    const auto who = storage.BindIdentity(server::Provider::GooglePlayGames, name, "x", std::nullopt);
    storage.PutScore(who.playerId, board, name, score);
  }
  ASSERT_TRUE(RunUntil([] { return BackendManager::Instance()->IsAuthenticated(); }));
  auto* boards = MenuController::ShowMenu<LeaderboardsMenu>();
  ASSERT_TRUE(boards);
  harness_->ClickButton("Tab7");
  ASSERT_TRUE(RunUntil([&] { return boards->rows[4].node->ActiveInHierarchy(); }));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(boards->rows[static_cast<size_t>(i)].highlight->ActiveSelf(), i == 2) << i;
  EXPECT_EQ(boards->rows[2].rank->text, "3.");
  EXPECT_EQ(boards->rows[2].score->text, std::to_string(best->score));
  EXPECT_EQ(boards->rows[0].name->text, "Ironclad");
  EXPECT_TRUE(harness_->SaveScreenshot("platform_leaderboard.png"));
}

TEST_F(PlatformE2E, AchievementsEarnedOfflineWaitInTheSaveAndReachTheBackendLater) {
  test::AppHarness& h = Boot(/*online=*/false);
  ASSERT_TRUE(h.StepUntil([] { return TankPrefs::IsInitialized(); }, 600));
  TestLever::AgreePrivacyNotice();
  const AchievementID achievement = KillFirstBoss();
  ASSERT_NE(achievement, AchievementID::None);
  const std::string id = TankAchievement::GetAchievement(achievement);
  ASSERT_TRUE(h.StepUntil([] { return PlatformManager::Instance()->PendingReports() >= 2; }, 60 * 20))
      << "the achievement and the adventure score wait";
  h.Step(10);  // the save is written a few frames later

  // The next start finds the backend: what waited is sent.
  Boot();
  ASSERT_TRUE(RunUntil([&] {
    const auto list = server_->GetStorage().ListAchievements(PlayerId());
    return std::find(list.begin(), list.end(), id) != list.end();
  })) << id << " never reached the backend";
  ASSERT_TRUE(RunUntil([] { return PlatformManager::Instance()->PendingReports() == 0; }));
  EXPECT_TRUE(server_->GetStorage().PlayerScore(TankLeaderboard::GetLeaderboard(LeaderboardID::Adventure), PlayerId()));
}

}  // namespace
}  // namespace vt
