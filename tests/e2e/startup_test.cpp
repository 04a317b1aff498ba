// Cold starts and loading passes, through the real app.
#include "app_harness.h"
#include "game/ui/front_end.h"

#include "engine/core/time.h"

namespace vt {
namespace {

using test::AppHarness;

std::shared_ptr<SessionPlayerData> FirstStart() { return std::make_shared<SessionPlayerData>(false); }
std::shared_ptr<SessionPlayerData> Returning() { return std::make_shared<SessionPlayerData>(true); }

TEST(Startup, FirstEverStartRunsTwoPassesIntoAnAdventureMatchWithTheMenuHidden) {
  AppHarness h(FirstStart());
  ASSERT_TRUE(h.StepUntilPlaying());
  EXPECT_EQ(LoadingScreen::PassCount(), 2);
  EXPECT_EQ(h.Data().SelectedGameMode(), GameMode::Adventure);
  EXPECT_TRUE(TankGame::running);
  EXPECT_FALSE(h.Data().AppJustStarted());
  // The second pass's completion hides the main menu; the in-game controls show.
  h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
  EXPECT_NE(h.Find("Main Menu"), nullptr);
  EXPECT_FALSE(h.IsActive("Main Menu"));
  EXPECT_TRUE(h.IsActive("Game Menu"));
  EXPECT_FALSE(h.OverlayShown());
  EXPECT_TRUE(h.Game().GetWorld().IsLoaded("Level 1"));
}

TEST(Startup, TheFirstStartsLoadingBarOnlyMovesForwardAndFillsUp) {
  AppHarness h(FirstStart());
  float last = 0, highest = 0;
  int backwards = 0;
  h.StepUntil(
      [&] {
        if (LoadingScreen::IsLoading() && LoadingScreen::instance) {
          const float fill = LoadingScreen::instance->ProgressFill();
          if (fill < last - 1e-4f) ++backwards;
          last = fill;
          highest = std::max(highest, fill);
        }
        return LoadingScreen::PassCount() == 2 && !LoadingScreen::IsLoading();
      },
      60 * 30);
  EXPECT_EQ(LoadingScreen::PassCount(), 2);
  EXPECT_EQ(backwards, 0) << "frames where the bar went back";
  EXPECT_GE(highest, 0.99f);
}

TEST(Startup, ReturningPlayerEndsWithTheOverlayFadedOutOverTheMenu) {
  AppHarness h(Returning());
  ASSERT_TRUE(h.StepUntil([] { return LoadingScreen::PassCount() == 1 && !LoadingScreen::IsLoading(); }, 600));
  // The fade-out takes a quarter second after the pass.
  h.StepUntil([&] { return !h.OverlayShown(); }, 60);
  EXPECT_FALSE(h.OverlayShown());
  EXPECT_FLOAT_EQ(h.OverlayAlpha(), 0);
  EXPECT_TRUE(h.IsActive("Main Menu"));
  EXPECT_FALSE(h.Game().GetWorld().IsLoaded("Game"));
  h.Step(30);
  EXPECT_EQ(LoadingScreen::PassCount(), 1);
  EXPECT_EQ(TankGame::instance, nullptr);
}

TEST(Startup, APassThatFinishesEarlyStillShowsTheOverlayForOneSecond) {
  AppHarness h(Returning());
  const double start = Time::time;
  // Everything the pass waits for is ready within a few frames; the overlay stays up.
  h.StepUntil([] { return Time::time >= 0.9; }, 120);
  EXPECT_TRUE(LoadingScreen::IsLoading());
  EXPECT_TRUE(h.OverlayShown());
  EXPECT_FLOAT_EQ(h.OverlayAlpha(), 1);
  ASSERT_TRUE(h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300));
  EXPECT_GE(LoadingScreen::LastPassSeconds(), 1.0);
  EXPECT_LT(LoadingScreen::LastPassSeconds(), 1.25);
  EXPECT_GE(Time::time - start, 1.0);
  EXPECT_FLOAT_EQ(Time::timeScale, 1);
}

TEST(Startup, ReloadGameDuringAPassChangesNothing) {
  AppHarness h(Returning());
  h.Step(3);
  ASSERT_TRUE(LoadingScreen::IsLoading());
  bool ran = false;
  TankGame::running = true;  // would load "Game" if the call were taken
  LoadingScreen::ReloadGame([&] { ran = true; });
  TankGame::running = false;
  ASSERT_TRUE(h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 600));
  h.Step(60);
  EXPECT_FALSE(ran);
  EXPECT_EQ(LoadingScreen::PassCount(), 1);
  EXPECT_FALSE(h.Game().GetWorld().IsLoaded("Game"));
  EXPECT_TRUE(h.IsActive("Main Menu"));
}

