// The shop and the reward calendar through the real app: purchases refused when short charge
// nothing, real-money packs say they are not sold here, daily offers hold for a day and renew on
// the next, and the calendar pays once a day and not on a clock set back.
#include <string>
#include <vector>

#include "app_harness.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/match/match_shell.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/services/date_time.h"
#include "game/shell/loading_screen.h"
#include "game/ui/count_text.h"
#include "game/ui/daily_offer_element.h"
#include "game/ui/menu_controller.h"
#include "game/ui/reward_calendar_popup.h"
#include "game/ui/shop_menu.h"

namespace vt {
namespace {

using test::AppHarness;

// The device clock, stepped by the test.
struct Clock {
  DateTime now = DateTime::FromCivil(2026, 6, 10, 9, 0);
  Clock() {
    GameClock::SetNowSource([this] { return now; });
  }
  ~Clock() { GameClock::SetNowSource(nullptr); }
};

std::filesystem::path ReturningPlayerDir() {
  const auto dir = AppHarness::NewDataDir();
  AppHarness first(dir);
  first.StepUntilPlaying();
  return dir;
}

bool Settled(AppHarness& h) {
  return h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown() && h.IsActive("Main Menu"); }, 60 * 30);
}

void Key(AppHarness& h, Key key) {
  Input::InjectKey(key, true);
  h.Step();
  Input::InjectKey(key, false);
  h.Step();
}

// Presses a node of the shop: the named node under `parent` (names repeat between packs).
bool Press(AppHarness& h, Node* node) {
  if (!node) return false;
  Input::InjectTap(node->GetComponent<RectTransform>()->ScreenRect().Center());
  h.Step(2);
  return true;
}

ShopMenu& Shop() { return *MenuController::GetMenu<ShopMenu>(); }

void SetCurrencies(int coins, int gems) {
  TankPrefs::SetInt("coins", coins);
  TankPrefs::SetInt("gems", gems);
  if (MenuController::instance) MenuController::instance->UpdateTopMenu();
}

// Opens the shop from the top bar and scrolls the given node into view.
void ShowInShop(AppHarness& h, Node* node) {
  ShopMenu& shop = Shop();
  const float viewTop = shop.viewport->ScreenRect().y + shop.viewport->ScreenRect().height;
  for (int i = 0; i < 20; ++i) {
    const Rect r = node->GetComponent<RectTransform>()->ScreenRect();
    if (r.y >= shop.viewport->ScreenRect().y && r.y + r.height <= viewTop) return;
    // Drag the content up by a little, as a finger would.
    const float offset = shop.ScrollOffset() + (r.y < shop.viewport->ScreenRect().y ? 200.f : -200.f);
    shop.contentContainer->SetAnchoredPosition({0, std::clamp(offset, 0.f, shop.MaxScrollOffset())});
    h.Step();
  }
}

