// A new player's first minutes through the real app and its save files, played through the
// screens: the first start's match to its end, the main menu, the first chest with the new tank
// it deals, the garage's first upgrade for coins, the next match with the upgraded tank, and a
// restart that finds it all still there.
#include <gtest/gtest.h>

#include <string>

#include "app_harness.h"
#include <algorithm>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/platform/localisation.h"
#include "engine/ui/text.h"
#include "game/data/variables.h"
#include "game/match/scripted_player.h"
#include "game/results/game_end_menu.h"
#include "game/scenario/test_levers.h"
#include "game/ui/chest_popup.h"
#include "game/ui/garage_menu.h"
#include "game/ui/new_card_popup.h"
#include "game/vehicles/tank_container.h"
#include "scripted_thumbs.h"

namespace vt {
namespace {

using test::AppHarness;

bool ResultsShown() { return GameEndMenu::instance && GameEndMenu::instance->GetNode()->ActiveInHierarchy(); }

// A tap anywhere on the screen (the chest popup and the new-card popup listen for one).
void TapScreen(AppHarness& h) {
  Input::InjectTap({640, 360});
  h.Step();
}

// The scripted player's thumbs on the pads until the match ends on its results screen.
bool PlayToTheEnd(AppHarness& h, int maxFrames) {
  test::ScriptedThumbs thumbs(h);
  const bool ended = h.StepUntil(
      [&] {
        thumbs.Frame(false);
        return ResultsShown();
      },
      maxFrames);
  thumbs.Lift();
  return ended;
}

// Leaves the results through their button (twice when a promotion shows first).
bool BackToTheMainMenu(AppHarness& h) {
  // A roll still running ends at the first press; a promotion shows before the way out.
  for (int press = 0; press < 4 && ResultsShown(); ++press) {
    if (!h.ClickButton("Continue")) return false;
    h.Step(30);
  }
  return h.StepUntil([&] { return h.IsActive("Main Menu") && !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 60 * 15);
}

TEST(FirstMinutes, FirstMatchFirstChestNewTankFirstUpgradeAMatchWithItAndARestartKeepsItAll) {
  Random::Seed(3);
  const Variables& vars = Variables::instance();
  const Tank& cobra = *vars.GetTank(0);
  const auto dir = AppHarness::NewDataDir();
  int coinsAfterUpgrade = 0;
  std::string unlockedId;
  int unlockedCards = 0;
  {
    // First start: straight into an Adventure match, played until it ends.
    AppHarness h(dir);
    ASSERT_TRUE(h.StepUntilPlaying());
    EXPECT_FALSE(h.IsActive("Main Menu"));
    ASSERT_TRUE(PlayToTheEnd(h, 60 * 300)) << "the first match did not end within five minutes";
    ASSERT_TRUE(BackToTheMainMenu(h));

    // The first chest is ready at once: it opens, deals its cards, and presents the new tank.
    ASSERT_TRUE(TestLever::SeedNextChestWithNewTank(ChestProgressionType::Adventure));
    const int coinsBeforeChest = PlayerDataManager::GetCoins();
    ASSERT_TRUE(h.ClickButton("Adventure Chest Button"));
    h.Step(2);
    ASSERT_TRUE(h.IsActive("Chest Popup"));
    ChestPopup& chest = *MenuController::GetMenu<ChestPopup>();
    const ChestRewards dealt = chest.currentChestRewards;
    const auto newTank = std::find_if(dealt.cards.begin(), dealt.cards.end(),
                                      [](const Card& c) { return c.type == CardType::TankCard && c.isNew; });
    ASSERT_NE(newTank, dealt.cards.end());
    const Tank& unlocked = *vars.GetTank(newTank->id);
    EXPECT_FALSE(PlayerDataManager::IsTankLocked(unlocked));
    unlockedId = unlocked.id;
    unlockedCards = PlayerDataManager::GetTankCardCount(unlocked);
    EXPECT_EQ(PlayerDataManager::GetCoins(), coinsBeforeChest + dealt.coins);
    ASSERT_TRUE(h.StepUntil([&] { return chest.rewardingDone; }, 60 * 20));
    EXPECT_EQ(chest.elements.size(), chest.shopItems.size());
    h.SaveScreenshot("first_minutes_chest.png");
    bool presented = false;
    for (int i = 0; i < 12 && h.IsActive("Chest Popup"); ++i) {
      TapScreen(h);
      h.Step(60);
      if (h.IsActive("New Card Popup")) {
        const NewCardPopup& popup = *MenuController::GetMenu<NewCardPopup>();
        presented = presented || (popup.card && popup.card->id == unlocked.id);
      }
    }
    EXPECT_TRUE(presented) << "no new-card popup for " << unlocked.id;
    ASSERT_FALSE(h.IsActive("Chest Popup"));
    ASSERT_TRUE(h.IsActive("Main Menu"));

    // The garage: the Cobra, owned, one card, level 1, enough for its first level-up.
    ASSERT_TRUE(h.ClickButton("Play Button"));
    h.Step(2);
    ASSERT_TRUE(h.IsActive("Garage Menu"));
    h.DismissRewardCalendar();
    GarageMenu& garage = *MenuController::GetMenu<GarageMenu>();
    EXPECT_EQ(garage.tankIndex, 0);
    ASSERT_EQ(PlayerDataManager::GetTankUpgradeLevel(cobra), 0);
    const int price = vars.GetTankLevelUpCoins(cobra.rarity, 0);
    const int coins = PlayerDataManager::GetCoins();
    ASSERT_GE(coins, price) << "the first match paid too little for the first level-up";
    ASSERT_GE(PlayerDataManager::GetTankCardCount(cobra), vars.GetTankLevelUpCardsCumulative(cobra.rarity, 0));
    EXPECT_EQ(h.Find("Upgrade Button")->Find("Price")->GetComponent<Text>()->text, std::to_string(price));
    const auto statsBefore = garage.StatTargets();

    // The first upgrade: the level rises, the stat bars aim higher, the price is paid.
    ASSERT_TRUE(h.ClickButton("Upgrade Button"));
    h.Step(30);
    EXPECT_EQ(PlayerDataManager::GetTankUpgradeLevel(cobra), 1);
    EXPECT_EQ(PlayerDataManager::GetCoins(), coins - price);
    const auto statsAfter = garage.StatTargets();
    EXPECT_GT(statsAfter[0], statsBefore[0]);
    EXPECT_GT(statsAfter[1], statsBefore[1]);
    EXPECT_EQ(h.Find("Card")->Find("Level")->GetComponent<Text>()->text, Localisation::Get("Level", {{"LEVEL", "2"}}));
    EXPECT_EQ(h.Find("Top Bar")->Find("Coins/Value")->GetComponent<Text>()->text, std::to_string(coins - price));
    coinsAfterUpgrade = PlayerDataManager::GetCoins();

    // The next match is played with the upgraded tank.
    ASSERT_TRUE(h.ClickButton("Garage Play Button"));
    ASSERT_TRUE(h.StepUntilPlaying());
    TankContainer* tank = TankGame::instance->playerTankContainer.Get();
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(TankGame::instance->playerTank->id, cobra.id);
    EXPECT_EQ(tank->GetStats(), cobra.GetProgression(1, kMaxTankLevel));
    EXPECT_NE(tank->GetStats(), cobra.GetProgression(0, kMaxTankLevel));
    h.Step(60);
  }
  {
    // A restart: the save files still hold the level and what was left of the coins.
    AppHarness h(dir);
    ASSERT_TRUE(h.StepUntil([&] { return h.IsActive("Main Menu") && !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 60 * 20));
    EXPECT_EQ(PlayerDataManager::GetTankUpgradeLevel(cobra), 1);
    EXPECT_GE(PlayerDataManager::GetCoins(), coinsAfterUpgrade);
    EXPECT_EQ(PlayerDataManager::GetSelectedTank(), 0);
    EXPECT_EQ(PlayerDataManager::GetTankCardCount(*vars.GetTank(unlockedId)), unlockedCards);
    ASSERT_TRUE(h.ClickButton("Play Button"));
    h.Step(2);
    ASSERT_TRUE(h.IsActive("Garage Menu"));
    EXPECT_EQ(h.Find("Card")->Find("Level")->GetComponent<Text>()->text, Localisation::Get("Level", {{"LEVEL", "2"}}));
  }
  AppHarness::RemoveDataDir(dir);
}

}  // namespace
}  // namespace vt
