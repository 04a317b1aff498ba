// The game-services layer: sign-in memory across runs and the queue of reports in the save.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/paths.h"
#include "game/online/online_services.h"
#include "game/platform/platform_manager.h"
#include "game/save/tank_prefs.h"

namespace vt {
namespace {

// Drives PlatformManager with a fake account whose signedIn flag the tests flip between calls. The
// manager picks up a change of sign-in state in Update and remembers it in DeviceSettings, while
// queued reports live in TankPrefs under "platformPending". Both stores outlast the manager, which
// lets a test stand in for a restart by building a new world over them.
struct Account final : GameServicesLogin {
  bool signedIn = true;
  bool IsSignedIn() override { return signedIn; }
  std::string LocalUserId() override { return "local-test"; }
  std::string LocalUserName() override { return "Tester"; }
  std::string Credential() override { return "secret"; }
};

class PlatformManagerTest : public ::testing::Test {
 protected:
  // Order matters: the folder is set before the settings and the save load from it, and the
  // account is in place before the manager initializes. The random suffix keeps concurrent runs
  // apart.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vt_platform_manager_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
    Paths::SetPersistent(dir_);
    DeviceSettings::Reload();
    TankPrefs::Reset();
    TankPrefs::Initialize();
    OnlineServices::SetGameServices(&account_);
    world_ = std::make_unique<World>();
    Scene& scene = world_->CreateScene("Main");
    platform_ = Node::Create("Platform", scene)->AddComponent<PlatformManager>();
    platform_->Initialize();
  }
  // The world goes first because its manager works on the account and the save that are reset
  // after it.
  void TearDown() override {
    world_.reset();
    OnlineServices::Reset();
    TankPrefs::Reset();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  Account account_;
  std::unique_ptr<World> world_;
  // Owned by its node in world_, so it dangles once world_ is reset.
  PlatformManager* platform_ = nullptr;
};

// The first Update records that the user was signed in; only against that memory does the later
// sign-out set noSocialPlatform to 1.
TEST_F(PlatformManagerTest, AnAccountThatSignsOutDuringTheRunIsRememberedAsUnavailable) {
  platform_->Update();
  EXPECT_TRUE(platform_->localUserWasAuthenticated);
  EXPECT_EQ(DeviceSettings::GetInt("noSocialPlatform"), 0);
  account_.signedIn = false;
  platform_->Update();
  EXPECT_EQ(DeviceSettings::GetInt("noSocialPlatform"), 1);
  // A sign-in the player asks for clears the explicit sign-out once it completes.
  DeviceSettings::SetInt("explicitSignOut", 1);
  account_.signedIn = true;
  platform_->AuthenticateExplicit();
  // The flags are checked after this Update, by which time the requested sign-in must have
  // completed.
  platform_->Update();
  EXPECT_EQ(DeviceSettings::GetInt("explicitSignOut"), 0);
  EXPECT_EQ(DeviceSettings::GetInt("noSocialPlatform"), 0);
}

TEST_F(PlatformManagerTest, ReportsQueueInTheSaveOnceEachAndNothingWhileSignedOut) {
  // These two are refused although the account is signed in: None and an empty id name no
  // achievement.
  platform_->ReportAchievement(AchievementID::None);
  platform_->ReportAchievement(std::string_view{});
  account_.signedIn = false;
  platform_->ReportAchievement(std::string_view("ACH1"));
  platform_->ReportLeaderboardScore("LB1", 10);
  EXPECT_EQ(platform_->PendingReports(), 0);
  // Refused reports must not even leave an empty queue in the save.
  EXPECT_FALSE(TankPrefs::HasKey("platformPending"));

  account_.signedIn = true;
  // Rank achievements are reported on every experience gain: the queue holds each once.
  for (int i = 0; i < 100; ++i) platform_->ReportAchievement(std::string_view("ACH1"));
  // A board keeps its best score, whatever the order: 300, 500, 200 leaves 500.
  for (int score : {300, 500, 200}) platform_->ReportLeaderboardScore("LB1", score);
  platform_->ReportLeaderboardScore("LB2", 40);
  // One achievement plus one entry for each of the two boards.
  EXPECT_EQ(platform_->PendingReports(), 3);
  EXPECT_TRUE(platform_->IsUnlocked("ACH1"));
  // It is the save that holds them: the next run (here, a new layer over the same store) sends them.
  EXPECT_EQ(TankPrefs::GetString("platformPending"), R"({"achievements":["ACH1"],"scores":{"LB1":500,"LB2":40}})");
  world_.reset();
  world_ = std::make_unique<World>();
  auto* next = Node::Create("Platform", world_->CreateScene("Main"))->AddComponent<PlatformManager>();
  next->Initialize();
  // The new manager has read the queue back, so ACH1 is recognised as a duplicate and the count
  // stays at 3.
  next->ReportAchievement(std::string_view("ACH1"));
  EXPECT_EQ(next->PendingReports(), 3);
  EXPECT_TRUE(next->IsUnlocked("ACH1"));
}

}  // namespace
}  // namespace vt
