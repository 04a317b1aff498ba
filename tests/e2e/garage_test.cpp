// The garage and its booster popup, through the real app and its save files: every play path
// ends there, the tanks stand on its stage and test-fire, levels and unlocks are paid for, and
// what the player chose is what the match spawns.
#include <gtest/gtest.h>

#include <string>

#include "app_harness.h"
#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/combat/weapon.h"
#include "game/data/variables.h"
#include "game/meta/garage_stage.h"
#include "game/scenario/test_levers.h"
#include "game/ui/booster_popup.h"
#include "game/ui/garage_menu.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

using test::AppHarness;

bool Settled(AppHarness& h) {
  return h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 60 * 20);
}

// A data folder whose first start (straight into a match) has run.
std::filesystem::path ReturningPlayerDir() {
  const auto dir = AppHarness::NewDataDir();
  AppHarness first(dir);
  first.StepUntilPlaying();
  return dir;
}

// A text by its node's name, or by a path below a named node ("Card/Level").
std::string TextAt(AppHarness& h, const std::string& path) {
  const size_t slash = path.find('/');
  Node* n = h.Find(path.substr(0, slash));
  if (n && slash != std::string::npos) n = n->Find(path.substr(slash + 1));
  auto* t = n ? n->GetComponent<Text>() : nullptr;
  return t ? t->text : "<none>";
}

GarageMenu& Garage() { return *MenuController::GetMenu<GarageMenu>(); }

void Click(AppHarness& h, const std::string& button, int frames = 2) {
  ASSERT_TRUE(h.ClickButton(button)) << button;
  h.Step(frames);
}

// The back key: closes the newest popup (the out-of-currency one, without going to the shop).
void Back(AppHarness& h) {
  Input::InjectKey(Key::Escape, true);
  h.Step();
  Input::InjectKey(Key::Escape, false);
  h.Step();
}

// Shows menu position `index` with the arrows, as a player steps through the tanks.
void GoToTank(AppHarness& h, int index) {
  while (Garage().tankIndex < index) Click(h, "Next Button");
  while (Garage().tankIndex > index) Click(h, "Prev Button");
}

