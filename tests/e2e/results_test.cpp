// A whole Adventure match through the app: the scripted player drives and fires through the
// on-screen pads until the level ends; then the results screen, left through its back button.
#include <string>

#include "app_harness.h"
#include "engine/core/random.h"
#include "engine/ui/text.h"
#include "game/results/game_end_menu.h"
#include "game/match/scripted_player.h"
#include "game/save/player_data_manager.h"
#include "game/scenario/test_levers.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

struct Played {
  bool ended = false, bossDefeated = false;
  int score = 0, coins = 0, kills = 0;
};

// Plays until the results screen shows (bounded), the scripted player's thumbs on the pads.
// `keepAlive` tops the player's health up every frame, for a match that must reach the boss.
Played PlayUntilResults(test::AppHarness& h, bool keepAlive, int maxFrames) {
  Played p;
  bool firing = false;
  int driving = 0;
  p.ended = h.StepUntil(
      [&] {
        if (TankGame* g = TankGame::instance) {
          if (keepAlive && g->running) TestLever::FillPlayerHealth(*g);
          if (const int drive = g->running ? ScriptedPlayer::Drive(*g) : 0; drive != driving) {
            if (driving > 0) h.ReleaseButton("Right Button", 4);
            if (driving < 0) h.ReleaseButton("Left Button", 4);
            if (drive > 0) h.PressButton("Right Button", 4);
            if (drive < 0) h.PressButton("Left Button", 4);
            driving = drive;
          }
          if (const bool fire = g->running && ScriptedPlayer::WantsToFire(*g); fire != firing) {
            firing = fire;
            if (fire) h.PressButton("Fire Button", 5);
            else h.ReleaseButton("Fire Button", 5);
          }
          // Kept frame by frame: the match's counters are what the results must show.
          p.score = g->State().score;
          p.coins = g->State().coinsGotten;
          p.kills = g->State().enemiesKilled;
          p.bossDefeated = p.bossDefeated || g->State().bossKilled;
        }
        return GameEndMenu::instance && GameEndMenu::instance->GetNode()->ActiveInHierarchy();
      },
      maxFrames);
  if (driving != 0) h.ReleaseButton(driving > 0 ? "Right Button" : "Left Button", 4);
  h.ReleaseButton("Fire Button", 5);
  return p;
}

TEST(Results, AScriptedAdventureMatchEndsOnTheResultsScreenAndItsBackButtonReturnsToTheMenu) {
  Random::Seed(3);
  test::AppHarness h(std::make_shared<SessionPlayerData>(false));
  ASSERT_TRUE(h.StepUntilPlaying());
  h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
  ASSERT_NE(GameEndMenu::instance, nullptr);
  EXPECT_FALSE(GameEndMenu::instance->GetNode()->ActiveSelf());
  const Played played = PlayUntilResults(h, false, 60 * 240);
  const bool ended = played.ended;
  const bool bossDefeated = played.bossDefeated;
  const int score = played.score, coins = played.coins, kills = played.kills;
  ASSERT_TRUE(ended) << "no results within four minutes of play (kills " << kills << ")";
  GameEndMenu& results = *GameEndMenu::instance;
  EXPECT_FALSE(h.IsActive("Game Menu"));
  EXPECT_FALSE(h.IsActive("Main Menu"));
  EXPECT_TRUE(results.gameOverAdventureContainer->ActiveSelf());
  EXPECT_EQ(results.gameOverBossDefeatedContainer->ActiveSelf(), bossDefeated);
  EXPECT_EQ(results.gameOverDiedContainer->ActiveSelf(), !bossDefeated);
  EXPECT_GT(kills, 0);
  EXPECT_GT(score, 0);
  EXPECT_EQ(results.scoreGotten, score);
  EXPECT_EQ(results.coinsGotten, coins);

  // The rolls count up to what the match earned.
  ASSERT_TRUE(h.StepUntil([&] { return !results.ScoreRollRunning(); }, 60 * 10));
  h.Step(2);
  EXPECT_EQ(results.newScoreText->text, std::to_string(score));
  if (coins > 0) {
    EXPECT_EQ(results.coinsText->text, std::to_string(coins));
  }
  h.SaveScreenshot("results_after_match.png");

  // Back: a rank reached shows its promotion first, the next press runs the pass to the menu.
  ASSERT_TRUE(h.ClickButton("Continue"));
  h.Step(2);
  if (results.PromotionShown() && results.GetNode()->ActiveSelf()) {
    ASSERT_TRUE(h.ClickButton("Continue"));
    h.Step(2);
  }
  EXPECT_TRUE(h.StepUntil([&] { return h.IsActive("Main Menu") && !LoadingScreen::IsLoading(); }, 60 * 10));
  EXPECT_FALSE(GameEndMenu::instance && GameEndMenu::instance->GetNode()->ActiveSelf());
  EXPECT_EQ(h.Data().SelectedGameMode(), GameMode::Adventure);
}

TEST(Results, BeatingTheBossClearsTheStageAdvancesTheLevelAndSaysSo) {
  Random::Seed(5);
  const auto dir = test::AppHarness::NewDataDir();
  {
    test::AppHarness h(dir);
    ASSERT_TRUE(h.StepUntilPlaying());
    h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
    const int level = PlayerDataManager::GetSelectedLevel(GameMode::Adventure);
    const Played played = PlayUntilResults(h, true, 60 * 300);
    ASSERT_TRUE(played.ended) << "no results within five minutes of play (kills " << played.kills << ")";
    ASSERT_TRUE(played.bossDefeated);
    GameEndMenu& results = *GameEndMenu::instance;
    EXPECT_TRUE(results.gameOverBossDefeatedContainer->ActiveSelf());
    EXPECT_FALSE(results.gameOverDiedContainer->ActiveSelf());
    EXPECT_EQ(results.scoreGotten, played.score);
    EXPECT_GT(played.kills, 0);
    EXPECT_EQ(TankGame::instance->State().stagesCleared, 1);
    EXPECT_EQ(PlayerDataManager::GetSelectedLevel(GameMode::Adventure), level + 1);
    ASSERT_TRUE(h.StepUntil([&] { return !results.ScoreRollRunning(); }, 60 * 10));
    h.SaveScreenshot("results_boss_defeated.png");
  }
  test::AppHarness::RemoveDataDir(dir);
}

}  // namespace
}  // namespace vt