TEST(Shop, PurchasesRefusedWhenShortChargeNothingAndPaidOnesChargeThePrice) {
  Random::Seed(5);
  Clock clock;
  const auto dir = ReturningPlayerDir();
  AppHarness h(dir);
  ASSERT_TRUE(Settled(h));
  // The top bar's gem shortcut opens the shop.
  ASSERT_TRUE(Press(h, MenuController::instance->topBuyGemsButton->GetNode()));
  h.Step(30);
  ASSERT_TRUE(h.IsActive("Shop Menu"));
  ShopMenu& shop = Shop();
  const std::vector<ShopItem> offers = PlayerDataManager::GetActiveDailyOffers();
  ASSERT_FALSE(offers.empty());
  auto offerOf = [&](CurrencyType c) -> int {
    for (size_t i = 0; i < offers.size(); ++i)
      if (offers[i].currency == c && shop.dailyOffers[i]) return static_cast<int>(i);
    return -1;
  };
  const Variables& v = PlayerDataManager::variables();
  struct Case {
    std::string what;
    Node* button;
    CurrencyType currency;
    int price;
    std::function<int()> granted;  // what the purchase gives, read from the player data
  };
  std::vector<Case> cases;
  for (CurrencyType c : {CurrencyType::Coins, CurrencyType::Gems}) {
    const int i = offerOf(c);
    if (i < 0) continue;
    const Tank* tank = v.GetTank(offers[static_cast<size_t>(i)].id);
    cases.push_back({std::string("daily offer for ") + (c == CurrencyType::Coins ? "coins" : "gems"),
                     shop.dailyOffers[static_cast<size_t>(i)]->mainButton->GetNode(), c, offers[static_cast<size_t>(i)].price,
                     [tank] { return PlayerDataManager::GetTankCardCount(*tank); }});
  }
  cases.push_back({"rare chest", shop.chestItems[1].button->GetNode(), CurrencyType::Gems, v.GetChest(Rarity::Rare).gemValue,
                   [] { return PlayerDataManager::GetCoins(); }});
  cases.push_back({"coin pack", shop.coinItems[1].button->GetNode(), CurrencyType::Gems, shop.coinItems[1].gemPrice,
                   [] { return PlayerDataManager::GetCoins(); }});
  ASSERT_GE(cases.size(), 3u);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int coins = c.currency == CurrencyType::Coins ? c.price - 1 : 5000;
    const int gems = c.currency == CurrencyType::Gems ? c.price - 1 : 50;
    SetCurrencies(coins, gems);
    const int before = c.granted();
    ShowInShop(h, c.button);
    ASSERT_TRUE(Press(h, c.button));
    // Refused: the popup says which currency is short, and nothing changed.
    ASSERT_TRUE(h.IsActive("Out Of Currency Popup"));
    EXPECT_EQ(h.IsActive("Coins Title"), c.currency == CurrencyType::Coins);
    EXPECT_EQ(h.IsActive("Gems Title"), c.currency == CurrencyType::Gems);
    EXPECT_EQ(PlayerDataManager::GetCoins(), coins);
    EXPECT_EQ(PlayerDataManager::GetGems(), gems);
    EXPECT_EQ(c.granted(), before);
    EXPECT_FALSE(h.IsActive("Chest Popup"));
    Key(h, Key::Escape);
    ASSERT_FALSE(h.IsActive("Out Of Currency Popup"));

    // With exactly the price it is bought, and exactly the price is taken.
    SetCurrencies(coins + (c.currency == CurrencyType::Coins), gems + (c.currency == CurrencyType::Gems));
    ASSERT_TRUE(Press(h, c.button));
    EXPECT_FALSE(h.IsActive("Out Of Currency Popup"));
    EXPECT_EQ(PlayerDataManager::GetCurrency(c.currency), 0);
    EXPECT_GT(c.granted(), before - (c.currency == CurrencyType::Coins ? 1 : 0));
    // Whatever opened over the shop (a chest, a new tank) closes with taps and the back key.
    for (int i = 0; i < 40 && MenuController::VisibleMenus().back().menu != &shop; ++i) {
      h.Step(30);
      Input::InjectTap({640, 360});
      h.Step();
    }
    ASSERT_EQ(MenuController::VisibleMenus().back().menu, &shop);
  }
  // A bought offer cannot be bought again: its button no longer answers.
  if (const int i = offerOf(CurrencyType::Coins); i >= 0) {
    EXPECT_TRUE(PlayerDataManager::GetActiveDailyOffers()[static_cast<size_t>(i)].bought);
    EXPECT_FALSE(shop.dailyOffers[static_cast<size_t>(i)]->mainButton->interactable);
  }
  AppHarness::RemoveDataDir(dir);
}

TEST(Shop, RealMoneyPacksArePricedButNotSoldOnTheDesktop) {
  const auto dir = ReturningPlayerDir();
  AppHarness h(dir);
  ASSERT_TRUE(Settled(h));
  // The plain shop (the side menu's button) opens at its top; the back key closes it.
  MatchShell::Get().OpenShop(0);
  h.Step(5);
  ASSERT_TRUE(h.IsActive("Shop Menu"));
  EXPECT_FLOAT_EQ(Shop().ScrollOffset(), 0.f);
  Key(h, Key::Escape);
  ASSERT_FALSE(h.IsActive("Shop Menu"));
  // The coin shortcut scrolls the shop down to its packs.
  ASSERT_TRUE(Press(h, MenuController::instance->topBuyCoinsButton->GetNode()));
  h.Step(40);
  ShopMenu& shop = Shop();
  ASSERT_FALSE(shop.gemItems.empty());
  EXPECT_FLOAT_EQ(shop.ScrollOffset(), shop.MaxScrollOffset());
  h.SaveScreenshot("shop_packs.png");
  const GemItem& pack = shop.gemItems[0];
  EXPECT_NE(pack.priceText->text.find("1.00"), std::string::npos) << pack.priceText->text;
  const int gems = PlayerDataManager::GetGems();
  ASSERT_TRUE(Press(h, pack.button->GetNode()));
  ASSERT_TRUE(h.IsActive("Notice Popup"));
  EXPECT_EQ(PlayerDataManager::GetGems(), gems);
  AppHarness::RemoveDataDir(dir);
}

