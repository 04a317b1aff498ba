/*
 * Checks what happens when a match ends, by player death or by boss kill, in the three game modes.
 * A test first shapes the match state, often through PutBoss, then starts the EndLevel routine
 * with StartEnd and runs frames so the routine can act. The outcome is read back from the fake
 * match (running, results, respawns), from its state and from the saved preferences. State has to
 * be in place before StartEnd, because the routine may act on it at once.
 */
#include "game/save/player_data_manager.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace vt::test {
namespace {

class LevelEndTest : public EnemyTest {
 protected:
  void StartEnd() { levelEnd->StartRoutine(levelEnd->EndLevel()); }
  // Fills the boss record by hand and bypasses the spawn schedule. A health of 0 gives a boss that
  // is already dead when the end routine looks at it.
  void PutBoss(int type, float health) {
    ProbeVehicle* v = Probe({30, 0, 0}, match.root);
    v->CurrentHealth = health;
    match.state.boss = Enemy{&vars->enemies[static_cast<size_t>(type)], v, false, 0, type};
    // The count starts at 1 so that a test can see the end of the level bring it back to 0.
    match.state.enemyCountByType[static_cast<size_t>(type)] = 1;
  }
};

TEST_F(LevelEndTest, DyingWithoutReviveShowsScoreAndCoins) {
  match.state.score = 120;
  match.state.coinsGotten = 33;
  TankPrefs::SetInt("xp", 500);
  match.player->CurrentHealth = 0;
  StartEnd();
  RunFrames(2);
  EXPECT_FALSE(match.running);
  EXPECT_EQ(match.gameEnds, 1);
  ASSERT_TRUE(match.results);
  EXPECT_FALSE(match.results->bossDefeated);
  EXPECT_EQ(match.results->score, 120);
  EXPECT_EQ(match.results->coins, 33);
  // The saved 500 minus this match's score: 500 - 120 = 380.
  EXPECT_EQ(match.results->oldXp, 380);
  EXPECT_EQ(match.results->highscore, 0);
  EXPECT_EQ(PlayerDataManager::GetLeaderboardScore(LeaderboardID::Adventure), 120);
  EXPECT_NE(std::find(match.sounds.begin(), match.sounds.end(), "ownTankDestroyed"), match.sounds.end());
}

TEST_F(LevelEndTest, OneReviveAMatchThenTheSecondDeathEndsIt) {
  // Marking the revive as used inside the callback stands for accepting the offer, so the routine
  // goes on to respawn.
  match.onGameEnd = [this] { match.state.reviveUsed = true; };  // the player always accepts
  match.respawn = [this](Vec3 at) -> Vehicle* {
    ProbeVehicle* v = Probe(at, match.root);
    match.player = v;
    return v;
  };
  PutBoss(2, 100);
  match.state.enemies.push_back(Enemy{&vars->enemies[0], Probe({12, 0, 0}, match.root), false, 0, 0});
  match.state.enemyCountByType[0] = 1;
  match.player->GetNode()->SetPosition({10, 0, 0});
  match.player->CurrentHealth = 0;
  StartEnd();
  RunFrames(2);
  EXPECT_TRUE(match.running);
  EXPECT_TRUE(match.state.allLivesUsed);
  EXPECT_EQ(match.respawns, 1);
  EXPECT_FALSE(match.results);
  EXPECT_TRUE(match.state.enemies.empty());
  EXPECT_EQ(match.state.enemyCountByType[0], 0);
  // The player died at x = 10 and comes back 5 units further on. The boss is moved from x = 30 to
  // 70, and raised to y = 15.
  EXPECT_FLOAT_EQ(match.player->GetNode()->Position().x, 15);
  // Works out at 0.5, half of one percent of 100.
  EXPECT_FLOAT_EQ(match.player->CurrentHealth, 100 * 0.01f * 0.5f);
  EXPECT_FLOAT_EQ(match.state.boss->vehicleContainer->GetNode()->Position().x, 70);
  EXPECT_FLOAT_EQ(match.state.boss->vehicleContainer->GetNode()->Position().y, 15);

  // The revive is spent by now, so the same steps lead to results and the respawn count stays at
  // 1.
  match.player->CurrentHealth = 0;
  StartEnd();
  RunFrames(2);
  EXPECT_EQ(match.gameEnds, 2);
  EXPECT_EQ(match.respawns, 1);
  ASSERT_TRUE(match.results);
  EXPECT_FALSE(match.results->bossDefeated);
}

TEST_F(LevelEndTest, ClassicBossRestartsTheStageWithTheNextKillCount) {
  match.mode = GameMode::Classic;
  match.state.enemiesKilled = 10;
  match.state.nextBossKillCount = 10;
  PutBoss(2, 0);
  StartEnd();
  RunFrames(2);
  EXPECT_EQ(match.state.stagesCleared, 1);
  EXPECT_EQ(match.state.score, 150);
  EXPECT_FALSE(match.state.boss);
  EXPECT_EQ(match.state.enemyCountByType[2], 0);
  // The stage restart takes longer than the scoring above, which was done after two frames.
  Run(4);
  EXPECT_TRUE(match.running);
  EXPECT_EQ(match.state.enemiesKilled, 0);
  // The Classic count for one cleared stage is 25, against 10 for the first stage.
  EXPECT_EQ(match.state.nextBossKillCount, 25);
  EXPECT_EQ(match.gameBegins, 1);
  EXPECT_FALSE(match.results);
}

TEST_F(LevelEndTest, TheLastAdventureLevelWrapsToTheFirstAtAHigherStage) {
  struct Case {
    int level, stage, nextLevel, nextStage;
  };
  // From level 0 the next level is 1 and the stage stays at 2. From level 1 the level wraps to 0
  // and the stage rises to 3.
  for (const Case& c : {Case{0, 2, 1, 2}, Case{1, 2, 0, 3}}) {
    PlayerDataManager::SetSelectedLevel(c.level, GameMode::Adventure);
    PlayerDataManager::SetCurrentStage(c.stage);
    match.state.stagesCleared = c.stage;
    match.state.score = 0;
    // Without the reset, the results of the first case would satisfy the check in the second.
    match.results.reset();
    PutBoss(3, 0);
    StartEnd();
    Run(2);
    EXPECT_TRUE(match.state.bossKilled);
    // The stage just cleared counts too, so stage 2 pays 200 * 3 = 600.
    EXPECT_EQ(match.state.score, 200 * (c.stage + 1));
    ASSERT_TRUE(match.results);
    EXPECT_TRUE(match.results->bossDefeated);
    EXPECT_EQ(PlayerDataManager::GetSelectedLevel(GameMode::Adventure), c.nextLevel);
    EXPECT_EQ(PlayerDataManager::GetCurrentStage(), c.nextStage);
  }
}

TEST_F(LevelEndTest, BossRushGoesOnToTheNextBoss) {
  match.mode = GameMode::BossRush;
  match.state.nextBossKillCount = 0;
  PutBoss(3, 0);
  StartEnd();
  Run(4);
  EXPECT_TRUE(match.running);
  EXPECT_FALSE(match.state.bossKilled);
  EXPECT_EQ(match.state.score, 0);  // the kill itself pays through the destruction
  EXPECT_FALSE(match.results);
  // The next boss arrives through the spawn schedule.
  director->UpdateEnemies();
  Run(1.6f);
  // The boss record can exist before its vehicle does, so both are checked before use.
  ASSERT_TRUE(match.state.boss && match.state.boss->vehicleContainer);
  EXPECT_EQ(match.state.boss->typeIndex, vars->bossSpawnOrder[0]);
}

TEST(Leaderboards, PerMode) {
  EXPECT_EQ(LevelEnd::LeaderboardFor(GameMode::Adventure, 3), LeaderboardID::Adventure);
  EXPECT_EQ(LevelEnd::LeaderboardFor(GameMode::Classic, 3), LeaderboardID::Jungle);
  EXPECT_EQ(LevelEnd::LeaderboardFor(GameMode::BossRush, 3), LeaderboardID::BossRush);
}

}  // namespace
}  // namespace vt::test
