// The front end as a player meets it: the menus pressed where they are drawn and driven with
// the keys, from the main menu into every mode, through pause and back out of a match.
#include "app_harness.h"
#include "scripted_thumbs.h"
#include "engine/core/time.h"
#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/data/variables.h"
#include "game/shell/loading_screen.h"
#include "game/scenario/test_levers.h"
#include "game/ui/menu_controller.h"

namespace vt {
namespace {

using test::AppHarness;

void Key(AppHarness& h, Key key) {
  Input::InjectKey(key, true);
  h.Step();
  Input::InjectKey(key, false);
  h.Step();
}

bool Settled(AppHarness& h) {
  return h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 60 * 20);
}

// A returning player's start in a fresh data folder: the first start played its match.
std::filesystem::path ReturningPlayerDir() {
  const auto dir = AppHarness::NewDataDir();
  AppHarness first(dir);
  first.StepUntilPlaying();
  return dir;
}

std::string TextOf(AppHarness& h, const std::string& path) {
  Node* n = h.Find(path.substr(0, path.find('/')));
  n = n ? n->Find(path.substr(path.find('/') + 1)) : nullptr;
  auto* t = n ? n->GetComponent<Text>() : nullptr;
  return t ? t->text : "<none>";
}

TEST(FrontEnd, TheAdventureButtonPlaysAndPauseLeadsBackToTheMainMenu) {
  AppHarness h(std::make_shared<SessionPlayerData>(true));
  ASSERT_TRUE(Settled(h));
  ASSERT_TRUE(h.IsActive("Main Menu"));
  EXPECT_TRUE(h.IsActive("Top Bar"));
  ASSERT_TRUE(h.ClickButton("Play Button"));
  ASSERT_TRUE(h.PlayFromGarage());
  ASSERT_TRUE(h.StepUntilPlaying());
  ASSERT_TRUE(Settled(h));
  EXPECT_EQ(ShellPlayerData::Get().SelectedGameMode(), GameMode::Adventure);
  EXPECT_TRUE(h.IsActive("Game Menu"));
  EXPECT_FALSE(h.IsActive("Main Menu"));

  // Esc pauses: the match stops; P resumes it; the pause button pauses again.
  Key(h, Key::Escape);
  ASSERT_TRUE(h.IsActive("Pause Menu"));
  EXPECT_EQ(Time::timeScale, 0.f);
  Key(h, Key::P);
  EXPECT_FALSE(h.IsActive("Pause Menu"));
  EXPECT_EQ(Time::timeScale, 1.f);
  ASSERT_TRUE(h.ClickButton("Pause Button"));
  h.Step();
  ASSERT_TRUE(h.IsActive("Pause Menu"));

  // Leaving mid-match: a loading pass to the main menu, and no match behind it.
  ASSERT_TRUE(h.ClickButton("Main Menu Button"));
  ASSERT_TRUE(h.StepUntil([&] { return h.IsActive("Main Menu") && !LoadingScreen::IsLoading(); }, 60 * 10));
  EXPECT_FALSE(TankGame::running);
  EXPECT_FALSE(h.Game().GetWorld().IsLoaded("Game"));
  EXPECT_FALSE(h.IsActive("Game Menu"));
  EXPECT_FALSE(h.IsActive("Pause Menu"));
  EXPECT_EQ(Time::timeScale, 1.f);
}

TEST(FrontEnd, ArenaButtonsWithNoBackendMeetLocalOpponents) {
  AppHarness h(std::make_shared<SessionPlayerData>(true));
  ASSERT_TRUE(Settled(h));
  for (auto [button, mode] : {std::pair{"Arena Button", GameMode::Arena}, std::pair{"Arena2v2 Button", GameMode::Arena2v2}}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(h.ClickButton(button));
    ASSERT_TRUE(h.PlayFromGarage());
    h.Step();
    EXPECT_TRUE(LoadingScreen::IsLoading());
    EXPECT_FALSE(h.IsActive("Main Menu"));
    ASSERT_TRUE(h.StepUntilPlaying());
    EXPECT_EQ(TankGame::instance->Mode(), mode);
    EXPECT_EQ(TankGame::instance->State().arenaEnemies.size(), mode == GameMode::Arena ? 1u : 2u);
    // Out again the way a player gives up: the surrender button in 1v1, the results after.
    if (mode == GameMode::Arena) {
      ASSERT_TRUE(h.StepUntil([&] { return h.IsActive("Surrender Button"); }, 60 * 20));
      h.Step();  // laid out once shown
      ASSERT_TRUE(h.ClickButton("Surrender Button"));
    } else {
      TestLever::WreckArenaTanks(*TankGame::instance);
    }
    ASSERT_TRUE(h.StepUntil([&] { return h.IsActive("Continue"); }, 60 * 5));
    ASSERT_TRUE(h.StepUntil([&] {
      if (h.IsActive("Continue") && !LoadingScreen::IsLoading()) h.ClickButton("Continue");
      return h.IsActive("Main Menu") && !LoadingScreen::IsLoading() && !h.OverlayShown();
    }, 60 * 20));
  }
}

// Each side-menu button opens its screen; a screen not in the game yet says so in a notice.
TEST(FrontEnd, TheSideMenuShowsWithTheMainMenuAndEachButtonOpensItsScreen) {
  AppHarness h(std::make_shared<SessionPlayerData>(true));
  ASSERT_TRUE(Settled(h));
  ASSERT_TRUE(h.IsActive("Side Menu"));
  const std::pair<const char*, const char*> buttons[] = {{"Shop Button", "SideMenuShop"},
                                                          {"Achievements Button", "SideMenuAchievements"},
                                                          {"Leaderboards Button", "SideMenuLeaderboards"},
                                                          {"Settings Button", "SideMenuSettings"}};
  for (const auto& [button, title] : buttons) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(h.ClickButton(button));
    h.Step(2);
    const bool notice = h.IsActive("Notice Popup");
    if (notice) {
      EXPECT_EQ(TextOf(h, "Notice Popup/Panel/Title"), Localisation::Get(title));
      ASSERT_TRUE(h.ClickButton("Ok Button"));
    } else {
      // The screen's own menu took over; back comes home from it.
      EXPECT_FALSE(h.IsActive("Main Menu") && MenuController::VisibleMenus().size() == 1u) << "nothing opened";
      Key(h, Key::Escape);
    }
    h.Step(2);
    EXPECT_EQ(MenuController::VisibleMenus().size(), 1u);
    EXPECT_TRUE(h.IsActive("Main Menu"));
  }
  // Not with the classic menu, nor in a match.
  ASSERT_TRUE(h.ClickButton("Classic Button"));
  h.Step(2);
  EXPECT_FALSE(h.IsActive("Side Menu"));
}