TEST(Garage, EveryPathEndsHereTheTanksTestFireAndUpgradesAndUnlocksArePaidFor) {
  const Variables& vars = Variables::instance();
  const auto dir = ReturningPlayerDir();
  {
    AppHarness h(dir);
    ASSERT_TRUE(Settled(h));
    ASSERT_TRUE(h.IsActive("Main Menu"));
    Click(h, "Play Button");
    ASSERT_TRUE(h.IsActive("Garage Menu"));
    h.DismissRewardCalendar();
    EXPECT_FALSE(h.IsActive("Main Menu"));
    GarageStage* stage = Garage().stage;
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->tanks.size(), vars.tankOrder.size());
    for (TankContainer* t : stage->tanks) EXPECT_NE(t, nullptr);
    const Tank& cobra = *vars.GetTank(0);
    EXPECT_EQ(TextAt(h, "Tank Name"), Localisation::Get(cobra.name));
    EXPECT_TRUE(h.IsActive("Garage Play Button"));
    EXPECT_FALSE(h.IsActive("Locked"));

    // Switching quickly never fires; resting on one tank for 0.75 s does.
    Click(h, "Next Button", 20);
    Click(h, "Prev Button", 20);
    EXPECT_EQ(Garage().testFires, 0);
    h.Step(60);
    EXPECT_GE(Garage().testFires, 1);
    EXPECT_GE(stage->WeaponOf(0)->projectilesLaunched, 1);
    h.SaveScreenshot("garage_common_tank0.png");

    // A locked paint is previewed on the tank with its lock; tapped again it is for sale, and
    // with no coins for it the notice opens and the stored paint stays the stock one.
    Click(h, "Paint2");
    EXPECT_TRUE(h.Find("Paint2")->Find("Lock")->ActiveSelf());
    EXPECT_EQ(PlayerDataManager::GetSelectedSkin(cobra), 0);
    Click(h, "Paint2");
    EXPECT_TRUE(h.IsActive("Out Of Currency Popup"));
    EXPECT_TRUE(PlayerDataManager::SkinLocked(cobra, 1));
    Back(h);
    Click(h, "Paint1");
    EXPECT_TRUE(h.Find("Paint1")->Find("Ok")->ActiveSelf());

    // Level-up with too few coins: the out-of-currency notice, nothing taken, level unchanged.
    TestLever::GiveTankCards(cobra, PlayerDataManager::GetCardsNeededForLevelUpCumulative(cobra));
    const int price = PlayerDataManager::GetCoinsNeededForLevelUp(cobra);
    ASSERT_GT(price, 0);
    TestLever::GiveCurrency(CurrencyType::Coins, price - 1 - PlayerDataManager::GetCoins());
    h.Step();
    Click(h, "Upgrade Button");
    EXPECT_TRUE(h.IsActive("Out Of Currency Popup"));
    EXPECT_EQ(PlayerDataManager::GetTankUpgradeLevel(cobra), 0);
    EXPECT_EQ(PlayerDataManager::GetCoins(), price - 1);
    Back(h);
    // With the coins: the level rises, the price is paid, the armour bar grows.
    TestLever::GiveCurrency(CurrencyType::Coins, 1);
    const float armourBefore = Garage().StatTargets()[0];
    Click(h, "Upgrade Button");
    EXPECT_EQ(PlayerDataManager::GetTankUpgradeLevel(cobra), 1);
    EXPECT_EQ(PlayerDataManager::GetCoins(), 0);
    EXPECT_GT(Garage().StatTargets()[0], armourBefore);
    EXPECT_EQ(TextAt(h, "Card/Level"), Localisation::Get("Level", {{"LEVEL", "2"}}));

    // A locked rare tank: padlock and gem price, no Play, the stored tank stays the Cobra.
    const int rareIndex = 3;
    const Tank& rare = *vars.GetTank(rareIndex);
    ASSERT_EQ(rare.rarity, Rarity::Rare);
    GoToTank(h, rareIndex);
    h.Step(60);
    EXPECT_TRUE(h.IsActive("Locked"));
    EXPECT_FALSE(h.IsActive("Garage Play Button"));
    EXPECT_TRUE(h.IsActive("Unlock Button"));
    EXPECT_EQ(TextAt(h, "Unlock Button/Price"), std::to_string(Garage().UnlockPrice()));
    EXPECT_EQ(PlayerDataManager::GetSelectedTank(), 0);
    h.SaveScreenshot("garage_locked_tank3.png");
    // Unlocked for gems: the gems go, the padlock lifts and the tank becomes the one to play.
    const int gems = Garage().UnlockPrice();
    TestLever::GiveCurrency(CurrencyType::Gems, gems + 5 - PlayerDataManager::GetGems());
    Click(h, "Unlock Button");
    EXPECT_EQ(PlayerDataManager::GetGems(), 5);
    EXPECT_FALSE(PlayerDataManager::IsTankLocked(rare));
    h.Step(60);
    EXPECT_EQ(PlayerDataManager::GetSelectedTank(), rareIndex);
    EXPECT_FALSE(h.IsActive("Locked"));
    EXPECT_TRUE(h.IsActive("Garage Play Button"));
    h.Step(60);
    h.SaveScreenshot("garage_rare_tank3.png");

    // An owned epic tank with its boosters.
    const int epicIndex = 6;
    const Tank& epic = *vars.GetTank(epicIndex);
    TestLever::GiveTankCards(epic, 12);
    TestLever::GiveBoosterCards(epic.boosters[0], 3);
    GoToTank(h, epicIndex);
    h.Step(90);
    EXPECT_TRUE(h.IsActive("Boosters Button"));
    h.SaveScreenshot("garage_epic_tank6.png");
    Click(h, "Boosters Button", 10);
    ASSERT_TRUE(h.IsActive("Booster Popup"));
    h.SaveScreenshot("boosters_tank6.png");
    Click(h, "Booster Back Button");
    EXPECT_FALSE(h.IsActive("Booster Popup"));
    EXPECT_EQ(PlayerDataManager::GetSelectedBoosterId(epic), epic.boosters[0]);

    // Play: the match spawns the tank shown, at its level.
    Click(h, "Garage Play Button");
    ASSERT_TRUE(h.StepUntilPlaying());
    EXPECT_EQ(TankGame::instance->playerTank->id, epic.id);
    EXPECT_FALSE(h.IsActive("Garage Menu"));
    EXPECT_EQ(TankGame::instance->playerTankContainer->FittedBooster()->id, epic.boosters[0]);
  }
  AppHarness::RemoveDataDir(dir);
}

