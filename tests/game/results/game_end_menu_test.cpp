/*
 * Runs the results screen without a window: a headless driver steps a real Application while
 * GameEndMenu plays its score roll, experience bar, promotion and arena rating change. Each test
 * hands a match result to Init, advances frames, then reads texts, active nodes and recorded
 * sounds. The fixture replaces the menu's reloadGame and playSound hooks, so leaving the menu or
 * playing a sound only leaves a count or a list entry behind. Ranks and trophy limits come from a
 * small Variables object with round numbers, so expected values can be worked out by hand.
 */
#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/node.h"
#include "engine/platform/paths.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/data/variables.h"
#include "game/match/shell_player_data.h"
#include "game/results/fill_target.h"
#include "game/results/game_end_menu.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/services/services.h"

namespace vt::test {
namespace {

class GameEndMenuTest : public ::testing::Test {
 protected:
  Application app;
  // Built from app, so app has to stay declared above it. At 1/50 s a frame, one second is 50
  // frames.
  HeadlessDriver driver{app, 1.f / 50.f};
  std::shared_ptr<SessionPlayerData> data = std::make_shared<SessionPlayerData>(true);
  GameEndMenu* menu = nullptr;
  int reloads = 0;
  // Keeps the callback given to reloadGame, so a test decides when the reload counts as finished.
  std::function<void()> reloadDone;
  std::vector<std::string> sounds;

  GameEndMenuTest() {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "vt_results_test";
    std::filesystem::create_directories(dir);
    Paths::SetPersistent(dir);
    TankPrefs::Reset();
    Services::ResetToRecording();
    app.GetWorld().CreateScene("Test");
    auto v = std::make_shared<Variables>();
    // The leading numbers are experience thresholds: 120 lies between Corporal at 100 and Sergeant
    // at 300, while 400 has no rank above it.
    v->ranks = {Rank{0, "Private", {}, {}, 0}, Rank{100, "Corporal", {}, {}, 0}, Rank{300, "Sergeant", {}, {}, 0}};
    auto stats = [](const char* name, int max) {
      RankStats s;
      s.name = name;
      s.maxTrophies = max;
      return s;
    };
    // Upper trophy limits: a rating of 180 is Silver, 210 is Gold.
    v->rankStats = {stats("Bronze", 100), stats("Silver", 200), stats("Gold", 300)};
    Variables::SetInstance(v);
    ShellPlayerData::Set(data);
    // Configuration and player data are installed before this, so the menu can find them from the
    // moment it exists.
    menu = GameEndMenu::Create(nullptr);
    menu->reloadGame = [this](std::function<void()> done) {
      ++reloads;
      reloadDone = std::move(done);
    };
    menu->playSound = [this](const std::string& s) { sounds.push_back(s); };
  }
  ~GameEndMenuTest() override { TankPrefs::Reset(); }

  /// Seconds of frames until the score roll has finished.
  float RollSeconds() {
    // Stops at 1000 frames, 20 s at this frame rate, so a roll that never ends cannot hang the
    // run.
    int frames = 0;
    while (menu->ScoreRollRunning() && frames < 1000) {
      driver.RunFrames(1);
      ++frames;
    }
    return static_cast<float>(frames) * driver.FrameTime();
  }
  int Count(const std::string& s) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), s)); }
};

TEST_F(GameEndMenuTest, RollTimesFollowScoreAndCoins) {
  struct Case {
    int score, coins;
    float seconds;
  };
  // After the one-second pause: 0.1 s a point, at most 2 s, for the score and then the coins.
  const Case cases[] = {{5, 0, 1.5f}, {100, 0, 3.0f}, {5, 10, 2.5f}, {40, 300, 5.0f}};
  for (const Case& c : cases) {
    // Count looks at the whole list, so the sounds of the previous case must go first.
    sounds.clear();
    // With 40 points and 300 coins both parts hit the limit: 1 + 2 + 2 = 5 s. With 5 and 10 it is
    // 1 + 0.5 + 1 = 2.5 s.
    menu->Init(1000, 0, c.score, c.coins, true);
    // Each phase ends on a frame, hence a few frames of slack.
    EXPECT_NEAR(RollSeconds(), c.seconds, 0.08f) << c.score << " points, " << c.coins << " coins";
    EXPECT_EQ(menu->newScoreText->text, std::to_string(c.score));
    EXPECT_EQ(menu->coinsText->text, std::to_string(c.coins));
    EXPECT_EQ(Count("coinroll") > 0, c.coins > 0);  // no coins: no coin roll
    EXPECT_GT(Count("scoreroll"), 0);
  }
}

