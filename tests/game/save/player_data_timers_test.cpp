/*
 * Drives the parts of the player data that depend on the clock or on chance: chests, the daily
 * bonus, the easter egg, the daily offers and the Facebook prompt. A test moves time by assigning
 * `now`, and the next PDM call works with that time. Random results are either fed a fixed draw or
 * checked as bounds over many seeds. Effects are read back through the getters, through the raw
 * TankPrefs keys, or from the calls that the recording services noted.
 */
#include <set>

#include "tests/game/save/player_data_fixture.h"

namespace vt::test {
using PDM = PlayerDataManager;
using PlayerDataTimersTest = PlayerDataTest;

TEST_F(PlayerDataTimersTest, OpeningAProgressChestCarriesTheSurplusOver) {
  // Ten points fill this chest: 12 reads as 1.2, and opening takes 10 away and leaves 2.
  PDM::SetChestProgress(ChestProgressionType::Pvp, 12);
  EXPECT_TRUE(PDM::IsReadyToOpenChest(ChestProgressionType::Pvp));
  EXPECT_FLOAT_EQ(PDM::GetChestProgressPercentage(ChestProgressionType::Pvp), 1.2f);
  PDM::ChestOpened(ChestProgressionType::Pvp);
  EXPECT_EQ(PDM::GetChestProgress(ChestProgressionType::Pvp), 2);
  EXPECT_FALSE(PDM::IsReadyToOpenChest(ChestProgressionType::Pvp));
  // The rarity is stored per chest type, so opening the Pvp chest must not create the Adventure
  // key.
  EXPECT_TRUE(TankPrefs::HasKey("chestRarityPvp"));
  EXPECT_FALSE(TankPrefs::HasKey("chestRarityAdventure"));
}

TEST_F(PlayerDataTimersTest, NextChestRarityWalksTheWeights) {
  // Weights 70, 25, 5: r = 100 × draw.
  struct Case {
    // A draw on a boundary belongs to the next rarity: 0.70 gives 70, which is no longer Common,
    // and 0.95 gives 95 = 70 + 25, which is Epic. A draw of exactly 1 reaches the full sum of 100
    // and must still give Epic.
    float draw;
    Rarity expected;
  } cases[] = {{0.f, Rarity::Common}, {0.6999f, Rarity::Common}, {0.70f, Rarity::Rare}, {0.9499f, Rarity::Rare},
               {0.95f, Rarity::Epic}, {1.f, Rarity::Epic}};
  for (const Case& c : cases) EXPECT_EQ(PDM::ChestRarityForDraw(c.draw), c.expected) << c.draw;
}

TEST_F(PlayerDataTimersTest, CalendarWindowsFollowMidnights) {
  EXPECT_TRUE(PDM::IsTimeForDailyBonus());
  EXPECT_EQ(PDM::GetDailyBonusIndex(), 0);  // before the first reward ever

  // One minute before midnight, so a window counted as 24 hours from the claim would fail the
  // steps below.
  now = DateTime::FromCivil(2026, 12, 23, 23, 59, 0);
  PDM::GetDailyBonusAndSetNext();
  EXPECT_EQ(PDM::GetGems(), 1);
  EXPECT_TRUE(Recorded().calls.Contains("DailyReward(1,1)"));
  EXPECT_FALSE(PDM::IsTimeForDailyBonus());
  // -1 means that there is nothing to take at the moment.
  EXPECT_EQ(PDM::GetDailyBonusIndex(), -1);

  struct Step {
    DateTime at;
    // The index expected before any claim in this step.
    int index;
    // The first step claims although the index is -1; such a claim must neither pay nor move the
    // window.
    bool take;
  } steps[] = {
      {DateTime::FromCivil(2026, 12, 23, 23, 59, 59), -1, true},  // still today: nothing to take
      {DateTime::FromCivil(2026, 12, 24, 0, 0, 1), 1, true},      // next day: day 2
      {DateTime::FromCivil(2026, 12, 25, 12, 0, 0), 2, false},    // a day later: day 3 open ...
      {DateTime::FromCivil(2026, 12, 26, 0, 0, 1), 0, true},      // ... and missed: back to day 1
  };
  for (const Step& s : steps) {
    now = s.at;
    EXPECT_EQ(PDM::GetDailyBonusIndex(), s.index) << now.ToGeneralString();
    if (s.take) PDM::GetDailyBonusAndSetNext();
  }
  // 1 gem from the claim above, 2 for day 2 and 1 after the missed day; the refused claim added
  // nothing.
  EXPECT_EQ(PDM::GetGems(), 1 + 2 + 1);
  // The claim on the 26th paid index 0, so index 1 is next, open for the whole of the 27th.
  EXPECT_EQ(TankPrefs::GetInt("dailyBonusIndex"), 1);
  EXPECT_EQ(TankPrefs::GetString("nextDailyBonusBeginTime"), "12/27/2026 00:00:00");
  EXPECT_EQ(TankPrefs::GetString("nextDailyBonusEndTime"), "12/28/2026 00:00:00");
}

TEST_F(PlayerDataTimersTest, DailyChestReopensAtTheNextMidnight) {
  EXPECT_TRUE(PDM::IsDailyChestReady());
  PDM::DailyChestOpened();
  EXPECT_FALSE(PDM::IsDailyChestReady());
  // The whole list is compared, so order counts: the old notification is removed before the new
  // one is scheduled. It is due at 10:00, although the chest is ready from midnight.
  EXPECT_EQ(Recorded().calls.Lines(),
            (std::vector<std::string>{"ClearBadge()", "RemoveScheduled(chestReady)",
                                      "Schedule(ChestReadyNotification,chestReady,12/24/2026 10:00:00)"}));
  now = DateTime::FromCivil(2026, 12, 23, 23, 59, 59);
  EXPECT_FALSE(PDM::IsDailyChestReady());
  EXPECT_FALSE(PDM::IsTimeForDailyChestAlert());
  now = DateTime::FromCivil(2026, 12, 24, 0, 0, 1);
  EXPECT_TRUE(PDM::IsDailyChestReady());
  EXPECT_TRUE(PDM::IsTimeForDailyChestAlert());

  // Drops the calls made by opening, so that the checks below start from an empty record.
  Recorded().calls.Clear();
  Recorded().rewardedVideoAvailable = true;
  PDM::HandleDailyChestNotification();
  // Ten minutes after the current 00:00:01.
  EXPECT_TRUE(Recorded().calls.Contains("Schedule(ChestReadyNotification,chestUnopened,12/24/2026 00:10:01)"));
  Recorded().rewardedVideoAvailable = false;
  PDM::HandleDailyChestNotification();
  EXPECT_TRUE(Recorded().calls.Contains("RemoveScheduled(chestUnopened)"));
}

TEST_F(PlayerDataTimersTest, EasterEggPaysOncePerDay) {
  EXPECT_TRUE(PDM::IsTimeForEasterEgg());
  PDM::CollectEasterEgg();
  EXPECT_EQ(PDM::GetCoins(), 25);
  EXPECT_FALSE(PDM::IsTimeForEasterEgg());
  now = DateTime::FromCivil(2026, 12, 24, 0, 0, 1);
  EXPECT_TRUE(PDM::IsTimeForEasterEgg());
}

namespace {
// Holds the rules that any generated set must keep, whatever the seed: positions match indexes, no
// tank appears twice, and gem offers for single premium cards precede coin offers of at least 3
// cards.
void ExpectSoundOffers(const std::vector<ShopItem>& offers) {
  std::set<std::string> ids;
  bool seenCoins = false;
  for (size_t i = 0; i < offers.size(); ++i) {
    const ShopItem& o = offers[i];
    EXPECT_EQ(o.index, static_cast<int>(i));
    EXPECT_GE(o.price, 1);
    EXPECT_TRUE(ids.insert(o.id).second) << "a tank offered twice: " << o.id;
    if (o.currency == CurrencyType::Gems) {
      EXPECT_FALSE(seenCoins) << "gem offers come first";
      EXPECT_EQ(o.count, 1);
      EXPECT_EQ(o.type, ShopItemType::PremiumCard);
    } else {
      seenCoins = true;
      EXPECT_GE(o.count, 3);
      EXPECT_EQ(o.type, ShopItemType::TankCard);
    }
  }
}
}  // namespace

TEST_F(PlayerDataTimersTest, DailyOfferSets) {
  struct Case {
    const char* name;
    bool firstDay;
    std::vector<std::pair<int, int>> cards;  // tank index, cards
    size_t minOffers, maxOffers;
  } cases[] = {
      {"first day, first tank at 1 card", true, {{0, 1}}, 2, 2},
      {"first day, first tank at 12 cards: the usual set", true, {{0, 12}, {3, 1}}, 2, 4},
      {"a later day with a few owned tanks", false, {{0, 5}, {1, 3}, {4, 2}}, 2, 4},
      {"every tank complete", false, {{0, 99}, {1, 99}, {2, 99}, {3, 99}, {4, 99}, {5, 99}, {6, 99}, {7, 99}, {8, 99}}, 0, 0},
      {"all owned, one incomplete", false, {{0, 99}, {1, 99}, {2, 99}, {3, 99}, {4, 99}, {5, 99}, {6, 99}, {7, 99}, {8, 1}}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts left by the previous case would otherwise change which tanks can be offered.
    for (const Tank& t : vars->tanks) PDM::SetTankCardCount(t, 0);
    for (auto [i, n] : c.cards) PDM::SetTankCardCount(T(i), n);
    // The sets are random, so the bounds must hold for each of 40 repeatable seeds.
    for (int seed = 0; seed < 40; ++seed) {
      Random::Seed(static_cast<uint64_t>(seed));
      PDM::SetFirstOnline(now.Date());
      // The first online day is today, so moving the clock two days on makes this a later day. It
      // is moved back after generating, or the date would drift with each seed.
      if (!c.firstDay) now = now.AddDays(2);
      const auto offers = PDM::GenerateDailyOffers();
      if (!c.firstDay) now = now.AddDays(-2);
      EXPECT_GE(offers.size(), c.minOffers);
      EXPECT_LE(offers.size(), c.maxOffers);
      ExpectSoundOffers(offers);
      // Only the first row passes this test: one gem offer for some other tank, then 4 to 6 cards
      // for tank0.
      if (c.firstDay && c.maxOffers == 2) {
        ASSERT_EQ(offers.size(), 2u);
        EXPECT_EQ(offers[0].currency, CurrencyType::Gems);
        EXPECT_NE(offers[0].id, "tank0");
        EXPECT_EQ(offers[1].id, "tank0");
        EXPECT_GE(offers[1].count, 4);
        EXPECT_LE(offers[1].count, 6);
      }
    }
  }
}

TEST_F(PlayerDataTimersTest, OfferPriceFollowsValueDiscountAndCards) {
  Random::Seed(3);
  // Rare card value 3; coins: unit = 140 / 14 = 10; 5 cards at a discount d in 0.1…0.3.
  const ShopItem coins = PDM::GenerateDailyOffer(T(3), 5, CurrencyType::Coins);
  EXPECT_EQ(coins.count, 5);
  // The full price is 3 × 10 × 5 = 150; 30 % off gives 105 and 10 % off gives 135.
  EXPECT_GE(coins.price, 105);
  EXPECT_LE(coins.price, 135);
  EXPECT_EQ(coins.rarity, Rarity::Rare);
  // A coin offer has at least 3 cards, even when 1 is asked for.
  EXPECT_EQ(PDM::GenerateDailyOffer(T(3), 1, CurrencyType::Coins).count, 3);
  // Gems: unit = 10 × 1.5; one card of value 8 at 10 % or 20 % off: 108 or 96.
  const ShopItem gems = PDM::GenerateDailyOffer(T(6), 9, CurrencyType::Gems);
  // Nine cards were asked for, but a gem offer holds one: 15 × 8 = 120 before the discount.
  EXPECT_EQ(gems.count, 1);
  EXPECT_TRUE(gems.price == 108 || gems.price == 96) << gems.price;
  EXPECT_TRUE(gems.discount == 10 || gems.discount == 20);
}

TEST_F(PlayerDataTimersTest, BuyingAnOfferOnceAndCardsFromElsewhereUpdateTheSet) {
  EXPECT_FALSE(PDM::HasActiveDailyOffer());
  EXPECT_FALSE(PDM::BuyDailyOffer(0));
  PDM::SetTankCardCount(T(0), 5);
  // One card short of complete, so the single card added below finishes this tank.
  PDM::SetTankCardCount(T(3), 13);
  std::vector<ShopItem> set = {
      ShopItem{0, ShopItemType::PremiumCard, Rarity::Epic, CurrencyType::Gems, 96, 20, "tank7", 1, false, false},
      ShopItem{1, ShopItemType::TankCard, Rarity::Rare, CurrencyType::Coins, 120, 15, "tank3", 4, false, false},
      ShopItem{2, ShopItemType::TankCard, Rarity::Common, CurrencyType::Coins, 40, 25, "tank0", 6, false, false},
  };
  PDM::SetDailyOffers(set);
  PDM::SetDailyOfferTime();
  EXPECT_TRUE(PDM::HasActiveDailyOffer());
  EXPECT_EQ(PDM::GetActiveDailyOffers(), set);
  EXPECT_TRUE(PDM::BuyDailyOffer(2));
  // Both refused purchases, one already bought and one past the end of the set, must leave this
  // text unchanged.
  const std::string stored = TankPrefs::GetString("currentDailyOffers");
  EXPECT_FALSE(PDM::BuyDailyOffer(2));
  EXPECT_FALSE(PDM::BuyDailyOffer(3));
  EXPECT_EQ(TankPrefs::GetString("currentDailyOffers"), stored);

  PDM::AddTankCards("tank7", 1);  // just owned: its gem offer counts as bought
  PDM::AddTankCards("tank3", 1);  // now complete: its offer goes
  auto offers = PDM::GetActiveDailyOffers();
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[0].id, "tank7");
  EXPECT_TRUE(offers[0].bought);
  EXPECT_EQ(offers[1].id, "tank0");

  // The end of the window is exclusive: at exactly midnight the set is no longer active.
  now = DateTime::FromCivil(2026, 12, 24, 0, 0, 0);
  EXPECT_FALSE(PDM::HasActiveDailyOffer());
  // Text cut off in the middle must read as an empty set.
  TankPrefs::SetString("currentDailyOffers", "[{\"Index\":");
  EXPECT_TRUE(PDM::GetActiveDailyOffers().empty());
}

TEST_F(PlayerDataTimersTest, FacebookPromptAfterTwoArenaMatches) {
  PDM::PvpGamePlayed();
  EXPECT_FALSE(PDM::IsTimeForFacebookPrompt());
  PDM::PvpGamePlayed();
  EXPECT_TRUE(PDM::IsTimeForFacebookPrompt());
  Recorded().facebookConnected = true;
  EXPECT_FALSE(PDM::IsTimeForFacebookPrompt());
}

}  // namespace vt::test
