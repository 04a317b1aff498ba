/*
 * Checks what a chest may contain, using the small configuration of the player data fixture. The
 * tests set card counts, seed the random generator and generate rewards, either for a whole chest
 * or for its tank or booster part alone. Many seeds are tried because the rules must hold for
 * whatever is drawn, and a fixed seed makes a failure repeatable. Edits to the chest settings go
 * straight into the shared Variables object, so they have to come before the generating call.
 */
#include <set>

#include "engine/core/log.h"
#include "tests/game/save/player_data_fixture.h"

namespace vt::test {
using PDM = PlayerDataManager;
using ChestRewardsTest = PlayerDataTest;

namespace {
// Returns a reference into the configuration, so changes through it reach the generator. It throws
// when the rarity has no entry.
ChestGenerationSettings& Settings(Variables& v, Rarity r) {
  for (auto& s : v.chestRewards)
    if (s.rarity == r) return s;
  throw std::logic_error("no settings");
}
}  // namespace

TEST_F(ChestRewardsTest, AMissingPoolIsLoggedAndGivesNothing) {
  // The fixture adds the entries in the order Common, Rare, Epic, so index 2 is Epic.
  vars->chestRewards.erase(vars->chestRewards.begin() + 2);  // no Epic
  LogCapture log;
  EXPECT_FALSE(PDM::GenerateChestRewards(Rarity::Epic).has_value());
  EXPECT_TRUE(log.Contains("Chest reward pool not found."));
}

TEST_F(ChestRewardsTest, EveryCountIsEvenNoTankTwiceAndCompleteTanksNeverAppear) {
  // tank0 is Common and needs 28 cards, tank6 is Epic and needs 14: both are owned but still open,
  // so they may appear.
  PDM::SetTankCardCount(T(0), 3);
  PDM::SetTankCardCount(T(1), 28);  // complete
  PDM::SetTankCardCount(T(4), 14);  // complete
  PDM::SetTankCardCount(T(6), 2);
  for (Rarity chest : {Rarity::Common, Rarity::Rare, Rarity::Epic}) {
    for (int seed = 0; seed < 150; ++seed) {
      Random::Seed(static_cast<uint64_t>(seed));
      auto r = PDM::GenerateChestRewards(chest);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->coins % 2, 0);
      EXPECT_EQ(r->gems % 2, 0);
      EXPECT_GT(r->coins, 0);
      std::set<std::string> tankIds;
      bool seenBooster = false;
      int lastRarity = -1;
      for (const Card& c : r->cards) {
        EXPECT_EQ(c.count % 2, 0) << c.id;
        EXPECT_GT(c.count, 0);
        if (c.type == CardType::TankCard) {
          EXPECT_FALSE(seenBooster) << "tank cards come first";
          EXPECT_GE(static_cast<int>(c.rarity), lastRarity) << "by ascending rarity";
          lastRarity = static_cast<int>(c.rarity);
          EXPECT_TRUE(tankIds.insert(c.id).second) << c.id << " twice";
          EXPECT_NE(c.id, "tank1");
          EXPECT_NE(c.id, "tank4");
          if (c.isNew) {
            EXPECT_EQ(c.count, 2) << "a new tank comes as one card, doubled";
          }
        } else {
          seenBooster = true;
        }
      }
    }
  }
}

TEST_F(ChestRewardsTest, APlayerWithEveryTankCompleteGetsCoinsAndOpenBoosters) {
  CompleteAllTanks();
  // 16 is the last entry of boosterCardsPerLevelUp, the most cards a booster can hold.
  for (const Tank& t : vars->tanks)
    for (const std::string& b : t.boosters) TankPrefs::SetInt(b + "Count", 16);
  TankPrefs::SetInt("booster2aCount", 3);  // the one booster below its maximum
  for (int seed = 0; seed < 60; ++seed) {
    Random::Seed(static_cast<uint64_t>(seed));
    const ChestRewards tanks = PDM::GenerateTankRewards(Settings(*vars, Rarity::Common));
    // With no tank left to receive cards, the tank part pays out in coins.
    EXPECT_TRUE(tanks.cards.empty());
    EXPECT_GT(tanks.coins, 0);
    auto all = PDM::GenerateChestRewards(Rarity::Rare);
    for (const Card& c : all->cards) EXPECT_EQ(c.id, "booster2a");
  }
}

TEST_F(ChestRewardsTest, NoNewTanksWithoutAnAllowance) {
  PDM::SetTankCardCount(T(0), 1);
  PDM::SetTankCardCount(T(3), 1);
  // Only tank0 and tank3 are owned, so with a zero chance of new tanks they are the only
  // candidates, even in an Epic chest.
  for (auto& s : vars->chestRewards) s.newTankCardProbability = 0;
  for (int seed = 0; seed < 100; ++seed) {
    Random::Seed(static_cast<uint64_t>(seed));
    const ChestRewards r = PDM::GenerateTankRewards(Settings(*vars, Rarity::Epic));
    for (const Card& c : r.cards) EXPECT_TRUE(c.id == "tank0" || c.id == "tank3") << c.id;
    EXPECT_LE(r.cards.size(), 2u);
  }
}

TEST_F(ChestRewardsTest, CountRangesExcludeTheirMaximum) {
  auto& s = Settings(*vars, Rarity::Common);
  // The range {0, 1} can only yield 0, hence no cards whatever the seed.
  s.tankCardCount = {0, 1};
  PDM::SetTankCardCount(T(0), 1);
  Random::Seed(5);
  EXPECT_TRUE(PDM::GenerateTankRewards(s).cards.empty());
  ChestGenerationSettings one;
  one.tankCardPool = {TankCardDrop{Rarity::Epic, 1.f, {1, 2}}};
  for (float d : {0.f, 0.5f, 1.f}) EXPECT_EQ(one.GetTankRarity(d), Rarity::Common);
}

TEST_F(ChestRewardsTest, BoosterDrawsStopWhenTheyOutnumberTheCandidates) {
  PDM::SetTankCardCount(T(0), 1);  // two boosters: booster0a, booster0b
  auto& s = Settings(*vars, Rarity::Common);
  // These ranges fix the draw at six stacks of one card. Two give a card; the other four pay the
  // booster's coin value of 3, making 12 coins.
  s.boosterCardCount = {6, 7};
  s.boosterStackSize = {1, 2};
  for (int seed = 0; seed < 40; ++seed) {
    Random::Seed(static_cast<uint64_t>(seed));
    const ChestRewards r = PDM::GenerateBoosterRewards(s, {});
    // i = 0, 1, 2 may draw (i ≤ candidates left): at most both boosters, the rest coins.
    int cards = 0;
    for (const Card& c : r.cards) {
      EXPECT_TRUE(c.id == "booster0a" || c.id == "booster0b");
      EXPECT_TRUE(c.isNew);
      cards += c.count;
    }
    EXPECT_EQ(cards, 2);
    EXPECT_EQ(r.coins, 4 * 3);
  }
}

}  // namespace vt::test