TEST(Shop, DailyOffersHoldForTheDayAndRenewOnTheNext) {
  Random::Seed(8);
  Clock clock;
  const auto dir = ReturningPlayerDir();
  AppHarness h(dir);
  ASSERT_TRUE(Settled(h));
  ShopMenu::ScrollToSection(ShopMenu::Section::DailyOffers);
  h.Step(30);
  h.SaveScreenshot("shop.png");
  const std::vector<ShopItem> first = PlayerDataManager::GetActiveDailyOffers();
  ASSERT_FALSE(first.empty());
  // Buy one, so the next day's set can be told from today's.
  SetCurrencies(100000, 10000);
  const DailyOfferElement* tile = Shop().dailyOffers[0];
  ASSERT_NE(tile, nullptr);
  ASSERT_TRUE(Press(h, tile->mainButton->GetNode()));
  for (int i = 0; i < 20 && MenuController::VisibleMenus().back().menu != &Shop(); ++i) Key(h, Key::Escape);
  std::vector<ShopItem> bought = first;
  bought[0].bought = true;

  struct Step {
    const char* when;
    double hours;  // after the first opening
    bool sameSet;
  };
  for (const Step s : {Step{"an hour later", 1, true}, Step{"just before midnight", 14.9, true}, Step{"the next morning", 24, false}}) {
    SCOPED_TRACE(s.when);
    clock.now = DateTime::FromCivil(2026, 6, 10, 9, 0).AddHours(s.hours);
    Key(h, Key::Escape);  // out of the shop
    ASSERT_FALSE(h.IsActive("Shop Menu"));
    ShopMenu::ScrollToSection(ShopMenu::Section::DailyOffers);
    h.Step(5);
    const std::vector<ShopItem> now = PlayerDataManager::GetActiveDailyOffers();
    if (s.sameSet) {
      EXPECT_EQ(now, bought);
      EXPECT_FALSE(Shop().dailyOffers[0]->mainButton->interactable);
    } else {
      ASSERT_FALSE(now.empty());
      for (const ShopItem& o : now) EXPECT_FALSE(o.bought);
      EXPECT_TRUE(Shop().dailyOffers[0]->mainButton->interactable);
    }
  }
  AppHarness::RemoveDataDir(dir);
}

TEST(RewardCalendar, PaysOnceADayAndNotOnAClockSetBack) {
  Clock clock;
  const auto dir = ReturningPlayerDir();
  AppHarness h(dir);
  ASSERT_TRUE(Settled(h));
  const std::vector<int>& amounts = PlayerDataManager::variables().dailyBonusAmounts;
  RewardCalendarPopup* calendar = MenuController::GetMenu<RewardCalendarPopup>();
  auto openGarage = [&] {
    for (int i = 0; i < 10 && !h.IsActive("Main Menu"); ++i) Key(h, Key::Escape);
    EXPECT_TRUE(h.ClickButton("Play Button"));
    h.Step(30);
  };
  struct Visit {
    const char* when;
    DateTime at;
    bool pays;
    int day;  // the calendar's day, from 0
    bool byBackKey;
  };
  const DateTime start = DateTime::FromCivil(2026, 6, 10, 9, 0);
  const Visit visits[] = {
      {"the first day", start, true, 0, false},
      {"later the same day", start.AddHours(5), false, 0, false},
      {"the next day", start.AddDays(1), true, 1, true},
      {"the clock set back a day", start, false, 0, false},
      {"the clock set back further", start.AddDays(-3), false, 0, false},
      {"the day after, by the device clock", start.AddDays(2).AddHours(3), true, 2, false},
  };
  for (const Visit& v : visits) {
    SCOPED_TRACE(v.when);
    clock.now = v.at;
    const int gems = PlayerDataManager::GetGems();
    openGarage();
    ASSERT_TRUE(h.IsActive("Garage Menu"));
    EXPECT_EQ(h.IsActive("Reward Calendar Popup"), v.pays);
    if (!v.pays) {
      EXPECT_EQ(PlayerDataManager::GetGems(), gems);
      continue;
    }
    EXPECT_EQ(calendar->today, v.day);
    for (int d = 0; d < 7; ++d) EXPECT_EQ(calendar->rewardDays[static_cast<size_t>(d)].checkmark->GetNode()->ActiveSelf(), d < v.day);
    EXPECT_EQ(calendar->rewardDays[static_cast<size_t>(v.day)].dayText->text, Localisation::Get("Today"));
    if (v.day == 1) h.SaveScreenshot("reward_calendar.png");
    if (v.byBackKey) {
      Key(h, Key::Escape);
    } else {
      ASSERT_TRUE(Press(h, calendar->dailyRewardOkButton->GetNode()));
      ASSERT_TRUE(h.StepUntil([&] { return !h.IsActive("Reward Calendar Popup"); }, 60 * 4));
    }
    EXPECT_FALSE(h.IsActive("Reward Calendar Popup"));
    EXPECT_EQ(PlayerDataManager::GetGems(), gems + amounts[static_cast<size_t>(v.day)]);
  }
  AppHarness::RemoveDataDir(dir);
}

}  // namespace
}  // namespace vt
