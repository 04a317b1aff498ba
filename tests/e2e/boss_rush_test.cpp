// BossRush through the real app: no regular enemies, the bosses come one after another in the
// configured order (round again after the last), each a little stronger. Each boss is finished
// through its health once it has arrived, so the run is about the order, not the fight.
#include <vector>

#include "scripted_thumbs.h"
#include "game/scenario/test_levers.h"
#include "engine/core/random.h"
#include "game/data/variables.h"
#include "game/results/game_end_menu.h"

namespace vt {
namespace {

TEST(BossRush, BossesArriveInTheConfiguredOrderAndRoundAgainEachStronger) {
  Random::Seed(13);
  test::AppHarness h(std::make_shared<SessionPlayerData>(true));
  ASSERT_TRUE(test::StartMatch(h, GameMode::BossRush));
  TankGame& g = *TankGame::instance;
  ASSERT_EQ(g.Mode(), GameMode::BossRush);
  EXPECT_EQ(g.State().nextBossKillCount, 0);
  const Variables& vars = Variables::instance();
  const std::vector<int>& order = vars.bossSpawnOrder;
  ASSERT_FALSE(order.empty());
  const size_t wanted = order.size() + 1;  // once round and the first again
  test::ScriptedThumbs thumbs(h);
  std::vector<int> arrived;
  std::vector<float> difficulty;
  bool counted = false;
  int framesSinceArrival = 0;
  const bool done = h.StepUntil(
      [&] {
        thumbs.Frame(true);
        if (!g.State().boss) counted = false;
        if (g.State().boss && g.State().boss->vehicleContainer && !counted) {
          counted = true;
          framesSinceArrival = 0;
          arrived.push_back(g.State().boss->typeIndex);
          difficulty.push_back(g.State().stageDifficultyMultiplier);
        }
        if (counted && g.State().boss && g.State().boss->vehicleContainer && ++framesSinceArrival == 30 && arrived.size() < wanted) {
          EXPECT_TRUE(TestLever::KillBoss(g));
        }
        return arrived.size() >= wanted;
      },
      60 * 20 * static_cast<int>(wanted));
  ASSERT_TRUE(done) << arrived.size() << " bosses arrived";
  for (size_t i = 0; i < wanted; ++i) {
    EXPECT_EQ(arrived[i], order[i % order.size()]) << "boss " << i;
    if (i > 0) {
      EXPECT_NEAR(difficulty[i] - difficulty[i - 1], vars.bossRushDifficultyIncrease, 1e-4f) << "boss " << i;
    }
  }
  EXPECT_EQ(g.State().enemiesSpawned, 0) << "no regular enemies in a boss rush";
  EXPECT_TRUE(g.State().bossRushStarted);
  // Every boss finished counts one stage of the rush.
  EXPECT_EQ(g.State().stagesCleared, static_cast<int>(wanted) - 1);
  EXPECT_FALSE(g.State().bossKilled);
  EXPECT_TRUE(TankGame::running);
  EXPECT_FALSE(GameEndMenu::instance && GameEndMenu::instance->GetNode()->ActiveInHierarchy());
}

}  // namespace
}  // namespace vt