TEST_F(GameEndMenuTest, BossDefeatedOrDiedCaptionsAndTheBestScore) {
  // The first argument is the best score so far and the third the new one; false means the boss
  // was not defeated.
  menu->Init(80, 0, 50, 3, false);
  EXPECT_FALSE(menu->gameOverBossDefeatedContainer->ActiveSelf());
  EXPECT_TRUE(menu->gameOverDiedContainer->ActiveSelf());
  EXPECT_NE(menu->oldScoreText->text.find("80"), std::string::npos);
  RollSeconds();
  EXPECT_FALSE(menu->newHighscoreAnnouncement->GetNode()->ActiveSelf());  // 50 does not beat 80
}

TEST_F(GameEndMenuTest, ANewHighScoreIsAnnounced) {
  menu->Init(20, 0, 50, 0, true);
  RollSeconds();
  EXPECT_TRUE(menu->newHighscoreAnnouncement->GetNode()->ActiveSelf());
  EXPECT_TRUE(menu->gameOverShine->GetNode()->ActiveSelf());
  // The best-score line now carries the new 50 instead of the old 20.
  EXPECT_NE(menu->oldScoreText->text.find("50"), std::string::npos);
  driver.RunSeconds(0.25f);
  EXPECT_NEAR(menu->newHighscoreAnnouncement->GetNode()->LocalScale().x, 0.5f, 0.06f);  // the intro grows it
  driver.RunSeconds(0.5f);
  EXPECT_GE(menu->newHighscoreAnnouncement->GetNode()->LocalScale().x, 1.f);
}

TEST_F(GameEndMenuTest, XpBarBetweenTheRanksAroundTheExperience) {
  menu->Init(0, 120, 30, 0, true);
  ASSERT_TRUE(menu->prevRank && menu->nextRank);
  EXPECT_EQ(menu->prevRank->name, "Corporal");
  EXPECT_EQ(menu->nextRank->name, "Sergeant");
  EXPECT_NEAR(menu->gameOverXpBarFill->fillAmount, 0.1f, 1e-4);  // (120 − 100) / (300 − 100)
  RollSeconds();
  // Gives the bar time to settle at 120 + 30 = 150 experience, which is (150 − 100) / (300 − 100)
  // = 0.25.
  driver.RunSeconds(1);
  EXPECT_NEAR(menu->gameOverXpBarFill->fillAmount, 0.25f, 0.01f);  // 150 settles
  // The top rank has no bar, only its image.
  menu->Init(0, 400, 10, 0, true);
  EXPECT_FALSE(menu->nextRank);
  EXPECT_FALSE(menu->gameOverXpContainer->ActiveSelf());
  EXPECT_TRUE(menu->gameOverLastRankImage->GetNode()->ActiveSelf());
}

