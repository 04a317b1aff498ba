// Bosses through the real app: a boss kill pays score, coins and experience by the kill rules
// of the mode.
#include "scripted_thumbs.h"
#include "engine/core/random.h"
#include "game/data/variables.h"
#include "game/save/player_data_manager.h"

namespace vt {
namespace {

/// What one boss kill paid, read around the frame it died.
struct Payout {
  int score = 0, coins = 0, xp = 0, stagesCleared = 0, reward = 0, bossesDefeated = 0;
};

/// Plays `mode` until its first boss stands on the field, then finishes it.
Payout KillFirstBoss(GameMode mode) {
  test::AppHarness h(std::make_shared<SessionPlayerData>(true));
  Payout paid;
  EXPECT_TRUE(test::StartMatch(h, mode));
  if (!TankGame::instance) return paid;
  TankGame& g = *TankGame::instance;
  test::ScriptedThumbs thumbs(h);
  if (mode != GameMode::BossRush) {
    EXPECT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return !g.State().enemies.empty(); }, 60 * 60));
    g.State().enemiesKilled = g.State().nextBossKillCount;
  }
  const bool arrived = h.StepUntil(
      [&] {
        thumbs.Frame(true);
        for (Enemy& e : g.State().enemies)
          if (e.vehicleContainer) e.vehicleContainer->CurrentHealth = 0;
        return g.BossOnField() && g.State().enemies.empty();
      },
      60 * 120);
  EXPECT_TRUE(arrived);
  if (!arrived) return paid;
  thumbs.Lift();
  h.Step(30);
  paid.reward = g.State().boss->settings->scoreReward;
  const int score = g.State().score, coins = g.State().coinsGotten, xp = PlayerDataManager::GetXP(), stages = g.State().stagesCleared;
  g.State().boss->vehicleContainer->CurrentHealth = 0;
  EXPECT_TRUE(h.StepUntil([&] { return !g.State().boss; }, 60 * 2));
  paid.score = g.State().score - score;
  paid.coins = g.State().coinsGotten - coins;
  paid.xp = PlayerDataManager::GetXP() - xp;
  paid.stagesCleared = g.State().stagesCleared - stages;
  paid.bossesDefeated = g.State().bossesDefeated;
  return paid;
}

TEST(BossFight, ABossKillPaysByTheKillRulesOfEachMode) {
  const Variables& vars = Variables::instance();
  struct Case {
    GameMode mode;
    // Expected for a first boss at stage 0 with score reward r.
    int scoreTimesR, coinsTimesR, xpTimesR, fixedCoins, stagesCleared;
  };
  const int classicPer = vars.levels[0].coinsPerScore;
  const Case cases[] = {
      // End-of-level bonus r × 1, then the kill at the new stage: r × 2 points, r coins.
      {GameMode::Adventure, 3, 1, 2, 0, 1},
      // Bonus r, then the kill: r points, coinsPerScore × r coins.
      {GameMode::Classic, 2, classicPer, 1, 0, 1},
      // The first rush stage: r points, the stage reward once.
      {GameMode::BossRush, 1, 0, 1, vars.bossRushStageReward, 1},
  };
  for (const Case& c : cases) {
    Random::Seed(5);
    const Payout p = KillFirstBoss(c.mode);
    SCOPED_TRACE(EnumName(c.mode));
    ASSERT_GT(p.reward, 0);
    EXPECT_EQ(p.score, c.scoreTimesR * p.reward);
    EXPECT_EQ(p.coins, c.coinsTimesR * p.reward + c.fixedCoins);
    EXPECT_EQ(p.xp, c.xpTimesR * p.reward);
    EXPECT_EQ(p.stagesCleared, c.stagesCleared);
    EXPECT_EQ(p.bossesDefeated, 1);
  }
}

}  // namespace
}  // namespace vt