TEST(Garage, EveryTankTestFiresItsOwnWeaponOnceItRestsInFront) {
  const Variables& vars = Variables::instance();
  const auto dir = ReturningPlayerDir();
  {
    AppHarness h(dir);
    ASSERT_TRUE(Settled(h));
    Click(h, "Play Button");
    ASSERT_TRUE(h.IsActive("Garage Menu"));
    h.DismissRewardCalendar();
    for (int i = 0; i < static_cast<int>(vars.tankOrder.size()); ++i) {
      const Tank& tank = *vars.GetTank(i);
      SCOPED_TRACE(tank.id);
      GoToTank(h, i);
      // Every stat bar shows something and stays in its frame, the walker's too.
      for (float bar : Garage().StatTargets()) {
        EXPECT_GT(bar, 0.15f);
        EXPECT_LE(bar, 1.f);
      }
      const int fires = Garage().testFires;
      h.Step(70);
      EXPECT_EQ(Garage().testFires, fires + 1);
      if (i == static_cast<int>(vars.tankOrder.size()) - 1) h.SaveScreenshot("garage_locked_" + tank.id + ".png");
      const Weapon& w = *Garage().stage->WeaponOf(i);
      const BulletType type = tank.bullet.type;
      // The flame and the bolt are held on for a moment, the others have fired a second later.
      const bool held = type == BulletType::Flame || type == BulletType::Lightning;
      if (held) {
        EXPECT_TRUE(w.WantingToShoot);
      }
      h.Step(60);
      if (type == BulletType::Small) {
        EXPECT_GT(w.smallShotsFired, 0);
      } else if (!held) {
        EXPECT_GT(w.projectilesLaunched, 0);
      }
    }
  }
  AppHarness::RemoveDataDir(dir);
}

// Booster level-ups refused for each thing the player is short of, each charging nothing.
TEST(Garage, BoosterLevelUpsRefusedWhenShortChargeNothing) {
  const Variables& vars = Variables::instance();
  const auto dir = ReturningPlayerDir();
  {
    AppHarness h(dir);
    ASSERT_TRUE(Settled(h));
    const Tank& cobra = *vars.GetTank(0);
    const std::string booster = cobra.boosters[0];
    const int price = vars.GetBoosterLevelUpPriceForNextLevel(0);
    const int cards = vars.GetBoosterCardCountNextLevel(0);
    ASSERT_GT(price, 0);
    ASSERT_GT(cards, 1);
    struct Case {
      const char* what;
      int cards, coins;
      bool levels;
    } cases[] = {
        {"no cards at all", 0, price, false},
        {"one card short", cards - 1, price, false},
        {"one coin short", cards, price - 1, false},
        {"enough of both", cards, price, true},
    };
    Click(h, "Play Button");
    ASSERT_TRUE(h.IsActive("Garage Menu"));
    h.DismissRewardCalendar();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      TestLever::GiveBoosterCards(booster, c.cards - PlayerDataManager::GetBoosterCardCount(booster));
      TestLever::GiveCurrency(CurrencyType::Coins, c.coins - PlayerDataManager::GetCoins());
      if (c.cards > 0) PlayerDataManager::SetSelectedBooster(cobra, booster);
      Click(h, "Boosters Button", 5);
      ASSERT_TRUE(h.IsActive("Booster Popup"));
      BoosterPopup& popup = *MenuController::GetMenu<BoosterPopup>();
      popup.SetSelectedBooster(booster);
      h.Step();
      // Short of cards the level-up is not offered at all; short of coins it says so.
      EXPECT_EQ(h.IsActive("Booster Coins Button"), c.cards >= cards);
      if (h.IsActive("Booster Coins Button")) Click(h, "Booster Coins Button");
      else popup.BuyBoosterCoins();
      h.Step(2);
      EXPECT_EQ(PlayerDataManager::GetBoosterLevel(booster), c.levels ? 1 : 0);
      EXPECT_EQ(PlayerDataManager::GetCoins(), c.levels ? 0 : c.coins);
      EXPECT_EQ(PlayerDataManager::GetBoosterCardCount(booster), c.cards);
      EXPECT_EQ(h.IsActive("Out Of Currency Popup"), !c.levels && c.cards >= cards);
      if (h.IsActive("Out Of Currency Popup")) Back(h);
      Click(h, "Booster Back Button");
    }
  }
  AppHarness::RemoveDataDir(dir);
}

}  // namespace
}  // namespace vt