TEST_F(GameEndMenuTest, BackJumpsToTheEndThenLeavesForTheMenu) {
  // Starts in a mode other than Adventure, so the switch made on leaving is visible.
  data->SetSelectedGameMode(GameMode::Classic);
  // The counter is static and can carry over from other tests, so only its increase is compared.
  const int games = PlayerDataManager::GamesThisSession;
  menu->Init(0, 0, 60, 20, true);
  // Past the one-second pause and about 0.2 s into the 2 s roll of 60 points, so the first press
  // has something to cut short.
  driver.RunSeconds(1.2f);
  ASSERT_TRUE(menu->ScoreRollRunning());
  menu->OnBack();
  EXPECT_FALSE(menu->ScoreRollRunning());
  EXPECT_EQ(menu->newScoreText->text, "60");
  EXPECT_EQ(menu->coinsText->text, "20");
  EXPECT_EQ(reloads, 0);
  menu->OnBack();
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(PlayerDataManager::GamesThisSession, games + 1);
  EXPECT_EQ(data->SelectedGameMode(), GameMode::Adventure);
  menu->OnBack();  // once on its way, further presses do nothing
  EXPECT_EQ(reloads, 1);
  // Plays the part of the finished reload; the menu is hidden once this has run.
  reloadDone();
  EXPECT_FALSE(menu->GetNode()->ActiveSelf());
}

TEST_F(GameEndMenuTest, APromotionComesBeforeTheMenu) {
  menu->Init(0, 80, 40, 0, true);  // 80 → 120 reaches Corporal
  ASSERT_TRUE(menu->ranks.DidLevelUp);
  RollSeconds();
  menu->OnBack();
  EXPECT_TRUE(menu->PromotionShown());
  EXPECT_TRUE(menu->promotionContainer->ActiveSelf());
  EXPECT_FALSE(menu->gameOverAdventureContainer->ActiveSelf());
  EXPECT_EQ(menu->promotionRankText->text, "Corporal");
  EXPECT_EQ(Count("promotion"), 1);
  EXPECT_EQ(reloads, 0);
  menu->OnBack();
  EXPECT_EQ(reloads, 1);
}

TEST_F(GameEndMenuTest, ArenaLossScrollsDownStepByStep) {
  data->SetSelectedGameMode(GameMode::Arena);
  // 150 − 12 = 138, one point every 0.1 s after a one-second pause: the first step shows just
  // after 1 s and the twelfth after about 2.2 s.
  menu->Init(150, -12, {}, 0, 0, false);
  EXPECT_TRUE(menu->gameOverArenaContainer->ActiveSelf());
  EXPECT_FALSE(menu->gameOverAdventureContainer->ActiveSelf());
  EXPECT_TRUE(menu->arenaOtherResult.container->ActiveSelf());
  EXPECT_FALSE(menu->arenaWinResult.container->ActiveSelf());
  EXPECT_EQ(menu->arenaOtherResult.ratingChangeText->text, "-12");
  EXPECT_EQ(menu->arenaOtherResult.ratingText->text, "150");
  driver.RunSeconds(1.05f);
  EXPECT_EQ(menu->arenaOtherResult.ratingText->text, "149");
  driver.RunSeconds(0.6f);  // about six more steps (each wait ends on a frame)
  const int mid = std::stoi(menu->arenaOtherResult.ratingText->text);
  EXPECT_GE(mid, 143);
  EXPECT_LE(mid, 144);
  driver.RunSeconds(1);
  EXPECT_EQ(menu->arenaOtherResult.ratingText->text, "138");
}

TEST_F(GameEndMenuTest, ArenaWinWithAStreakBonus) {
  data->SetSelectedGameMode(GameMode::Arena);
  // The change of 30 already contains the streak bonus of 10, so the screen splits it into +20 and
  // +10.
  menu->Init(180, 30, {}, 3, 10, true);
  EXPECT_TRUE(menu->arenaWinResult.container->ActiveSelf());
  EXPECT_EQ(menu->arenaWinResult.ratingChangeText->text, "+20");
  EXPECT_EQ(menu->arenaWinResult.winStreakBonusText->text, "+10");
  EXPECT_NE(menu->arenaWinResult.winStreakCountText->text.find("3"), std::string::npos);
  EXPECT_TRUE(menu->didArenaLevelUp);  // 180 Silver → 210 Gold
}

TEST(ShareText, CarriesTheScoreAndTwoStoreLines) {
  const std::string text = GameEndMenu::ShareText(1234);
  EXPECT_NE(text.find("1234"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

}  // namespace
}  // namespace vt::test
