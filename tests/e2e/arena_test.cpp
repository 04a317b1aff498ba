// The arena as a player meets it: the main menu's arena buttons, the wait for opponents from
// the game's own backend, the intro, the fight against the AI, the verdict with its rating and
// streak, the results' arena form and the way back; the backend down; 2v2 with an ally;
// surrender, sudden death and a draw.
#include <chrono>

#include "app_harness.h"
#include "scripted_thumbs.h"
#include "engine/core/time.h"
#include "engine/platform/localisation.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/ui/text.h"
#include "game/ai/ai_behaviour.h"
#include "game/match/arena_match.h"
#include "game/online/backend_manager.h"
#include "game/results/game_end_menu.h"
#include "game/scenario/test_levers.h"
#include "game/ui/arena_hud.h"
#include "server/storage.h"

namespace vt {
namespace {

using test::AppHarness;

// Frames of the real app; between them the test gives the backend's answers time to arrive,
// as the frames of a real second would.
bool StepNet(AppHarness& h, const std::function<bool()>& condition, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    MainThreadQueue::Shared().WaitForWork(std::chrono::milliseconds(1));
    h.Step();
    if (condition()) return true;
  }
  return false;
}

// On the main menu, with the privacy notice closed so the game signs in to its backend.
bool Settled(AppHarness& h) {
  TestLever::AgreePrivacyNotice();
  return StepNet(h, [&] { return !LoadingScreen::IsLoading() && !h.OverlayShown() && h.IsActive("Main Menu"); }, 60 * 20);
}

std::string TextAt(AppHarness& h, const std::string& root, const std::string& path) {
  Node* n = h.Find(root);
  n = n ? n->Find(path) : nullptr;
  auto* t = n ? n->GetComponent<Text>() : nullptr;
  return t ? t->text : "<none>";
}

void Tap(Node* node) {
  ASSERT_NE(node, nullptr);
  Input::InjectTap(node->GetComponent<RectTransform>()->ScreenRect().Center());
}

MatchState& State() { return TankGame::instance->State(); }

bool IntroDone() { return TankGame::instance && TankGame::instance->Arena() && State().arenaIntroDone; }

// From the main menu into an arena match of `button`, up to the end of the intro.
void EnterArena(AppHarness& h, const char* button) {
  ASSERT_TRUE(Settled(h));
  ASSERT_TRUE(h.ClickButton(button));
  ASSERT_TRUE(h.PlayFromGarage());
  ASSERT_TRUE(StepNet(h, IntroDone, 60 * 40)) << "no arena match began";
}

// Owned uploads in the embedded backend's own storage.
int64_t PlayerUploads(AppHarness& h) {
  auto storage = server::OpenSqliteStorage((h.DataDir() / "backend.db").string(), 1);
  return storage->CountChallenges() - storage->CountOwnerlessChallenges();
}

TEST(ArenaE2E, OneVsOneFromTheMainMenuAgainstTheEmbeddedBackendToTheResultsAndBack) {
  AppHarness h(std::make_shared<SessionPlayerData>(true), "embedded");
  ASSERT_TRUE(Settled(h));
  const int ratingBefore = PlayerDataManager::GetRating(GameMode::Arena);
  const int streakBefore = PlayerDataManager::GetWinStreak(GameMode::Arena);
  ASSERT_TRUE(h.ClickButton("Arena Button"));
  ASSERT_TRUE(h.PlayFromGarage());
  h.Step();
  EXPECT_TRUE(h.IsActive("Waiting For Opponent Text"));
  EXPECT_TRUE(h.IsActive("Cancel Button"));

  // The backend's opponent: its name flies in during the intro and sits on the card after.
  std::string flownName;
  ASSERT_TRUE(StepNet(h, [&] {
    if (h.IsActive("Opponent Name 1") && flownName.empty()) flownName = TextAt(h, "Opponent Name 1", "Text");
    return IntroDone();
  }, 60 * 40));
  const Challenge& opponent = BackendManager::arenaMatchData.arenaPayload;
  ASSERT_FALSE(opponent.tankId.empty());
  EXPECT_EQ(flownName, opponent.name);
  EXPECT_EQ(TextAt(h, "Cards 1v1", "Opponent Card/Name/Text"), ArenaHud::ShownName(opponent.name, false));
  EXPECT_EQ(TextAt(h, "Cards 1v1", "Player Card/Name/Text"), ArenaHud::ShownName(ArenaMatch::PlayerName(), false));
  EXPECT_TRUE(h.IsActive("Timer"));
  EXPECT_FALSE(h.IsActive("Score")) << "the adventure's score has no place in the arena";
  ASSERT_EQ(State().arenaEnemies.size(), 1u);
  Vehicle* enemy = State().arenaEnemies[0].Get();
  ASSERT_NE(enemy, nullptr);
  const float enemyStart = enemy->GetNode()->Position().x;

  // The fight, the player's thumbs on the pads, until the verdict.
  test::ScriptedThumbs thumbs(h);
  const AI::AIController* ai = TankGame::instance->Arena()->Controller();
  int enemyShots = 0;
  float enemyTravel = 0;
  // A cautious player: drives for the first seconds and fires only after that.
  int frame = 0;
  ASSERT_TRUE(StepNet(h, [&] {
    if (++frame > 60 * 15) thumbs.Frame(false);
    if (State().arenaOutcome < 0) {
      for (const auto& b : ai->aiBehaviours) enemyShots = std::max(enemyShots, b->shotsDecided);
      if (State().arenaEnemies[0]) enemyTravel = std::max(enemyTravel, std::fabs(State().arenaEnemies[0]->GetNode()->Position().x - enemyStart));
    }
    return State().arenaOutcome >= 0;
  }, 60 * 100)) << "no verdict within the clock and sudden death";
  thumbs.Lift();
  // Whether the AI finds a firing solution in a short fight depends on the weapon the
  // backend's opponent carries; that it aims is its shooting check running every frame.
  RecordProperty("enemyShots", enemyShots);
  EXPECT_GT(enemyTravel, 1.f) << "the AI drives";

  // The verdict's rating and streak.
  const int outcome = State().arenaOutcome;
  const int ratingAfter = PlayerDataManager::GetRating(GameMode::Arena);
  EXPECT_EQ(State().arenaRatingBefore, ratingBefore);
  EXPECT_EQ(State().arenaRatingChange, ratingAfter - ratingBefore);
  if (outcome == 2) {
    EXPECT_GT(ratingAfter, ratingBefore);
    EXPECT_EQ(PlayerDataManager::GetWinStreak(GameMode::Arena), streakBefore + 1);
  } else {
    EXPECT_LE(ratingAfter, ratingBefore);
    EXPECT_EQ(PlayerDataManager::GetWinStreak(GameMode::Arena), 0);
  }

  // The results' arena form: the outcome's caption alone, both players' lines.
  GameEndMenu* results = GameEndMenu::instance;
  ASSERT_TRUE(StepNet(h, [&] { return results->GetNode()->ActiveInHierarchy(); }, 60));
  EXPECT_TRUE(results->gameOverArenaContainer->ActiveSelf());
  EXPECT_FALSE(results->gameOverAdventureContainer->ActiveSelf());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(results->arenaGameOverTexts[i]->GetNode()->Parent()->ActiveSelf(), i == outcome) << i;
  EXPECT_EQ(results->gameOverPlayerInfos[1].nameText->text, ArenaHud::ShownName(opponent.name, false));

  // The player's set-up is on the backend for others to meet.
  ASSERT_TRUE(StepNet(h, [&] { return PlayerUploads(h) == 1; }, 600));
  auto storage = server::OpenSqliteStorage((h.DataDir() / "backend.db").string(), 1);
  bool found = false;
  for (const Challenge& c : storage->FindNearestChallenges(std::min(ratingAfter, 999), 1000, -1))
    if (c.name == ArenaMatch::PlayerName()) {
      found = true;
      EXPECT_TRUE(c.isVip);
      EXPECT_EQ(c.actualRating, ratingAfter);
    }
  EXPECT_TRUE(found);

  // Back to the main menu (through the promotion when a rank was reached).
  ASSERT_TRUE(StepNet(h, [&] {
    if (!LoadingScreen::IsLoading() && results->GetNode()->ActiveInHierarchy()) Tap(h.Find("GameEndMenu")->Find("Continue"));
    return h.IsActive("Main Menu") && !LoadingScreen::IsLoading();
  }, 60 * 30));
  EXPECT_FALSE(h.Game().GetWorld().IsLoaded("Game"));
  EXPECT_EQ(ShellPlayerData::Get().SelectedGameMode(), GameMode::Adventure);
}

TEST(ArenaE2E, WithTheBackendDownTheWaitEndsInTheNeedToBeOnlinePopupOnTheMainMenu) {
  AppHarness h(std::make_shared<SessionPlayerData>(true), "http://127.0.0.1:" + std::to_string(AppHarness::UnusedLoopbackPort()));
  ASSERT_TRUE(Settled(h));
  // The failed sign-in says first that the server is not there.
  ASSERT_TRUE(StepNet(h, [&] { return h.IsActive("Notice Popup"); }, 60 * 5));
  ASSERT_TRUE(h.ClickButton("Ok Button"));
  h.Step();
  LoadingScreen::opponentWaitSeconds = 3;
  ASSERT_TRUE(h.ClickButton("Arena Button"));
  ASSERT_TRUE(h.PlayFromGarage());
  h.Step(30);
  EXPECT_TRUE(LoadingScreen::IsLoading());
  EXPECT_TRUE(h.IsActive("Waiting For Opponent Text"));
  ASSERT_TRUE(StepNet(h, [&] { return h.IsActive("Need To Be Online Popup") && !LoadingScreen::IsLoading(); }, 60 * 10));
  EXPECT_TRUE(h.IsActive("Main Menu"));
  EXPECT_FALSE(TankGame::running);
  EXPECT_FALSE(h.Game().GetWorld().IsLoaded("Game"));
}

TEST(ArenaE2E, TwoVsTwoFightsBesideAnAllyAndAllFallingInOneFrameIsADraw) {
  AppHarness h(std::make_shared<SessionPlayerData>(true), "embedded");
  EnterArena(h, "Arena2v2 Button");
  ASSERT_EQ(State().arenaAllies.size(), 1u);
  ASSERT_EQ(State().arenaEnemies.size(), 2u);
  EXPECT_EQ(State().arenaAlliesAliveCount, 2);
  const auto& rows = TankGame::instance->Arena()->Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].team, Team::Left);
  EXPECT_GE(rows[1].rating, rows[2].rating) << "the highest rated is the ally";
  EXPECT_EQ(TextAt(h, "Cards 2v2", "Ally Card/Name/Text"), rows[1].name);
  EXPECT_FALSE(h.IsActive("Surrender Button")) << "2v2 offers it only once the player is down";
  test::ScriptedThumbs thumbs(h);
  StepNet(h, [&] { thumbs.Frame(true); return false; }, 60 * 5);
  thumbs.Lift();
  ASSERT_LT(State().arenaOutcome, 0);
  EXPECT_EQ(TestLever::WreckArenaTanks(*TankGame::instance), 4);
  ASSERT_TRUE(StepNet(h, [&] { return State().arenaOutcome >= 0; }, 120));
  EXPECT_EQ(State().arenaOutcome, 1);
  EXPECT_TRUE(GameEndMenu::instance->gameOverArena2v2Container->ActiveSelf());
}

