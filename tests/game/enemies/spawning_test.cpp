#include "tests/game/enemies/enemy_fixture.h"

namespace vt::test {
namespace {

TEST(BossKillCount, PerModeAndStage) {
  struct Case {
    GameMode mode;
    int stage, kills;
  };
  const Case cases[] = {{GameMode::Adventure, -1, 0}, {GameMode::Adventure, 0, 5},  {GameMode::Adventure, 10, 25},
                        {GameMode::Adventure, 15, 35}, {GameMode::Adventure, 40, 35}, {GameMode::Classic, 0, 10},
                        {GameMode::Classic, 1, 25},    {GameMode::Classic, 2, 50},    {GameMode::BossRush, 3, 11}};
  for (const Case& c : cases)
    EXPECT_EQ(EnemyDirector::GetBossKillCount(c.mode, c.stage), c.kills) << EnumName(c.mode) << " stage " << c.stage;
}

TEST_F(EnemyTest, BossRushNeedsNoKillsForItsBoss) {
  match.mode = GameMode::BossRush;
  match.stages = 4;
  director->SetNextBossKillCount();
  EXPECT_EQ(match.nextBoss, 0);
  match.mode = GameMode::Classic;
  director->SetNextBossKillCount();
  EXPECT_EQ(match.nextBoss, 5 * 25 + 5);
}

TEST_F(EnemyTest, RegionReachedAfterTwelveSpawnsIsTheOneFromTen) {
  vars->levels[0].spawnRegions = {SpawnRegion{0, {{0, 1}}}, SpawnRegion{10, {{1, 1}}}, SpawnRegion{30, {{3, 1}}}};
  match.spawned = 12;
  match.nextBoss = 100;
  director->StartRoutine(director->SpawnEnemies(1, 30));
  ASSERT_EQ(match.enemies.size(), 1u);
  EXPECT_EQ(match.enemies[0].typeIndex, 1);
  EXPECT_EQ(match.counts[1], 1);
  EXPECT_EQ(match.spawned, 13);
}

TEST_F(EnemyTest, GroupSizeIsCappedByTheKillsStillNeeded) {
  // Every extra-tank roll succeeds: a group of five unless the boss needs fewer.
  vars->levels[0].maxGroupSize = 4;
  vars->levels[0].extraTankProbabilityCurve = Curve::Constant(1);
  struct Case {
    int needed, killed, alive, group;
  };
  const Case cases[] = {{10, 0, 0, 5}, {5, 2, 2, 1}, {5, 3, 2, 0}, {5, 5, 0, 0}};
  for (const Case& c : cases) {
    for (auto& e : match.enemies) Destroy(e.vehicleContainer->GetNode());
    match.enemies.clear();
    for (int i = 0; i < c.alive; ++i) match.enemies.push_back(Enemy{&vars->enemies[0], Probe({500, 0, 0}, match.root), false, 0, 0});
    match.nextBoss = c.needed;
    match.killed = c.killed;
    match.nextSpawn = 10;
    director->SpawnCheck(0);
    RunFrames(8);
    EXPECT_EQ(static_cast<int>(match.enemies.size()) - c.alive, c.group) << "needed " << c.needed << " killed " << c.killed;
    // The spawn point moves on whether or not anything came.
    EXPECT_FLOAT_EQ(match.nextSpawn, 30);
  }
}

TEST_F(EnemyTest, GroupEnemiesStandApartAndGetTheStageDifficulty) {
  vars->levels[0].maxGroupSize = 2;
  vars->levels[0].extraTankProbabilityCurve = Curve::Constant(1);
  match.nextBoss = 10;
  match.difficulty = 1.5f;
  match.nextSpawn = 10;
  director->SpawnCheck(0);
  EXPECT_EQ(match.enemies.size(), 1u);  // the first at once, one more per frame
  RunFrames(3);
  ASSERT_EQ(match.enemies.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    Vehicle* v = match.enemies[i].vehicleContainer.Get();
    EXPECT_FLOAT_EQ(v->GetNode()->Position().x, 30 + 4 * static_cast<float>(i));
    EXPECT_FLOAT_EQ(v->GetNode()->Position().y, 2);
    EXPECT_FLOAT_EQ(v->GetStats().health, 75);
    EXPECT_FLOAT_EQ(v->GetStats().damage, 15);
    EXPECT_FLOAT_EQ(v->GetStats().maxSpeed, 300);
  }
}

TEST_F(EnemyTest, ClassicEnemiesGrowStrongerWithEverySpawn) {
  match.mode = GameMode::Classic;
  vars->classicPerKillDifficultyAddition = 0.05f;
  match.nextBoss = 10;
  director->StartRoutine(director->SpawnEnemies(3, 30));
  RunFrames(3);
  EXPECT_FLOAT_EQ(match.difficulty, 1.15f);
  EXPECT_FLOAT_EQ(match.enemies[1].vehicleContainer->GetStats().health, 50 * 1.05f);
}

TEST_F(EnemyTest, BossRushSpawnsCoinRowsButNoEnemies) {
  match.mode = GameMode::BossRush;
  director->SetNextBossKillCount();
  vars->coinsInsteadOfEnemiesChance = 0.5f;
  match.nextSpawn = 30;
  // The boss is on, so the spawn check runs while the player drives on.
  match.boss = Enemy{&vars->enemies[2], Probe({2000, 0, 0}, match.root), false, 0, 2};
  for (int x = 0; x < 2000; x += 5) {
    MovePlayerTo(static_cast<float>(x));
    director->UpdateEnemies();
    RunFrames(1);
  }
  EXPECT_TRUE(match.enemies.empty());
  EXPECT_EQ(match.spawned, 0);
  EXPECT_GT(match.coinsSpawned, 0);
  EXPECT_EQ(match.coinsSpawned % vars->coinGroupSize, 0);
}

TEST_F(EnemyTest, NeverTwoCoinRowsInARow) {
  vars->coinsInsteadOfEnemiesChance = 1;
  match.nextBoss = 100;
  match.nextSpawn = 10;
  director->SpawnCheck(0);
  EXPECT_EQ(match.coinsSpawned, 5);
  EXPECT_TRUE(match.justCoins);
  director->SpawnCheck(match.nextSpawn);
  EXPECT_EQ(match.coinsSpawned, 5);
  EXPECT_EQ(match.enemies.size(), 1u);
  EXPECT_FALSE(match.justCoins);  // cleared by the enemy
}

TEST_F(EnemyTest, KilledEnemiesCountTowardsTheBossWhichComesOnceTheRoadIsClear) {
  match.nextBoss = 2;
  match.enemies.push_back(Enemy{&vars->enemies[0], Probe({40, 0, 0}, match.root), false, 0, 0});
  match.enemies.push_back(Enemy{&vars->enemies[0], Probe({44, 0, 0}, match.root), false, 0, 0});
  match.counts[0] = 2;
  match.nextSpawn = 1000;
  match.enemies[0].vehicleContainer->CurrentHealth = 0;
  director->UpdateEnemies();
  EXPECT_EQ(match.killed, 1);
  EXPECT_EQ(match.counts[0], 1);
  EXPECT_EQ(match.enemies.size(), 1u);
  EXPECT_FALSE(match.boss);
  match.enemies[0].vehicleContainer->CurrentHealth = -5;
  director->UpdateEnemies();
  EXPECT_EQ(match.killed, 2);
  EXPECT_TRUE(match.boss);  // the record comes at once: the boss arrives only once
  director->UpdateEnemies();
  EXPECT_EQ(match.bossIntros, 0);
  Run(1.6f);
  ASSERT_TRUE(match.boss && match.boss->vehicleContainer);
  EXPECT_EQ(match.bossIntros, 1);
  EXPECT_TRUE(match.boss->typeIndex == 2 || match.boss->typeIndex == 3);
  EXPECT_EQ(match.lastBoss, match.boss->typeIndex);
  EXPECT_EQ(match.counts[static_cast<size_t>(match.boss->typeIndex)], 1);
  EXPECT_FLOAT_EQ(match.boss->vehicleContainer->GetNode()->Position().x, 30);
  EXPECT_EQ(match.destroyed, 2);
}

TEST_F(EnemyTest, BossRushBringsTheBossesInOrderAndHarder) {
  match.mode = GameMode::BossRush;
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) order.push_back(director->NextBossType());
  EXPECT_EQ(order, (std::vector<int>{3, 2, 3, 2, 3}));
  EXPECT_TRUE(match.rushStarted);
  EXPECT_NEAR(match.difficulty, 2.0f, 1e-5);
}

TEST_F(EnemyTest, BossDrawsAvoidTheLastBossWithinAsManyDrawsAsBosses) {
  // Two bosses: two draws at most, so the last boss comes again only when both land on it.
  int repeats = 0;
  for (int i = 0; i < 400; ++i) {
    match.lastBoss = 2;
    repeats += director->NextBossType() == 2;
  }
  EXPECT_NEAR(repeats / 400.0, 0.25, 0.07);
  // One boss: it repeats.
  vars->levels[0].bosses = {3};
  match.lastBoss = 3;
  EXPECT_EQ(director->NextBossType(), 3);
}

}  // namespace
}  // namespace vt::test