TEST(Startup, PlayButtonStartsAnAdventureMatchFromTheMenu) {
  AppHarness h(Returning());
  ASSERT_TRUE(h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 600));
  ASSERT_TRUE(h.ClickButton("Play Button"));
  ASSERT_TRUE(h.PlayFromGarage());
  ASSERT_TRUE(h.StepUntilPlaying());
  EXPECT_EQ(LoadingScreen::PassCount(), 2);
  EXPECT_FALSE(h.IsActive("Main Menu"));
  EXPECT_TRUE(h.IsActive("Game Menu"));
}

TEST(Startup, LoadingOverlayScreenshot) {
  AppHarness h(FirstStart(), RenderBackend::Offscreen);
  h.StepUntil([] { return Time::time >= 0.5; }, 60);
  ASSERT_TRUE(h.OverlayShown());
  EXPECT_TRUE(h.SaveScreenshot("loading_overlay.png"));
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

TEST(Startup, MainMenuScreenshot) {
  test::AppHarness h(std::make_shared<SessionPlayerData>(true), RenderBackend::Offscreen);
  ASSERT_TRUE(h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 600));
  EXPECT_TRUE(h.SaveScreenshot("main_menu.png"));
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// The same two starts with the save store: the first start marks the install, the second
// start in the same data folder is a returning player's.
TEST(SavedStartup, FirstStartIntoAMatchThenTheNextStartLandsOnTheMenu) {
  const auto dir = test::AppHarness::NewDataDir();
  {
    test::AppHarness first(dir);
    ASSERT_TRUE(first.StepUntilPlaying());
    EXPECT_EQ(LoadingScreen::PassCount(), 2);
    EXPECT_FALSE(PlayerDataManager::BeenInAppBefore());
    first.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
    EXPECT_FALSE(first.IsActive("Main Menu"));
  }
  {
    test::AppHarness again(dir);
    ASSERT_TRUE(again.StepUntil([&] { return LoadingScreen::PassCount() == 1 && !LoadingScreen::IsLoading() && !again.OverlayShown(); }, 600));
    EXPECT_TRUE(PlayerDataManager::BeenInAppBefore());
    EXPECT_TRUE(again.IsActive("Main Menu"));
    EXPECT_FALSE(again.Game().GetWorld().IsLoaded("Game"));
  }
  test::AppHarness::RemoveDataDir(dir);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// An arena pass waits for opponents until the player gives up; giving up runs a new pass to
// the main menu and keeps the arena mode selected for the next try.
TEST(ArenaWait, CancelReturnsToTheMainMenuWithTheArenaModeStillSelected) {
  // A backend that is down: the pass waits for opponents that do not come.
  test::AppHarness h(std::make_shared<SessionPlayerData>(true),
                     "http://127.0.0.1:" + std::to_string(test::AppHarness::UnusedLoopbackPort()));
  ASSERT_TRUE(h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 600));
  h.Data().SetSelectedGameMode(GameMode::Arena);
  TankGame::running = true;
  LoadingScreen::ReloadGame([] {});
  h.Step(120);
  EXPECT_TRUE(LoadingScreen::IsLoading()) << "no answer: still waiting";
  EXPECT_TRUE(h.IsActive("Waiting For Opponent Text"));
  EXPECT_FALSE(h.IsActive("Loading Text"));
  ASSERT_TRUE(h.IsActive("Cancel Button"));
  ASSERT_TRUE(h.ClickButton("Cancel Button"));
  ASSERT_TRUE(h.StepUntil([&] { return LoadingScreen::PassCount() == 3 && !LoadingScreen::IsLoading(); }, 600));
  EXPECT_EQ(h.Data().SelectedGameMode(), GameMode::Arena);
  EXPECT_FALSE(TankGame::running);
  EXPECT_FALSE(h.Game().GetWorld().IsLoaded("Game"));
  EXPECT_TRUE(h.IsActive("Main Menu"));
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// Records the shop openings the loading screen asks for.
struct ShopShell : FrontEnd {
  std::vector<int> opened;
  void OpenShop(int section) override { opened.push_back(section); }
};

TEST(OpenShopOnLoad, DuringAColdStartTheShopOpensWhenThePassEndsAfterItAtOnce) {
  test::AppHarness h(std::make_shared<SessionPlayerData>(true));
  auto shell = std::make_shared<ShopShell>();
  MatchShell::Set(shell);
  LoadingScreen::OpenShopOnLoad(0);  // before the menu has loaded
  EXPECT_TRUE(shell->opened.empty());
  ASSERT_TRUE(h.StepUntil([] { return LoadingScreen::PassCount() == 1 && !LoadingScreen::IsLoading(); }, 600));
  EXPECT_EQ(shell->opened, std::vector<int>{0});
  LoadingScreen::OpenShopOnLoad(2);  // the menu is up now
  EXPECT_EQ(shell->opened, (std::vector<int>{0, 2}));
  MatchShell::Set(nullptr);
}

}  // namespace
}  // namespace vt
