// Opening chests through the real app: the contents are credited before the chest even shakes,
// taps are ignored while it is closed, the cards are dealt one by one, a tap deals the rest at
// once, new tanks are presented in turn, and closing the popup at any moment keeps everything.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "app_harness.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/save/player_data_manager.h"
#include "game/shell/loading_screen.h"
#include "game/ui/card_element.h"
#include "game/ui/chest_popup.h"
#include "game/ui/count_text.h"
#include "game/ui/menu_controller.h"
#include "game/ui/main_menu.h"
#include "game/ui/new_card_popup.h"
#include "game/ui/progress_chest_button.h"
#include "game/match/match_shell.h"

namespace vt {
namespace {

using test::AppHarness;

// What the player owns that a chest can change.
struct Holdings {
  int coins = 0, gems = 0;
  std::map<std::string, int> cards;
  bool operator==(const Holdings&) const = default;
};

Holdings Now() {
  Holdings h{PlayerDataManager::GetCoins(), PlayerDataManager::GetGems(), {}};
  const Variables& v = PlayerDataManager::variables();
  for (const Tank& t : v.tanks) h.cards[t.id] = PlayerDataManager::GetTankCardCount(t);
  for (const Booster& b : v.boosters) h.cards[b.id] = PlayerDataManager::GetBoosterCardCount(b.id);
  return h;
}

Holdings With(Holdings h, const ChestRewards& r) {
  h.coins += r.coins;
  h.gems += r.gems;
  for (const Card& c : r.cards) h.cards[c.id] += c.count;
  return h;
}

std::filesystem::path ReturningPlayerDir() {
  const auto dir = AppHarness::NewDataDir();
  AppHarness first(dir);
  first.StepUntilPlaying();
  return dir;
}

bool Settled(AppHarness& h) {
  return h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown() && h.IsActive("Main Menu"); }, 60 * 30);
}

void TapScreen(AppHarness& h) {
  Input::InjectTap({640, 360});
  h.Step();
}

int ShownTiles(const ChestPopup& p) {
  int n = 0;
  for (const CardElement* e : p.elements) n += e->GetNode()->ActiveSelf() ? 1 : 0;
  return n;
}

