// The last Adventure level, through the real app with its save files: beating its boss
// wraps the selection back to the first level one stage higher. Regular enemies and the boss
// are finished through the match's public state, so the case does not depend on aim.
#include "scripted_thumbs.h"
#include "game/scenario/test_levers.h"
#include "engine/core/random.h"
#include "game/data/variables.h"
#include "game/results/game_end_menu.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"

namespace vt {
namespace {

TEST(LastLevel, BeatingItsBossWrapsToTheFirstLevelAtTheNextStage) {
  Random::Seed(3);
  const auto dir = test::AppHarness::NewDataDir();
  const int last = static_cast<int>(Variables::instance().levels.size()) - 1;
  {
    // A first start, then the player's selection moved to the last level and saved.
    test::AppHarness first(dir);
    ASSERT_TRUE(first.StepUntilPlaying());
    PlayerDataManager::SetSelectedLevel(last, GameMode::Adventure);
    EXPECT_EQ(PlayerDataManager::GetCurrentStage(), 0);
    TankPrefs::Save();
  }
  {
    test::AppHarness h(dir);
    ASSERT_EQ(PlayerDataManager::GetSelectedLevel(GameMode::Adventure), last);
    // A returning player lands on the menu; one that never finished a match goes straight in.
    ASSERT_TRUE(h.StepUntil(
        [&] {
          return (TankGame::instance && TankGame::instance->PlayBegun()) ||
                 (h.IsActive("Main Menu") && !LoadingScreen::IsLoading());
        },
        60 * 20));
    if (!(TankGame::instance && TankGame::instance->PlayBegun())) {
      ASSERT_TRUE(test::StartMatch(h, GameMode::Adventure));
    }
    ASSERT_TRUE(h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300));
    TankGame& g = *TankGame::instance;
    EXPECT_EQ(g.Mode(), GameMode::Adventure);
    test::ScriptedThumbs thumbs(h);
    auto keepPlaying = [&] {
      thumbs.Frame(true);
    };
    // The stage's kills are counted as made; the enemies on the road are finished off.
    ASSERT_TRUE(h.StepUntil([&] { keepPlaying(); return !g.State().enemies.empty(); }, 60 * 60))
        << "running " << TankGame::running << " begun " << g.PlayBegun() << " level "
        << PlayerDataManager::GetSelectedLevel(GameMode::Adventure) << " x "
        << (g.playerTankContainer ? g.playerTankContainer->GetNode()->Position().x : -1.f);
    TestLever::BringBoss(g);
    ASSERT_TRUE(h.StepUntil(
        [&] {
          keepPlaying();
          TestLever::KillEnemies(g);
          return g.State().boss && g.State().boss->vehicleContainer;
        },
        60 * 120));
    h.Step(30);
    EXPECT_TRUE(TestLever::KillBoss(g));
    ASSERT_TRUE(h.StepUntil(
        [&] {
          keepPlaying();
          return GameEndMenu::instance && GameEndMenu::instance->GetNode()->ActiveInHierarchy();
        },
        60 * 20));
    EXPECT_TRUE(GameEndMenu::instance->gameOverBossDefeatedContainer->ActiveSelf());
    EXPECT_EQ(PlayerDataManager::GetSelectedLevel(GameMode::Adventure), 0);
    EXPECT_EQ(PlayerDataManager::GetCurrentStage(), 1);
  }
  test::AppHarness::RemoveDataDir(dir);
}

}  // namespace
}  // namespace vt
