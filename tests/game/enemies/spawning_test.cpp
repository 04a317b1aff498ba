/*
 * Tests how the enemy director fills the road: kill counts for the boss, spawn regions, group
 * sizes, difficulty growth, coin rows and the choice of boss. Tests call the director directly or
 * through UpdateEnemies, then read the shared match state it changes. Spawning is a routine that
 * puts down its first enemy at once and the others on later frames, so larger groups need frames
 * to run before they are counted. A boss works in two steps, with the record made first and the
 * vehicle added after a delay.
 */
#include "tests/game/enemies/enemy_fixture.h"

namespace vt::test {
namespace {

TEST(BossKillCount, PerModeAndStage) {
  struct Case {
    GameMode mode;
    int stage, kills;
  };
  // The Adventure values follow 5 + 2 * stage, so stage 10 gives 25, and they stop at 35 from
  // stage 15 on. The Classic values fit 5 * (stage + 1) squared + 5, which gives 10, 25 and 50.
  const Case cases[] = {{GameMode::Adventure, -1, 0}, {GameMode::Adventure, 0, 5},  {GameMode::Adventure, 10, 25},
                        {GameMode::Adventure, 15, 35}, {GameMode::Adventure, 40, 35}, {GameMode::Classic, 0, 10},
                        {GameMode::Classic, 1, 25},    {GameMode::Classic, 2, 50},    {GameMode::BossRush, 3, 11}};
  for (const Case& c : cases)
    EXPECT_EQ(EnemyDirector::GetBossKillCount(c.mode, c.stage), c.kills) << EnumName(c.mode) << " stage " << c.stage;
}

TEST_F(EnemyTest, BossRushNeedsNoKillsForItsBoss) {
  match.mode = GameMode::BossRush;
  match.state.stagesCleared = 4;
  director->SetNextBossKillCount();
  // The table above gives Boss Rush a count of its own, yet the setter stores 0, so the boss is
  // due without kills.
  EXPECT_EQ(match.state.nextBossKillCount, 0);
  match.mode = GameMode::Classic;
  director->SetNextBossKillCount();
  // Four cleared stages give 5 * 5 * 5 + 5 = 130.
  EXPECT_EQ(match.state.nextBossKillCount, 5 * 25 + 5);
}

TEST_F(EnemyTest, RegionReachedAfterTwelveSpawnsIsTheOneFromTen) {
  // Each region holds one enemy type, so the type that appears tells which region was used. With
  // 12 spawned, the start at 10 is reached and the one at 30 is not.
  vars->levels[0].spawnRegions = {SpawnRegion{0, {{0, 1}}}, SpawnRegion{10, {{1, 1}}}, SpawnRegion{30, {{3, 1}}}};
  match.state.enemiesSpawned = 12;
  match.state.nextBossKillCount = 100;
  director->StartRoutine(director->SpawnEnemies(1, 30));
  // No frame has run yet: a group of one is complete as soon as the routine starts.
  ASSERT_EQ(match.state.enemies.size(), 1u);
  EXPECT_EQ(match.state.enemies[0].typeIndex, 1);
  EXPECT_EQ(match.state.enemyCountByType[1], 1);
  EXPECT_EQ(match.state.enemiesSpawned, 13);
}

TEST_F(EnemyTest, GroupSizeIsCappedByTheKillsStillNeeded) {
  // Every extra-tank roll succeeds: a group of five unless the boss needs fewer.
  vars->levels[0].maxGroupSize = 4;
  vars->levels[0].extraTankProbabilityCurve = Curve::Constant(1);
  struct Case {
    int needed, killed, alive, group;
  };
  // The group is the smaller of 1 + 4 tanks and needed - killed - alive. The first case has 10 to
  // go and is held at 5, the second leaves 5 - 2 - 2 = 1, and the last two leave nothing.
  const Case cases[] = {{10, 0, 0, 5}, {5, 2, 2, 1}, {5, 3, 2, 0}, {5, 5, 0, 0}};
  for (const Case& c : cases) {
    for (auto& e : match.state.enemies) Destroy(e.vehicleContainer->GetNode());
    match.state.enemies.clear();
    for (int i = 0; i < c.alive; ++i) match.state.enemies.push_back(Enemy{&vars->enemies[0], Probe({500, 0, 0}, match.root), false, 0, 0});
    match.state.nextBossKillCount = c.needed;
    match.state.enemiesKilled = c.killed;
    // Set back for each case, because the check moves it on to 30.
    match.state.nextSpawnPosition = 10;
    director->SpawnCheck(0);
    // Enough frames for the largest group, which adds one enemy per frame after the first.
    RunFrames(8);
    EXPECT_EQ(static_cast<int>(match.state.enemies.size()) - c.alive, c.group) << "needed " << c.needed << " killed " << c.killed;
    // The spawn point moves on whether or not anything came.
    EXPECT_FLOAT_EQ(match.state.nextSpawnPosition, 30);
  }
}

TEST_F(EnemyTest, GroupEnemiesStandApartAndGetTheStageDifficulty) {
  vars->levels[0].maxGroupSize = 2;
  vars->levels[0].extraTankProbabilityCurve = Curve::Constant(1);
  match.state.nextBossKillCount = 10;
  match.state.stageDifficultyMultiplier = 1.5f;
  match.state.nextSpawnPosition = 10;
  director->SpawnCheck(0);
  EXPECT_EQ(match.state.enemies.size(), 1u);  // the first at once, one more per frame
  RunFrames(3);
  ASSERT_EQ(match.state.enemies.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    Vehicle* v = match.state.enemies[i].vehicleContainer.Get();
    // Neighbours stand 4 units apart, at 30, 34 and 38.
    EXPECT_FLOAT_EQ(v->GetNode()->Position().x, 30 + 4 * static_cast<float>(i));
    EXPECT_FLOAT_EQ(v->GetNode()->Position().y, 2);
    // The base health of 50 times the stage multiplier of 1.5.
    EXPECT_FLOAT_EQ(v->GetStats().health, 75);
    EXPECT_FLOAT_EQ(v->GetStats().damage, 15);
    EXPECT_FLOAT_EQ(v->GetStats().maxSpeed, 300);
  }
}

TEST_F(EnemyTest, ClassicEnemiesGrowStrongerWithEverySpawn) {
  match.mode = GameMode::Classic;
  vars->classicPerKillDifficultyAddition = 0.05f;
  match.state.nextBossKillCount = 10;
  director->StartRoutine(director->SpawnEnemies(3, 30));
  RunFrames(3);
  // Three spawns add 0.05 each: 1 becomes 1.05, 1.10 and then 1.15.
  EXPECT_FLOAT_EQ(match.state.stageDifficultyMultiplier, 1.15f);
  // The raise comes after a spawn, so the second enemy gets 1.05 and not 1.10.
  EXPECT_FLOAT_EQ(match.state.enemies[1].vehicleContainer->GetStats().health, 50 * 1.05f);
}

TEST_F(EnemyTest, BossRushSpawnsCoinRowsButNoEnemies) {
  match.mode = GameMode::BossRush;
  director->SetNextBossKillCount();
  vars->coinsInsteadOfEnemiesChance = 0.5f;
  match.state.nextSpawnPosition = 30;
  // The boss is on, so the spawn check runs while the player drives on.
  match.state.boss = Enemy{&vars->enemies[2], Probe({2000, 0, 0}, match.root), false, 0, 2};
  // Moves in steps of 5 up to 1995, which keeps the player short of the boss at 2000.
  for (int x = 0; x < 2000; x += 5) {
    MovePlayerTo(static_cast<float>(x));
    director->UpdateEnemies();
    RunFrames(1);
  }
  EXPECT_TRUE(match.state.enemies.empty());
  EXPECT_EQ(match.state.enemiesSpawned, 0);
  EXPECT_GT(match.coinsSpawned, 0);
  // Rows come whole, so the total divides evenly by the row size.
  EXPECT_EQ(match.coinsSpawned % vars->coinGroupSize, 0);
}

TEST_F(EnemyTest, NeverTwoCoinRowsInARow) {
  // Coins would win every roll, so the flag from the last row is what forces an enemy on the
  // second check.
  vars->coinsInsteadOfEnemiesChance = 1;
  match.state.nextBossKillCount = 100;
  match.state.nextSpawnPosition = 10;
  director->SpawnCheck(0);
  EXPECT_EQ(match.coinsSpawned, 5);
  EXPECT_TRUE(match.state.justSpawnedCoins);
  director->SpawnCheck(match.state.nextSpawnPosition);
  EXPECT_EQ(match.coinsSpawned, 5);
  EXPECT_EQ(match.state.enemies.size(), 1u);
  EXPECT_FALSE(match.state.justSpawnedCoins);  // cleared by the enemy
}

TEST_F(EnemyTest, KilledEnemiesCountTowardsTheBossWhichComesOnceTheRoadIsClear) {
  match.state.nextBossKillCount = 2;
  match.state.enemies.push_back(Enemy{&vars->enemies[0], Probe({40, 0, 0}, match.root), false, 0, 0});
  match.state.enemies.push_back(Enemy{&vars->enemies[0], Probe({44, 0, 0}, match.root), false, 0, 0});
  match.state.enemyCountByType[0] = 2;
  // Far enough away that no new enemy joins the two placed here and changes the counts.
  match.state.nextSpawnPosition = 1000;
  match.state.enemies[0].vehicleContainer->CurrentHealth = 0;
  director->UpdateEnemies();
  EXPECT_EQ(match.state.enemiesKilled, 1);
  EXPECT_EQ(match.state.enemyCountByType[0], 1);
  EXPECT_EQ(match.state.enemies.size(), 1u);
  EXPECT_FALSE(match.state.boss);
  // Health below zero has to count as a kill just like exactly zero.
  match.state.enemies[0].vehicleContainer->CurrentHealth = -5;
  director->UpdateEnemies();
  EXPECT_EQ(match.state.enemiesKilled, 2);
  EXPECT_TRUE(match.state.boss);  // the record comes at once: the boss arrives only once
  director->UpdateEnemies();
  // The second update finds the record already there, and the boss intro has still not played.
  EXPECT_EQ(match.bossIntros, 0);
  Run(1.6f);
  ASSERT_TRUE(match.state.boss && match.state.boss->vehicleContainer);
  EXPECT_EQ(match.bossIntros, 1);
  EXPECT_TRUE(match.state.boss->typeIndex == 2 || match.state.boss->typeIndex == 3);
  EXPECT_EQ(match.state.lastBoss, match.state.boss->typeIndex);
  // The type is counted once, although updates ran both before and after the boss arrived.
  EXPECT_EQ(match.state.enemyCountByType[static_cast<size_t>(match.state.boss->typeIndex)], 1);
  EXPECT_FLOAT_EQ(match.state.boss->vehicleContainer->GetNode()->Position().x, 30);
  EXPECT_EQ(match.destroyed, 2);
}

TEST_F(EnemyTest, BossRushBringsTheBossesInOrderAndHarder) {
  match.mode = GameMode::BossRush;
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) order.push_back(director->NextBossType());
  EXPECT_EQ(order, (std::vector<int>{3, 2, 3, 2, 3}));
  EXPECT_TRUE(match.state.bossRushStarted);
  // The multiplier is built up in floating point over the five draws, so it is compared with a
  // tolerance.
  EXPECT_NEAR(match.state.stageDifficultyMultiplier, 2.0f, 1e-5);
}

TEST_F(EnemyTest, BossDrawsAvoidTheLastBossWithinAsManyDrawsAsBosses) {
  // Two bosses: two draws at most, so the last boss comes again only when both land on it.
  int repeats = 0;
  for (int i = 0; i < 400; ++i) {
    // Set again before each trial so that all 400 start from the same last boss.
    match.state.lastBoss = 2;
    repeats += director->NextBossType() == 2;
  }
  // Both draws land on boss 2 with a chance of 1/2 * 1/2 = 0.25. The margin of 0.07 is a little
  // over three standard deviations for 400 trials.
  EXPECT_NEAR(repeats / 400.0, 0.25, 0.07);
  // One boss: it repeats.
  vars->levels[0].bosses = {3};
  // With a single boss there is no other to switch to, so the draws must give up and return it.
  match.state.lastBoss = 3;
  EXPECT_EQ(director->NextBossType(), 3);
}

}  // namespace
}  // namespace vt::test