TEST(ChestPopup, AnEpicChestIsCreditedAtOnceDealtCardByCardAndPresentsItsNewTanksInTurn) {
  Random::Seed(11);
  const auto dir = ReturningPlayerDir();
  AppHarness h(dir);
  ASSERT_TRUE(Settled(h));
  const Holdings before = Now();
  int onComplete = 0;
  ChestPopup* popup = ChestPopup::Open(Rarity::Epic, [&] { ++onComplete; });
  ASSERT_NE(popup, nullptr);
  const ChestRewards rewards = popup->currentChestRewards;
  ASSERT_FALSE(rewards.cards.empty());
  EXPECT_EQ(Now(), With(before, rewards)) << "credited before the chest is even shown";
  // One tile per card, then the gems (when any) and always the coins.
  ASSERT_EQ(popup->elements.size(), rewards.cards.size() + (rewards.gems > 0 ? 1 : 0) + 1);
  EXPECT_EQ(popup->shopItems.back().type, ShopItemType::Coin);
  EXPECT_EQ(popup->shopItems.back().count, rewards.coins);

  // Closed: taps and the back key do nothing; the top bar still shows the totals from before.
  h.Step(20);
  TapScreen(h);
  Input::InjectKey(Key::Escape, true);
  h.Step();
  Input::InjectKey(Key::Escape, false);
  h.Step();
  EXPECT_TRUE(popup->GetNode()->ActiveSelf());
  EXPECT_FALSE(popup->chestExploded);
  EXPECT_EQ(ShownTiles(*popup), 0);
  EXPECT_EQ(MenuController::instance->topTotalCoinsText->Value(), before.coins);

  // The burst, then the cards one at a time.
  ASSERT_TRUE(h.StepUntil([&] { return ShownTiles(*popup) == 2; }, 60 * 5));
  EXPECT_TRUE(popup->chestExploded);
  EXPECT_FALSE(popup->rewardingDone);
  h.Step(8);
  h.SaveScreenshot("chest_popup_mid_deal.png");

  // A tap deals the rest at once in their final state.
  TapScreen(h);
  EXPECT_EQ(ShownTiles(*popup), static_cast<int>(popup->elements.size()));
  EXPECT_TRUE(popup->rewardingDone);
  h.Step(2);
  h.SaveScreenshot("chest_popup_dealt.png");

  // Each new tank in turn, the one pushed last first; a tap finishes its animation, the next closes it.
  std::vector<std::string> expected;
  for (auto it = popup->newCards.rbegin(); it != popup->newCards.rend(); ++it) expected.push_back(it->first->id);
  std::vector<std::string> presented;
  NewCardPopup* card = MenuController::GetMenu<NewCardPopup>();
  for (size_t i = 0; i < expected.size(); ++i) {
    TapScreen(h);
    ASSERT_TRUE(card->GetNode()->ActiveSelf());
    presented.push_back(card->card->id);
    EXPECT_FALSE(card->animationDone);
    h.Step(3);
    if (i == 0) h.SaveScreenshot("new_card_popup_opening.png");
    TapScreen(h);
    EXPECT_TRUE(card->animationDone);
    if (i == 0) h.SaveScreenshot("new_card_popup.png");
    TapScreen(h);
    EXPECT_FALSE(card->GetNode()->ActiveSelf());
    EXPECT_TRUE(popup->GetNode()->ActiveSelf());
  }
  EXPECT_EQ(presented, expected);

  TapScreen(h);
  EXPECT_FALSE(popup->GetNode()->ActiveSelf());
  EXPECT_EQ(onComplete, 1);
  EXPECT_EQ(MenuController::instance->topTotalCoinsText->Value(), before.coins + rewards.coins);
  EXPECT_EQ(MenuController::instance->topTotalGemsText->Value(), before.gems + rewards.gems);
  EXPECT_EQ(Now(), With(before, rewards));
}