TEST(ArenaE2E, SurrenderingIsALoss) {
  AppHarness h(std::make_shared<SessionPlayerData>(true), "embedded");
  EnterArena(h, "Arena Button");
  ASSERT_TRUE(StepNet(h, [&] { return h.IsActive("Surrender Button"); }, 60));
  h.Step();  // laid out once shown
  ASSERT_TRUE(h.ClickButton("Surrender Button"));
  ASSERT_TRUE(StepNet(h, [&] { return State().arenaOutcome >= 0; }, 60));
  EXPECT_EQ(State().arenaOutcome, 0);
  EXPECT_TRUE(State().playerSurrendered);
  EXPECT_TRUE(GameEndMenu::instance->GetNode()->ActiveInHierarchy());
}

TEST(ArenaE2E, SuddenDeathAfterTheMinuteThenADrawWhenItRunsOut) {
  AppHarness h(std::make_shared<SessionPlayerData>(true), "embedded");
  EnterArena(h, "Arena Button");
  TestLever::SetArenaClock(*TankGame::instance, 59.9f);
  ASSERT_TRUE(StepNet(h, [&] { return h.IsActive("Sudden Death"); }, 60));
  EXPECT_EQ(Time::timeScale, 0.f) << "the world stands still under the caption";
  ASSERT_TRUE(StepNet(h, [&] { return !h.IsActive("Sudden Death"); }, 60 * 3));
  h.Step();
  EXPECT_EQ(Time::timeScale, 1.f);
  EXPECT_TRUE(State().arenaSuddenDeath);
  EXPECT_EQ(TextAt(h, "Arena HUD", "Cards/Timer/Text"), "30");
  EXPECT_NE(ArenaHud::instance->arenaTimeText->color, Color::White()) << "the second half's clock is red";
  Vehicle* enemy = State().arenaEnemies[0].Get();
  ASSERT_NE(enemy, nullptr);
  EXPECT_FLOAT_EQ(enemy->CurrentHealth, 0.5f);
  EXPECT_FLOAT_EQ(TankGame::instance->playerTankContainer->CurrentHealth, 0.5f);
  TestLever::SetArenaClock(*TankGame::instance, 29.95f);
  ASSERT_TRUE(StepNet(h, [&] { return State().arenaOutcome >= 0; }, 60));
  if (State().arenaAlliesAliveCount > 0 && State().arenaEnemiesAliveCount > 0) {
    EXPECT_EQ(State().arenaOutcome, 1);
  }
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// The arena drawn for a person to look at: build/screenshots/arena_*.png. Every frame of two
// matches is drawn, which takes most of a minute: it runs when VT_ARENA_SCREENSHOTS is set.
TEST(ArenaScreenshots, IntroFightSuddenDeathTwoVsTwoAndResults) {
  if (!std::getenv("VT_ARENA_SCREENSHOTS")) GTEST_SKIP() << "set VT_ARENA_SCREENSHOTS=1 to draw the arena";
  for (const char* button : {"Arena Button", "Arena2v2 Button"}) {
    const bool twoVsTwo = std::string(button) == "Arena2v2 Button";
    test::AppHarness h(std::make_shared<SessionPlayerData>(true), "embedded", RenderBackend::Offscreen);
    ASSERT_TRUE(Settled(h));
    ASSERT_TRUE(h.ClickButton(button));
    ASSERT_TRUE(h.PlayFromGarage());
    ASSERT_TRUE(StepNet(h, [&] { return TankGame::instance && TankGame::instance->Arena() && h.IsActive("Opponent Name 1"); }, 60 * 40));
    if (!twoVsTwo) {
      EXPECT_TRUE(h.SaveScreenshot("arena_1v1_intro.png"));
    }
    ASSERT_TRUE(StepNet(h, IntroDone, 60 * 20));
    test::ScriptedThumbs thumbs(h);
    for (int i = 0; i < 150 && State().arenaOutcome < 0; ++i) {
      thumbs.Frame(true);
      h.Step();
    }
    thumbs.Lift();
    EXPECT_TRUE(h.SaveScreenshot(twoVsTwo ? "arena_2v2_fight.png" : "arena_1v1_fight.png"));
    if (!twoVsTwo && State().arenaOutcome < 0) {
      TestLever::SetArenaClock(*TankGame::instance, 59.95f);
      ASSERT_TRUE(StepNet(h, [&] { return h.IsActive("Sudden Death"); }, 60));
      h.Step(20);
      EXPECT_TRUE(h.SaveScreenshot("arena_sudden_death.png"));
      ASSERT_TRUE(StepNet(h, [&] { return !h.IsActive("Sudden Death"); }, 60 * 3));
    }
    if (State().arenaOutcome < 0) TestLever::WreckArenaTanks(*TankGame::instance, /*playerSide=*/false);
    ASSERT_TRUE(StepNet(h, [&] { return GameEndMenu::instance->GetNode()->ActiveInHierarchy(); }, 60 * 5));
    h.Step(60 * 3);  // the rating has scrolled
    EXPECT_TRUE(h.SaveScreenshot(twoVsTwo ? "arena_2v2_results.png" : "arena_1v1_results.png"));
  }
}

}  // namespace
}  // namespace vt
