/*
 * Checks the small records shared across the game: number ranges, cards, chest rewards and
 * collectibles. Integer ranges leave their maximum out of random draws but count it as inside for
 * inclusive tests and clamping, so the two uses of the same range differ at the top.
 */
#include "game/core/shared_records.h"

#include <gtest/gtest.h>

#include <set>

namespace vt {
namespace {

TEST(MinMax, IntegerDrawsExcludeTheMaximumFloatDrawsMayReachIt) {
  Random::Seed(7);
  std::set<int> ints;
  float highest = 0;
  for (int i = 0; i < 4000; ++i) {
    ints.insert(MinMaxInt(1, 4).Random());
    highest = std::max(highest, MinMaxFloat(1, 4).Random());
    float f = MinMaxFloat(1, 4).Random();
    ASSERT_GE(f, 1.f);
    ASSERT_LE(f, 4.f);
  }
  EXPECT_EQ(ints, (std::set<int>{1, 2, 3}));
  // About one draw in 300 lands above 3.99, so 4000 draws are expected to give some 13 of them.
  EXPECT_GT(highest, 3.99f);
  // An empty range returns its minimum.
  EXPECT_EQ(MinMaxInt(5, 5).Random(), 5);
}

TEST(MinMax, ContainsAndClamp) {
  MinMaxInt r(0, 14);
  EXPECT_TRUE(r.ContainsInclusive(14));
  EXPECT_FALSE(r.ContainsExclusive(14));
  EXPECT_TRUE(r.ContainsExclusive(13));
  EXPECT_FALSE(r.ContainsInclusive(-1));
  EXPECT_EQ(r.ClampInside(20), 14);
  EXPECT_EQ(MinMaxFloat(0.5f, 1.5f).ClampInside(0.f), 0.5f);
}

TEST(Cards, EqualByIdAndRewardsAddUp) {
  Card a{"tank0", 3, CardType::TankCard, Rarity::Common, true};
  Card b{"tank0", 9, CardType::TankCard, Rarity::Rare, false};
  // Count, rarity and the last flag differ here; the id alone decides.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, (Card{"tank1", 3, CardType::TankCard, Rarity::Common, true}));

  ChestRewards left{{a}, 10, 1};
  ChestRewards right{{b}, 5, 2};
  ChestRewards& result = (left += right);
  EXPECT_EQ(&result, &left);
  // Cards are appended and not merged, so two entries remain although they compare equal.
  EXPECT_EQ(left.cards.size(), 2u);
  EXPECT_EQ(left.coins, 15);
  EXPECT_EQ(left.gems, 3);
}

TEST(Cards, CollectibleMakesCardsWithItsNameWhenTheIdIsEmpty) {
  Collectible c;
  c.name = "Airstrike";
  c.cardType = CardType::BoosterCard;
  c.rarity = Rarity::Epic;
  Card card = c.CreateCards(4);
  EXPECT_EQ(card.id, "Airstrike");
  EXPECT_EQ(card.count, 4);
  EXPECT_EQ(card.type, CardType::BoosterCard);
  EXPECT_EQ(card.rarity, Rarity::Epic);
  c.id = "tank6_airstrike";
  EXPECT_EQ(c.CreateCards(1).id, "tank6_airstrike");
}

}  // namespace
}  // namespace vt