TEST(ChestPopup, ClosedAtAnyMomentTheChestKeepsItsWholeContents) {
  const auto dir = ReturningPlayerDir();
  struct Case {
    const char* when;
    int frames;  // after opening
  };
  const Case cases[] = {{"at once", 0}, {"during the windup", 50}, {"mid-deal", 60 * 3}, {"after the deal", 60 * 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    Holdings expected;
    {
      AppHarness h(dir);
      ASSERT_TRUE(Settled(h));
      const Holdings before = Now();
      int onComplete = 0;
      ChestPopup* popup = ChestPopup::Open(Rarity::Rare, [&] { ++onComplete; });
      ASSERT_NE(popup, nullptr);
      expected = With(before, popup->currentChestRewards);
      h.Step(c.frames);
      MenuController::HideMenu<ChestPopup>();
      h.Step(2);
      EXPECT_EQ(onComplete, 1);
      EXPECT_EQ(Now(), expected);
      // The counters show the true totals, whatever was still in the air.
      EXPECT_EQ(MenuController::instance->topTotalCoinsText->Value(), expected.coins);
      EXPECT_EQ(MenuController::instance->topTotalGemsText->Value(), expected.gems);
      h.Step(60 * 2);
      EXPECT_EQ(MenuController::instance->topTotalCoinsText->Value(), expected.coins);
    }
    // And a restart reads it back from the save files.
    AppHarness again(dir);
    ASSERT_TRUE(Settled(again));
    EXPECT_EQ(Now(), expected);
  }
  AppHarness::RemoveDataDir(dir);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

ProgressChestButton* ChestButton(ChestProgressionType type) {
  MainMenu* main = MenuController::GetMenu<MainMenu>();
  return type == ChestProgressionType::Pvp ? main->pvpChest : main->adventureChest;
}

TEST(ProgressChests, TheFirstAdventureChestIsReadyAtOnceAndOpensFromTheMainMenu) {
  const auto dir = ReturningPlayerDir();
  AppHarness h(dir);
  ASSERT_TRUE(Settled(h));
  const int needed = PlayerDataManager::variables().GetChestPointsNeeded(ChestProgressionType::Adventure);
  ASSERT_GE(PlayerDataManager::GetChestProgress(ChestProgressionType::Adventure), needed);
  ProgressChestButton* adventure = ChestButton(ChestProgressionType::Adventure);
  ProgressChestButton* arena = ChestButton(ChestProgressionType::Pvp);
  EXPECT_TRUE(adventure->openable);
  EXPECT_TRUE(adventure->openableIcon->ActiveInHierarchy());
  EXPECT_FALSE(arena->openable);
  // The full chest shakes every 6 s: 1 s of wobble, then 5 s still.
  int shaking = 0;
  float widest = 0;
  for (int i = 0; i < 60 * 6; ++i) {
    h.Step();
    const float angle = std::abs(adventure->button->GetNode()->LocalEulerAngles().z);
    widest = std::max(widest, angle);
    shaking += angle > 0 ? 1 : 0;
  }
  EXPECT_GT(widest, 3.f);
  EXPECT_LE(widest, 7.01f);
  EXPECT_NEAR(shaking, 60, 6);
  h.SaveScreenshot("main_menu_progress_chests.png");

  // A chest that is not full does nothing when pressed.
  ASSERT_TRUE(h.ClickButton("Arena Chest Button"));
  h.Step(2);
  EXPECT_FALSE(h.IsActive("Chest Popup"));

  const Rarity rarity = PlayerDataManager::GetNextChestRarity(ChestProgressionType::Adventure);
  const int progress = PlayerDataManager::GetChestProgress(ChestProgressionType::Adventure);
  ASSERT_TRUE(h.ClickButton("Adventure Chest Button"));
  h.Step(2);
  ASSERT_TRUE(h.IsActive("Chest Popup"));
  EXPECT_EQ(MenuController::GetMenu<ChestPopup>()->currentOptions->rarity, rarity);
  EXPECT_EQ(PlayerDataManager::GetChestProgress(ChestProgressionType::Adventure), progress - needed);
  // Deal it out and close it: the main menu's chest is back to collecting.
  for (int i = 0; i < 12 && h.IsActive("Chest Popup"); ++i) {
    h.Step(60 * 3);
    TapScreen(h);
  }
  EXPECT_FALSE(h.IsActive("Chest Popup"));
  EXPECT_FALSE(adventure->openable);
  AppHarness::RemoveDataDir(dir);
}

TEST(ProgressChests, StarsEarnedInAMatchFlyIntoTheirChestWhenTheMainMenuShowsAgain) {
  const auto dir = ReturningPlayerDir();
  AppHarness h(dir);
  ASSERT_TRUE(Settled(h));
  ProgressChestButton* arena = ChestButton(ChestProgressionType::Pvp);
  const int before = PlayerDataManager::GetChestProgress(ChestProgressionType::Pvp);
  // Away from the main menu, an arena win stores its point and hands the front end its star,
  // as the arena verdict does.
  ASSERT_TRUE(h.ClickButton("Classic Button"));
  h.Step(2);
  ASSERT_FALSE(h.IsActive("Main Menu"));
  PlayerDataManager::AddToChestProgress(ChestProgressionType::Pvp, 2);
  MatchShell::Get().AddStarsFromGameMode(GameMode::Arena, 1);
  MatchShell::Get().AddStarsFromGameMode(GameMode::Arena2v2, 1);
  Input::InjectKey(Key::Escape, true);
  h.Step();
  Input::InjectKey(Key::Escape, false);
  h.Step();
  ASSERT_TRUE(h.IsActive("Main Menu"));
  // The chest shows the old progress until the stars land, then counts them on.
  EXPECT_EQ(arena->progressText->Value(), before);
  h.Step(20);
  h.SaveScreenshot("main_menu_stars_flying.png");
  ASSERT_TRUE(h.StepUntil([&] { return arena->progressText->Value() == before + 2; }, 60 * 3));
  EXPECT_FALSE(MenuController::GetMenu<MainMenu>()->HaveStarsToAdd());
  AppHarness::RemoveDataDir(dir);
}

}  // namespace
}  // namespace vt
