// The match's set-up routine and level changes, in the real "Game" scene.
#include "app_harness.h"
#include "game/match/theme.h"

namespace vt {
namespace {

TEST(MatchSetup, WithRunningFalseTheLevelIsBuiltAndNothingSpawnsUntilItIsSet) {
  auto data = std::make_shared<SessionPlayerData>(true);
  // Levels count from zero while scene names count from one, so index 1 has to bring up "Level 2"
  // below.
  data->SetSelectedLevel(1);
  test::AppHarness h(data);
  ASSERT_TRUE(h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 600));
  // Cleared before the scene loads; otherwise the 30 frames that follow could already put the
  // player's tank down and begin play.
  TankGame::running = false;
  h.Game().GetWorld().LoadSceneAdditive("Game");
  h.Step(30);
  ASSERT_NE(TankGame::instance, nullptr);
  EXPECT_TRUE(h.Game().GetWorld().IsLoaded("Level 2"));
  EXPECT_NE(TankGame::instance->theme, nullptr);
  EXPECT_EQ(TankGame::SelectedLevel, 1);
  EXPECT_FALSE(TankGame::instance->playerTankContainer);
  EXPECT_FALSE(TankGame::instance->PlayBegun());
  TankGame::running = true;
  EXPECT_TRUE(h.StepUntilPlaying(120));
}

TEST(MatchSetup, SetLevelWithTheSelectedLevelRunsTheCallbackAtOnceAndLoadsNothing) {
  test::AppHarness h(std::make_shared<SessionPlayerData>(false));
  ASSERT_TRUE(h.StepUntilPlaying());
  TankGame& game = *TankGame::instance;
  int calls = 0;
  game.SetLevel(TankGame::SelectedLevel, false, [&] { ++calls; });
  // No frame is stepped between the call and this check, so the callback must have run inside
  // SetLevel itself.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(game.levelLoading);
  // Another level: the scene is swapped and the match objects go.
  game.SetLevel(2, false, [&] { ++calls; });
  EXPECT_TRUE(game.levelLoading);
  ASSERT_TRUE(h.StepUntil([&] { return !game.levelLoading; }, 120));
  // The counter carries on from the first call: 1 + 1 = 2, so the level change ran its callback
  // exactly once.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(h.Game().GetWorld().IsLoaded("Level 3"));
  EXPECT_FALSE(h.Game().GetWorld().IsLoaded("Level 1"));
  EXPECT_FALSE(game.playerTankContainer) << "a level change clears the player's tank";
  // Fatal on null, because the next line reads the theme's layers to expect one background for
  // each.
  ASSERT_NE(game.theme, nullptr);
  EXPECT_EQ(game.backgrounds.size(), game.theme->layers.size());
}

}  // namespace
}  // namespace vt
