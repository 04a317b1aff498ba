// Bosses through the real app: every boss fires at and hurts the player's tank parked to its left, and a
// boss kill pays score, coins and experience by the kill rules of the mode. In the fight the
// player's health is topped up after each hit is counted, so it never ends on its own.
#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scripted_thumbs.h"
#include "game/scenario/test_levers.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/combat/bullet_system.h"
#include "game/data/variables.h"
#include "game/save/player_data_manager.h"

namespace vt {
namespace {

/// Health the player's tank lost this frame; the tank is filled up again afterwards.
float TakeHealthLoss(TankGame& g) { return TestLever::FillPlayerHealth(g); }

struct BossShots {
  int towardsPlayer = 0, away = 0, onPlayerLayer = 0;
  std::set<std::pair<const Bullet*, uint32_t>> seen;
};

/// Looks at the flying shells the boss fired: which way they go and on which layer.
void CountBossShells(TankGame& g, Vehicle& boss, BossShots& shots) {
  if (!g.Bullets()) return;
  const int enemyBullet = LayerMask::NameToLayer("EnemyBullet");
  for (Bullet* b : g.Bullets()->bullets) {
    if (b->owner.Get() != boss.GetNode() || !b->transform) continue;
    auto* body = b->transform->GetComponent<Rigidbody2D>();
    if (!body || !shots.seen.insert({b, b->generation}).second) continue;  // once, as it leaves the barrel
    if (body->Velocity().x < 0) ++shots.towardsPlayer;
    else ++shots.away;
    if (b->transform->Layer() != enemyBullet) ++shots.onPlayerLayer;
  }
}

TEST(BossFight, EveryBossFiresAtThePlayerParkedToItsLeft) {
  Random::Seed(21);
  test::AppHarness h(std::make_shared<SessionPlayerData>(true));
  ASSERT_TRUE(test::StartMatch(h, GameMode::BossRush));
  TankGame& g = *TankGame::instance;
  const Variables& vars = Variables::instance();
  const std::vector<int>& order = vars.bossSpawnOrder;
  for (size_t i = 0; i < order.size(); ++i) {
    ASSERT_TRUE(h.StepUntil([&] { TakeHealthLoss(g); return g.BossOnField(); }, 60 * 20)) << "boss " << i;
    Vehicle& boss = *g.State().boss->vehicleContainer;
    const std::string name = g.State().boss->settings->name;
    EXPECT_EQ(g.State().boss->typeIndex, order[i]);
    float lost = 0;
    BossShots shots;
    float gapAtStart = boss.GetNode()->Position().x - g.playerTankContainer->GetNode()->Position().x;
    const BulletType weapon = g.State().boss->settings->bullet.type;
    // Machine-gun rays and lightning leave no shell to look at.
    const bool shells = weapon != BulletType::Small && weapon != BulletType::Lightning;
    const double start = Time::time;
    double firstHurt = -1;
    // Forty seconds at most, parked: no pad is pressed.
    h.StepUntil(
        [&] {
          const float l = TakeHealthLoss(g);
          if (l > 0 && firstHurt < 0) firstHurt = Time::time - start;
          lost += l;
          CountBossShells(g, boss, shots);
          return lost > 0 && (!shells || shots.towardsPlayer > 0);
        },
        60 * 40);
    std::cout << name << ": first hurt the parked player after " << firstHurt << " s\n";
    EXPECT_GT(gapAtStart, 20.f) << name;
    EXPECT_GT(lost, 0.f) << name << " never hurt the player";
    // Those that shoot from where they stand hurt within 15 s; the flame and the lightning
    // reach a few units only, so those bosses drive in first.
    if (weapon != BulletType::Flame && weapon != BulletType::Lightning) {
      EXPECT_LE(firstHurt, 15.0) << name;
    }
    EXPECT_EQ(shots.away, 0) << name << " fired away from the player";
    EXPECT_EQ(shots.onPlayerLayer, 0) << name << " fired shells on the player's layer";
    ASSERT_TRUE(TestLever::KillBoss(g)) << name;
    ASSERT_TRUE(h.StepUntil([&] { TakeHealthLoss(g); return !g.State().boss; }, 60 * 5)) << name;
  }
}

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
    TestLever::BringBoss(g);
  }
  const bool arrived = h.StepUntil(
      [&] {
        thumbs.Frame(true);
        TestLever::KillEnemies(g);
        return g.BossOnField() && g.State().enemies.empty();
      },
      60 * 120);
  EXPECT_TRUE(arrived);
  if (!arrived) return paid;
  thumbs.Lift();
  h.Step(30);
  paid.reward = g.State().boss->settings->scoreReward;
  const int score = g.State().score, coins = g.State().coinsGotten, xp = PlayerDataManager::GetXP(), stages = g.State().stagesCleared;
  EXPECT_TRUE(TestLever::KillBoss(g));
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