TEST(FrontEnd, TabAndEnterReachTheClassicMenuAndBackKeyRulesHold) {
  AppHarness h(std::make_shared<SessionPlayerData>(true));
  ASSERT_TRUE(Settled(h));
  // The back key on the bare main menu asks whether to leave; back again stays.
  Key(h, Key::Escape);
  EXPECT_TRUE(h.IsActive("Quit Dialog Popup"));
  Key(h, Key::Escape);
  EXPECT_FALSE(h.IsActive("Quit Dialog Popup"));
  EXPECT_FALSE(h.Game().App().QuitRequested());
  EXPECT_TRUE(h.IsActive("Main Menu"));
  EXPECT_EQ(MenuController::VisibleMenus().size(), 1u);
  // Tab walks the play buttons in reading order; Enter presses the focused one.
  for (int i = 0; i < 4; ++i) Key(h, Key::Tab);
  ASSERT_NE(MenuController::instance->Focused(), nullptr);
  EXPECT_EQ(MenuController::instance->Focused()->GetNode()->Name(), "Classic Button");
  Key(h, Key::Return);
  ASSERT_TRUE(h.IsActive("Classic Mode Menu"));
  EXPECT_FALSE(h.IsActive("Main Menu"));
  // A locked level with no coins: the out-of-currency notice over the classic menu.
  ASSERT_TRUE(h.ClickButton("Level3"));
  h.Step(2);
  ASSERT_TRUE(h.IsActive("Out Of Currency Popup"));
  EXPECT_EQ(MenuController::VisibleMenus().size(), 2u);
  // An override takes the back key alone; nothing closes.
  int overridden = 0;
  MenuController::backButtonOverrideAction = [&] { ++overridden; };
  Key(h, Key::Escape);
  EXPECT_EQ(overridden, 1);
  EXPECT_TRUE(h.IsActive("Out Of Currency Popup"));
  MenuController::backButtonOverrideAction = nullptr;
  // Without it the newest closes, then the classic menu, and the main menu is back at once.
  Key(h, Key::Escape);
  EXPECT_FALSE(h.IsActive("Out Of Currency Popup"));
  EXPECT_TRUE(h.IsActive("Classic Mode Menu"));
  Input::InjectKey(Key::Escape, true);
  h.Step();
  Input::InjectKey(Key::Escape, false);
  EXPECT_FALSE(h.IsActive("Classic Mode Menu"));
  EXPECT_TRUE(h.IsActive("Main Menu"));
  EXPECT_TRUE(h.IsActive("Exit Button") == false);
}

