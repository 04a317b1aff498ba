// Classic through the real app: a boss ends the stage, play goes on, and the next boss waits
// for the next stage's kill count. The kill counter is moved forward through the match's
// public state so the case is reached in a few kills instead of a few dozen.
#include "scripted_thumbs.h"
#include "game/scenario/test_levers.h"
#include "engine/core/random.h"
#include "game/results/game_end_menu.h"

namespace vt {
namespace {

TEST(ClassicStage, AfterTheFirstBossTheNextOneNeedsTwentyFiveKills) {
  Random::Seed(11);
  test::AppHarness h(std::make_shared<SessionPlayerData>(true));
  ASSERT_TRUE(test::StartMatch(h, GameMode::Classic));
  TankGame& g = *TankGame::instance;
  ASSERT_EQ(g.Mode(), GameMode::Classic);
  EXPECT_EQ(g.State().nextBossKillCount, 10);
  test::ScriptedThumbs thumbs(h);

  // Stage 0: one kill short of the boss.
  ASSERT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return !g.State().enemies.empty(); }, 60 * 60));
  TestLever::SkipToBoss(g);  // one kill short of the boss
  ASSERT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return g.State().boss && g.State().boss->vehicleContainer; }, 60 * 120))
      << "kills " << g.State().enemiesKilled;
  EXPECT_GE(g.State().enemiesKilled, 10);
  h.Step(30);
  EXPECT_TRUE(TestLever::KillBoss(g));

  // The stage is cleared and play goes on from zero kills towards the stage-1 count.
  ASSERT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return g.State().stagesCleared == 1 && TankGame::running; }, 60 * 10));
  EXPECT_EQ(g.State().enemiesKilled, 0);
  EXPECT_EQ(g.State().nextBossKillCount, 25);
  EXPECT_FALSE(g.State().boss);
  EXPECT_FALSE(GameEndMenu::instance && GameEndMenu::instance->GetNode()->ActiveInHierarchy());
  ASSERT_TRUE(g.playerTankContainer);

  // Past the old count of 10 with the road empty: no boss yet.
  int bossAtKills = -1;
  auto frame = [&] {
    thumbs.Frame(true);
    if (g.State().boss && bossAtKills < 0) bossAtKills = g.State().enemiesKilled;
  };
  ASSERT_TRUE(h.StepUntil([&] { frame(); return !g.State().enemies.empty(); }, 60 * 60));
  TestLever::SetKills(g, 9);  // the old count of 10 comes with the next kill
  ASSERT_TRUE(h.StepUntil([&] { frame(); return g.State().enemiesKilled >= 10 && g.State().enemies.empty(); }, 60 * 120))
      << "kills " << g.State().enemiesKilled;
  h.StepUntil([&] { frame(); return false; }, 120);
  EXPECT_EQ(bossAtKills, -1) << "a boss came at " << bossAtKills << " kills";

  // One kill short of 25: the boss comes with the 25th.
  ASSERT_TRUE(h.StepUntil([&] { frame(); return !g.State().enemies.empty(); }, 60 * 60));
  TestLever::SkipToBoss(g);  // one kill short of the second boss
  ASSERT_TRUE(h.StepUntil([&] { frame(); return g.State().boss.has_value(); }, 60 * 120)) << "kills " << g.State().enemiesKilled;
  EXPECT_GE(bossAtKills, 25);
  EXPECT_TRUE(g.State().enemies.empty());
}

}  // namespace
}  // namespace vt