TEST(FrontEnd, ClassicLevelsUnlockForCoinsAndRefuseWhenShort) {
  const auto dir = ReturningPlayerDir();
  {
    AppHarness h(dir);
    ASSERT_TRUE(Settled(h));
    ASSERT_TRUE(h.IsActive("Main Menu"));
    const int level = 2;
    const int price = Variables::instance().levels[level].price;
    ASSERT_GT(price, 0);
    ASSERT_TRUE(PlayerDataManager::LevelLocked(level));
    // Short by one coin: refused, nothing taken.
    PlayerDataManager::AddCoins(price - 1 - PlayerDataManager::GetCoins());
    ASSERT_TRUE(h.ClickButton("Classic Button"));
    h.Step(2);
    ASSERT_TRUE(h.IsActive("Classic Mode Menu"));
    ASSERT_TRUE(h.ClickButton("Level3"));
    h.Step(2);
    EXPECT_TRUE(h.IsActive("Out Of Currency Popup"));
    EXPECT_TRUE(PlayerDataManager::LevelLocked(level));
    EXPECT_EQ(PlayerDataManager::GetCoins(), price - 1);
    Key(h, Key::Escape);
    // With the coins: the price is paid, the level opens and its unlock button goes.
    PlayerDataManager::AddCoins(1 + 50);
    ASSERT_TRUE(h.ClickButton("Level3"));
    h.Step(2);
    EXPECT_FALSE(PlayerDataManager::LevelLocked(level));
    EXPECT_EQ(PlayerDataManager::GetCoins(), 50);
    EXPECT_EQ(TextOf(h, "Top Bar/Coins/Value"), "50");
    EXPECT_FALSE(h.Find("Level3")->Find("Unlock")->ActiveSelf());
    // And now it plays: a classic match of that level.
    ASSERT_TRUE(h.ClickButton("Level3"));
    ASSERT_TRUE(h.PlayFromGarage());
    ASSERT_TRUE(h.StepUntilPlaying());
    EXPECT_EQ(ShellPlayerData::Get().SelectedGameMode(), GameMode::Classic);
    EXPECT_EQ(ShellPlayerData::Get().GetSelectedLevel(GameMode::Classic), level);
  }
  test::AppHarness::RemoveDataDir(dir);
}

TEST(FrontEnd, TheBossRushEntryStartsABossRush) {
  AppHarness h(std::make_shared<SessionPlayerData>(true));
  ASSERT_TRUE(Settled(h));
  PlayerDataManager::SetNextBossRushFree(true);
  ASSERT_TRUE(h.ClickButton("Classic Button"));
  h.Step(2);
  ASSERT_TRUE(h.IsActive("Classic Mode Menu"));
  EXPECT_TRUE(h.Find("Boss Rush Button")->Find("Free")->ActiveSelf());
  ASSERT_TRUE(h.ClickButton("Boss Rush Button"));
  ASSERT_TRUE(h.PlayFromGarage());
  ASSERT_TRUE(h.StepUntilPlaying());
  EXPECT_EQ(ShellPlayerData::Get().SelectedGameMode(), GameMode::BossRush);
}

TEST(FrontEnd, TheHudShowsTheMatchsScoreAndCoins) {
  AppHarness h(std::make_shared<SessionPlayerData>(true));
  ASSERT_TRUE(Settled(h));
  ASSERT_TRUE(h.ClickButton("Play Button"));
  ASSERT_TRUE(h.PlayFromGarage());
  ASSERT_TRUE(h.StepUntilPlaying());
  test::ScriptedThumbs thumbs(h);
  const bool scored = h.StepUntil([&] {
    thumbs.Frame(true);
    return TankGame::instance && TankGame::instance->State().score > 0 && TankGame::instance->State().coinsGotten > 0;
  }, 60 * 90);
  ASSERT_TRUE(scored);
  thumbs.Lift();
  const MatchState& s = TankGame::instance->State();
  // The kill's coins fly to the counter first; once they have landed it shows the match's total.
  EXPECT_TRUE(h.StepUntil([&] { return TextOf(h, "Game Menu/Match Info/Coins/Value") == std::to_string(s.coinsGotten); }, 60 * 3));
  EXPECT_EQ(TextOf(h, "Game Menu/Match Info/Score/Value"), std::to_string(s.score));
  EXPECT_EQ(TextOf(h, "Game Menu/Match Info/Coins/Value"), std::to_string(s.coinsGotten));
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// The menus drawn for a person to look at: build/screenshots/menu_*.png.
TEST(FrontEndScreenshots, MainClassicHudPauseAndNotice) {
  test::AppHarness h(std::make_shared<SessionPlayerData>(true), RenderBackend::Offscreen);
  ASSERT_TRUE(h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 60 * 20));
  EXPECT_TRUE(h.SaveScreenshot("menu_main.png"));
  ASSERT_TRUE(h.ClickButton("Classic Button"));
  h.Step(2);
  EXPECT_TRUE(h.SaveScreenshot("menu_classic.png"));
  Input::InjectKey(Key::Escape, true);
  h.Step();
  Input::InjectKey(Key::Escape, false);
  h.Step();
  ASSERT_TRUE(h.ClickButton("Play Button"));
  ASSERT_TRUE(h.PlayFromGarage());
  ASSERT_TRUE(h.StepUntilPlaying());
  ASSERT_TRUE(h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 60 * 20));
  test::ScriptedThumbs thumbs(h);
  // A moment of play: each frame is drawn, so the shot comes early.
  for (int i = 0; i < 90; ++i) {
    thumbs.Frame(true);
    h.Step();
  }
  EXPECT_TRUE(h.SaveScreenshot("hud_adventure.png"));
  thumbs.Lift();
  Input::InjectKey(Key::Escape, true);
  h.Step();
  Input::InjectKey(Key::Escape, false);
  h.Step(2);
  EXPECT_TRUE(h.SaveScreenshot("menu_pause.png"));
}

}  // namespace
}  // namespace vt
