/*
 * Checks the lookups and random draws that turn the game's configuration into spawns, prices,
 * ranks and rewards. The tests fill a Variables object by hand, set just the tables they look at,
 * and call its getters. The fixtures build on a fixed seed or on fixed tables, so draws counted
 * over thousands of tries give the same result on each run. Queries outside a table are checked as
 * well: depending on the getter they clamp, return -1 or null, or give a blank record.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/data/variables.h"

namespace vt {
namespace {

// A limit of 0 means no limit: enemies made this way are still drawn when none or several are
// alive.
EnemyTank Enemy(const std::string& name, int spawnLimit = 0) {
  EnemyTank e;
  e.name = name;
  e.spawnLimit = spawnLimit;
  return e;
}

// A small hand-made configuration; each test sets what it looks at.
class Lookups : public ::testing::Test {
 protected:
  void SetUp() override {
    Random::Seed(1234);
    v.levels.resize(1);
    // The spawn curves are read by distance relative to these caps, so a distance of 100 reads
    // them at 1, their far end.
    v.levels[0].spawnDistanceCurveCap = 100;
    v.levels[0].extraTankProbabilityDistanceCap = 100;
    v.enemies = {Enemy("a"), Enemy("b"), Enemy("c"), Enemy("d")};
  }
  Level& level() { return v.levels[0]; }

  // How often each enemy index is drawn.
  std::map<int, int> Draws(int spawned, const std::vector<int>& alive, int n = 4000) {
    std::map<int, int> counts;
    // A missing key starts at 0, so asking later for an enemy that was never drawn reads 0.
    for (int i = 0; i < n; ++i) counts[v.GetRandomEnemy(spawned, alive).index]++;
    return counts;
  }

  Variables v;
};

TEST_F(Lookups, DamageFallsOffWithShotDistance) {
  // Up to 18 units the damage is untouched; beyond that a factor falls in a straight line from
  // 0.75 to 0.25 at 25 units. At 21.5 the shot is 3.5 / 7 = half-way, so the factor is 0.5.
  // Crossing 18 is therefore a jump from 100 to 75, not a smooth start.
  v.damageScaleDownDistance = 18;
  v.maxDamageDistance = 25;
  v.damageScaleDownStart = 0.75f;
  v.damageScaleDownEnd = 0.25f;
  struct Case {
    float startX, endX, expected;
  };
  for (Case c : std::vector<Case>{{0, 10, 100},
                                  {0, 18, 100},      // at the distance: untouched
                                  {5, -13, 100},     // horizontal distance either way
                                  {0, 18.001f, 75},  // just beyond: the start factor
                                  {0, 21.5f, 50},    // half-way
                                  {0, 25, 25},       // the end factor from here on
                                  {0, 80, 25}})
    EXPECT_NEAR(v.GetDamageAdjustedWithPosition(c.startX, c.endX, 100), c.expected, 0.01f) << c.endX;
}

TEST_F(Lookups, SpawnOffsetDrawsBetweenTheCurvedDistances) {
  // The maximum is smaller than the minimum on purpose: it is the width added on top. The range is
  // 10 to 10 + 6 = 16 at the start, and at the cap it is 10 × 0.5 = 5 to 5 + 6 = 11.
  level().minSpawnDistance = 10;
  level().maxSpawnDistance = 6;
  level().minSpawnDistanceCurve = Curve::Linear({{0, 1}, {1, 0.5f}});
  level().maxSpawnDistanceCurve = Curve::Constant(1);
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 2000; ++i) {
    float d = v.GetRandomEnemySpawnOffset(0) - 0;
    lowest = std::min(lowest, d);
    highest = std::max(highest, d);
  }
  EXPECT_GE(lowest, 10.f);
  EXPECT_LE(highest, 16.f);
  EXPECT_LT(lowest, 10.1f);
  EXPECT_GT(highest, 15.9f);
  // At the curve cap the minimum is halved: 5 … 11 ahead of the previous spawn.
  for (int i = 0; i < 500; ++i) {
    float d = v.GetRandomEnemySpawnOffset(100) - 100;
    ASSERT_GE(d, 5.f);
    ASSERT_LE(d, 11.f);
  }
}

TEST_F(Lookups, GroupSizeAddsExtraTanksUpToTheCap) {
  level().extraTankProbabilityCurve = Curve::Constant(1);
  // maxGroupSize counts the extras beyond the first tank, while the second argument caps the whole
  // group. With 3 certain extras the group is 1 + 3 = 4, and a cap of 2 cuts it to 2.
  level().maxGroupSize = 0;
  EXPECT_EQ(v.GetRandomGroupSize(50, 10), 1);
  EXPECT_EQ(v.GetRandomGroupSize(50, 0), 0);  // the cap wins
  level().maxGroupSize = 3;
  EXPECT_EQ(v.GetRandomGroupSize(50, 10), 4);  // certain extras
  EXPECT_EQ(v.GetRandomGroupSize(50, 2), 2);
  level().extraTankProbabilityCurve = Curve::Linear({{0, 0}, {1, 1}});
  EXPECT_EQ(v.GetRandomGroupSize(0, 10), 1);  // no chance at the start
}

TEST_F(Lookups, EnemyDrawUsesTheLastRegionReached) {
  // One enemy per region, so the drawn index tells which region was used. A region starts exactly
  // at its threshold, as 30 shows, and the last one has no end.
  level().spawnRegions = {{0, {{0, 1}}}, {10, {{1, 1}}}, {30, {{2, 1}}}};
  EXPECT_EQ(v.GetRandomEnemy(0, {}).index, 0);
  EXPECT_EQ(v.GetRandomEnemy(9, {}).index, 0);
  EXPECT_EQ(v.GetRandomEnemy(12, {}).index, 1);
  EXPECT_EQ(v.GetRandomEnemy(30, {}).index, 2);
  // The draw points into the enemies table and does not hold a copy.
  EXPECT_EQ(v.GetRandomEnemy(500, {}).enemy, &v.enemies[2]);
}

TEST_F(Lookups, EnemyDrawWeighsThePairs) {
  level().spawnRegions = {{0, {{1, 3}, {2, 1}}}};  // weights need not sum to 1
  auto counts = Draws(0, {});
  // 3 / (3 + 1) = 0.75. The tolerance of 0.03 is more than four standard deviations at 4000 draws.
  EXPECT_NEAR(counts[1] / 4000.0, 0.75, 0.03);
  EXPECT_NEAR(counts[2] / 4000.0, 0.25, 0.03);
}

TEST_F(Lookups, EnemyAtItsLimitPassesTheSameDrawOn) {
  v.enemies[1].spawnLimit = 1;
  level().spawnRegions = {{0, {{1, 0.5f}, {2, 0.25f}, {3, 0.25f}}}};
  // With b at its limit a draw in b's half is not reduced, so it splits between c and d
  // just as the upper half does: c and d half each (a reduced draw would give c 3/4).
  auto counts = Draws(0, {0, 1, 0, 0});
  EXPECT_EQ(counts[1], 0);
  EXPECT_NEAR(counts[2] / 4000.0, 0.5, 0.03);
  EXPECT_NEAR(counts[3] / 4000.0, 0.5, 0.03);
  // Below the limit it is drawn again.
  EXPECT_GT(Draws(0, {0, 0, 0, 0})[1], 1800);
}

TEST_F(Lookups, EnemyDrawFallsBackToTheFirstTypeEvenAtItsLimit) {
  v.enemies[0].spawnLimit = 1;
  v.enemies[3].spawnLimit = 2;
  level().spawnRegions = {{0, {{3, 1}}}};
  // The region offers nothing but d, which is at its limit with 2 alive. The draw then falls back
  // to a, although a is not in the region and has 5 alive against a limit of 1.
  auto counts = Draws(0, {5, 0, 0, 2}, 200);
  EXPECT_EQ(counts[0], 200);
}

TEST_F(Lookups, BossDrawAvoidsARepeatUnlessThereIsOnlyOne) {
  level().bosses = {2};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(v.GetRandomBoss(2).index, 2);
  level().bosses = {2, 3};
  // Two draws at most: the last boss comes back only when both land on it (1 in 4).
  int threes = 0;
  for (int i = 0; i < 2000; ++i) threes += v.GetRandomBoss(2).index == 3;
  EXPECT_NEAR(threes / 2000.0, 0.75, 0.04);
  // -1 stands for no previous boss.
  EnemyDraw d = v.GetRandomBoss(-1);
  EXPECT_EQ(d.enemy, &v.enemies[static_cast<size_t>(d.index)]);
  level().bosses.clear();
  // With no bosses listed the draw holds a null pointer, so callers have to check it.
  EXPECT_EQ(v.GetRandomBoss(-1).enemy, nullptr);
}

TEST_F(Lookups, DeathForceFactorReadsTheOverkill) {
  v.tankDeathForceHpFactorCurve = Curve::Linear({{0, 1}, {1, 3}});
  v.tankDeathForceHpFactorHpCap = 20;
  EXPECT_FLOAT_EQ(v.EvaluateDeathForceFactor(0), 1);
  // Health below zero is measured against the cap: 10 / 20 = 0.5 reads 2 from the curve. An
  // overkill of 100 goes past the cap and stays at 3.
  EXPECT_FLOAT_EQ(v.EvaluateDeathForceFactor(-10), 2);
  EXPECT_FLOAT_EQ(v.EvaluateDeathForceFactor(-100), 3);
}

TEST_F(Lookups, GroundSettingsByMode) {
  v.adventureGenerationSettings.groundWidth = 120;
  v.arenaGenerationSettings.groundWidth = 90;
  EXPECT_EQ(v.GetGroundGenerationSettings(GameMode::Arena).groundWidth, 90);
  EXPECT_EQ(v.GetGroundGenerationSettings(GameMode::Arena2v2).groundWidth, 90);
  // Classic shares the adventure settings, just as both arena modes share the arena ones.
  EXPECT_EQ(v.GetGroundGenerationSettings(GameMode::Classic).groundWidth, 120);
}

TEST_F(Lookups, PerLevelPropertiesFollowTheSelectedLevel) {
  v.levels.resize(2);
  v.levels[1].gravity = -2.5f;
  v.SelectedLevel = 1;
  EXPECT_FLOAT_EQ(v.gravity(), -2.5f);
  v.SelectedLevel = 7;  // clamped, never out of the table
  EXPECT_FLOAT_EQ(v.gravity(), -2.5f);
  v.SelectedLevel = 0;
  // No gravity was set for level 0, so this is the default of a new Level.
  EXPECT_FLOAT_EQ(v.gravity(), -6.93f);
}

// Adds a small shop to the base configuration: three tanks, of which the last is Rare, three
// boosters and the level-up tables for two rarities. Epic has neither a tank nor a table, which
// gives the tests a rarity with nothing behind it.
class Catalogue : public Lookups {
 protected:
  void SetUp() override {
    // The base version has to be called by hand because this one overrides it; without it there
    // would be no seed, level or enemies.
    Lookups::SetUp();
    for (int i = 0; i < 3; ++i) {
      Tank t;
      t.id = "tank" + std::to_string(i);
      t.rarity = i == 2 ? Rarity::Rare : Rarity::Common;
      t.coinValue = 10 * (i + 1);
      v.tanks.push_back(t);
    }
    v.tanks[0].boosters = {"saw"};
    // Maps a display position to an index in tanks, so the first tank shown is tank2.
    v.tankOrder = {2, 0, 1};
    for (const char* id : {"saw", "mine", "wave"}) {
      Booster b;
      b.id = id;
      v.boosters.push_back(b);
    }
    v.tankLevelMinMax = {0, 3};
    // Per rarity: the cards for each level-up, the coins for each level-up, and the factor used
    // for gem prices.
    v.tankRarityProgression = {{Rarity::Common, {1, 2, 4}, {10, 20, 30}, 0.5f}, {Rarity::Rare, {1}, {5}, 0.7f}};
  }
};

TEST_F(Catalogue, TanksByIdAndByDisplayOrder) {
  EXPECT_EQ(v.GetTank("tank1"), &v.tanks[1]);
  EXPECT_EQ(v.GetTank("Tank1"), nullptr);  // ordinal comparison
  EXPECT_EQ(v.GetTankIndex("tank2"), 2);
  EXPECT_EQ(v.GetTankIndex("tank9"), -1);
  EXPECT_TRUE(v.IsValidTankId("tank0"));
  EXPECT_FALSE(v.IsValidTankId(""));
  // A number passed to GetTank is a display position, while GetTankIndex returns a place in the
  // table. The two are not interchangeable: position 0 is tank2, whose index is 2.
  EXPECT_EQ(v.GetTank(0), &v.tanks[2]);
  EXPECT_EQ(v.GetTank(3), nullptr);
  EXPECT_EQ(Variables().GetTank("tank0"), nullptr);
}

TEST_F(Catalogue, BoostersById) {
  EXPECT_EQ(v.GetBooster("mine").id, "mine");
  // An unknown id gives a blank booster, so callers recognise it by its empty id.
  Booster unknown = v.GetBooster("laser");
  EXPECT_TRUE(unknown.id.empty());
  EXPECT_EQ(unknown.Level, 0);
  EXPECT_EQ(unknown.Count, 0);
}

TEST_F(Catalogue, RandomBoosterNeverDrawsTheLastEntry) {
  EXPECT_EQ(&v.GetRandomBooster(0), &v.boosters[0]);
  EXPECT_EQ(&v.GetRandomBooster(), &v.boosters[0]);  // the first tank's booster has no cards
  v.boosters[0].Count = 3;
  std::set<std::string> drawn;
  for (int i = 0; i < 300; ++i) drawn.insert(v.GetRandomBooster().id);
  // The last entry, wave, stays out of all 300 draws, while mine appears although it has no cards.
  EXPECT_EQ(drawn, (std::set<std::string>{"saw", "mine"}));
}

TEST_F(Catalogue, CumulativeCardsAndPossibleLevels) {
  struct Case {
    int level, cumulative, coins;
  };
  // Cumulative cards are 1, then 1 + 2 = 3, then 3 + 4 = 7. Past the table the sum stays at 7 and
  // below it is 0, but coins give -1 on both sides.
  for (Case c : std::vector<Case>{{0, 1, 10}, {1, 3, 20}, {2, 7, 30}, {3, 7, -1}, {9, 7, -1}, {-1, 0, -1}}) {
    EXPECT_EQ(v.GetTankLevelUpCardsCumulative(Rarity::Common, c.level), c.cumulative) << c.level;
    EXPECT_EQ(v.GetTankLevelUpCoins(Rarity::Common, c.level), c.coins) << c.level;
  }
  EXPECT_EQ(v.GetTankLevelUpCards(Rarity::Common, 2), 4);
  EXPECT_EQ(v.GetTankLevelUpCards(Rarity::Common, 3), -1);
  EXPECT_EQ(v.GetTankLevelUpCoins(Rarity::Epic, 0), -1);  // no progression for Epic
  EXPECT_EQ(v.GetMaxTankCardCount(Rarity::Common), 7);
  EXPECT_EQ(v.GetMaxTankUpgradeLevel(v.tanks[0]), 2);
  EXPECT_EQ(v.GetMaxTankUpgradeLevel("tank2"), 0);
  // One card reaches level 1 and 1 + 2 = 3 cards reach level 2. From 7 cards, the total of the
  // whole table, the answer is 0.
  std::vector<int> expected{0, 1, 1, 2, 2, 2, 2, 0, 0};  // cards 0 … 8
  for (int cards = 0; cards < static_cast<int>(expected.size()); ++cards)
    EXPECT_EQ(v.GetTankPossibleLevel(v.tanks[0], cards), expected[static_cast<size_t>(cards)]) << cards;
}

TEST_F(Catalogue, CardCoinValueComesFromTheFirstTankOfTheRarity) {
  // tank0 and tank1 are both Common with values 10 and 20; the first in the table counts.
  EXPECT_EQ(v.GetTankCardCoinValue(Rarity::Common), 10);
  EXPECT_EQ(v.GetTankCardCoinValue(Rarity::Rare), 30);
  EXPECT_EQ(v.GetTankCardCoinValue(Rarity::Epic), 0);
}

TEST_F(Catalogue, GemValueRoundsHalvesToEven) {
  // A multiplier of 1 leaves the products exactly on a half, where the rounding rule shows.
  v.premiumOfferMultiplier = 1;
  v.dollarGemValue = 5;  // Common 0.5 × 5 = 2.5, Rare 0.7 × 5 = 3.5
  EXPECT_EQ(v.GetTankGemValue(v.tanks[0]), 2);
  EXPECT_EQ(v.GetTankGemValue(v.tanks[2]), 4);
}

TEST(Progression, StepInterpolatesAndClampsTheLevel) {
  TankProgression p{{10, 2, 100, 500, 800, 900, 5}, {30, 1, 300, 700, 1000, 900, 30}};
  // Step 7 of 14 is half-way: damage goes from 10 to 30 and gives 20, reload time from 2 to 1
  // gives 1.5.
  Stats mid = p.GetStep(7, 14);
  EXPECT_FLOAT_EQ(mid.damage, 20);
  EXPECT_FLOAT_EQ(mid.reloadTime, 1.5f);
  EXPECT_FLOAT_EQ(mid.health, 200);
  EXPECT_EQ(p.GetStep(20, 14), p.GetStep(14, 14));
  EXPECT_EQ(p.GetStep(-3, 14), p.GetStep(0, 14));
  EXPECT_EQ(p.GetStep(14, 14), p.maxStep);
}

TEST_F(Catalogue, MaxProgressionTakesTheBestOfEachStat) {
  v.tanks[0].progression.maxStep = {10, 3, 100, 5, 900, 800, 20};
  v.tanks[1].progression.maxStep = {40, 1, 90, 7, 700, 900, 15};
  TankProgression m = v.GetMaxProgression();
  // The stats are merged one by one, so the result mixes both tanks: 40 comes from the second, 3
  // and 100 from the first. The larger number wins for reload time too. The sixth value is not
  // merged and stays 0.
  EXPECT_EQ(m.maxStep, (Stats{40, 3, 100, 7, 900, 0, 20}));
  EXPECT_EQ(m.minStep, Stats{});
}

TEST_F(Catalogue, BoosterLevelLadder) {
  v.boosterCardsPerLevelUp = {1, 3, 6};
  v.boosterLevelUpCosts = {0, 100, 250};
  // The entry used is the level plus one: level -1 needs the first entry, level 1 the third. Level
  // 2 is the top here and gives -1.
  EXPECT_EQ(v.GetBoosterCardCountNextLevel(-1), 1);
  EXPECT_EQ(v.GetBoosterCardCountNextLevel(1), 6);
  EXPECT_EQ(v.GetBoosterCardCountNextLevel(2), -1);
  EXPECT_EQ(v.GetBoosterLevelUpPriceForNextLevel(0), 100);
  EXPECT_EQ(v.GetBoosterLevelUpPriceForNextLevel(2), -1);
  // This is the last entry, not the sum of the three.
  EXPECT_EQ(v.GetBoosterCardCountMax(), 6);
  Booster b;
  b.Level = 1;
  b.Count = 5;
  // Going from level 1 to 2 takes 6 cards, so 5 are one short.
  EXPECT_FALSE(v.CanUpgradeBooster(b));
  b.Count = 6;
  EXPECT_TRUE(v.CanUpgradeBooster(b));
  b.Level = 2;
  b.Count = 99;
  EXPECT_FALSE(v.CanUpgradeBooster(b));  // the top level has nothing next
  b.minValue = 10;
  b.maxValue = 24;
  b.Level = 7;
  // Level 7 gives the middle of 10 and 24: 10 + 14 / 2 = 17.
  EXPECT_FLOAT_EQ(b.GetValue(), 17);
}

TEST_F(Catalogue, WinStreakBonusClampsToTheTable) {
  v.winStreakBonuses = {5, 10, 20};
  struct Case {
    int wins, bonus;
  };
  // The first win uses the first bonus, so the entry is wins minus one, held inside the table: 0
  // and -2 take the first, 50 the last.
  for (Case c : std::vector<Case>{{-2, 5}, {0, 5}, {1, 5}, {2, 10}, {3, 20}, {50, 20}})
    EXPECT_EQ(v.GetWinStreakBonus(c.wins), c.bonus) << c.wins;
}

TEST_F(Catalogue, ChestTables) {
  v.chests = {{Rarity::Common, 30, 0.7f, ""}, {Rarity::Rare, 90, 0.2f, ""}, {Rarity::Epic, 250, 0.1f, ""}};
  EXPECT_EQ(v.GetChest(Rarity::Rare).gemValue, 90);
  v.chestProgression = {{ChestProgressionType::Adventure, 3}};
  EXPECT_EQ(v.GetChestPointsNeeded(ChestProgressionType::Adventure), 3);
  EXPECT_EQ(v.GetChestPointsNeeded(ChestProgressionType::Pvp), -1);
  ChestGenerationSettings s;
  s.tankCardPool = {{Rarity::Common, 0.9f, {}}, {Rarity::Rare, 0.3f, {}}, {Rarity::Epic, 0.1f, {}}};
  // Shares are added from the last entry backwards until the sum exceeds the roll. 0.05 is below
  // Epic's 0.1, and 0.2 is below 0.1 + 0.3 = 0.4. A roll of 0.4 is not below 0.4, so it ends at
  // entry 0.
  EXPECT_EQ(s.GetTankRarity(0.05f), Rarity::Epic);
  EXPECT_EQ(s.GetTankRarity(0.2f), Rarity::Rare);
  EXPECT_EQ(s.GetTankRarity(0.4f), Rarity::Common);  // entry 0 is never summed
  s.tankCardPool.resize(1);
  EXPECT_EQ(s.GetTankRarity(0), Rarity::Common);
  // A rarity that is not in the pool gives null.
  EXPECT_EQ(s.GetDrop(Rarity::Rare), nullptr);
}

// Holds two ladders that are read in opposite ways: an xp rank starts at its number, while a
// trophy rank ends at its number. The achievements for both scores and win streaks are set up here
// too.
class Ladders : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int xp : {0, 100, 300}) v.ranks.push_back({xp, "r" + std::to_string(xp), "", "", 0});
    for (int t : {100, 200, 300}) v.rankStats.push_back({"t" + std::to_string(t), t, 0, 0, 0, "", "", "", ""});
    // 50 stands before 49, so a lookup that assumed rising scores and stopped early would miss the
    // second entry.
    v.scoreAchievements = {{50, 1}, {49, 2}, {100, 3}};
    v.winStreakAchievements = {{3, GameMode::Arena, 22}, {5, GameMode::Arena, 23}, {3, GameMode::Arena2v2, 25}};
  }
  std::vector<int> Xps(const std::vector<Rank>& ranks) {
    std::vector<int> out;
    for (const Rank& r : ranks) out.push_back(r.xp);
    return out;
  }
  Variables v;
};

TEST_F(Ladders, TrophyRankOfARating) {
  struct Case {
    int rating;
    std::string rank, prev, next;
  };
  // The upper bound belongs to the rank: 100 is still t100 and 101 is t200. Ratings below the
  // first rank or above the last keep that rank, and a missing neighbour is a blank record with an
  // empty name.
  for (const Case& c : std::vector<Case>{{-5, "t100", "", "t200"},
                                         {0, "t100", "", "t200"},
                                         {100, "t100", "", "t200"},
                                         {101, "t200", "t100", "t300"},
                                         {150, "t200", "t100", "t300"},
                                         {200, "t200", "t100", "t300"},
                                         {201, "t300", "t200", ""},
                                         {250, "t300", "t200", ""},
                                         {5000, "t300", "t200", ""}}) {
    EXPECT_EQ(v.GetRankStats(c.rating).name, c.rank) << c.rating;
    EXPECT_EQ(v.GetPrevRankStats(c.rating).name, c.prev) << c.rating;
    EXPECT_EQ(v.GetNextRankStats(c.rating).name, c.next) << c.rating;
  }
  EXPECT_EQ(v.GetNextRankStats(250).maxTrophies, 0);
  EXPECT_EQ(v.GetMaxTrophies(), 300);
}

TEST_F(Ladders, XpBarRanks) {
  struct Case {
    int xp, add;
    std::vector<int> ranks;
    bool levelUp;
  };
  // The list holds the ranks reached after the gain plus the next one to aim for. 50 + 100 = 150
  // has reached 0 and 100, so 300 follows, and passing 100 is a level-up. 99 + 1 lands exactly on
  // 100 and counts as well. At 400 nothing is left to add.
  for (const Case& c : std::vector<Case>{{50, 100, {0, 100, 300}, true},
                                         {50, 20, {0, 100}, false},
                                         {400, 10, {0, 100, 300}, false},
                                         {0, 0, {0, 100}, false},
                                         {99, 1, {0, 100, 300}, true}}) {
    Ranks r = v.GetRanks(c.xp, c.add);
    EXPECT_EQ(Xps(r.ranks), c.ranks) << c.xp << "+" << c.add;
    EXPECT_EQ(r.DidLevelUp, c.levelUp) << c.xp << "+" << c.add;
  }
  // Unlike GetRanks this stops at the ranks already reached and adds no next one.
  EXPECT_EQ(Xps(v.GetRanksUntil(99)), (std::vector<int>{0}));
  EXPECT_EQ(Xps(v.GetRanksUntil(100)), (std::vector<int>{0, 100}));
  EXPECT_EQ(Xps(v.GetRanksUntil(1000)), (std::vector<int>{0, 100, 300}));
}

TEST_F(Ladders, AchievementsBelowAScoreAndUpToAStreak) {
  // The score has to be strictly higher than the achievement's, so 50 itself does not qualify at
  // 50.
  auto below50 = v.GetScoreAchievements(50);
  ASSERT_EQ(below50.size(), 1u);
  EXPECT_EQ(below50[0].score, 49);
  EXPECT_EQ(v.GetScoreAchievements(101).size(), 3u);
  // Streaks include their bound and are filtered by mode: 4 wins earn the 3-win entry, 5 wins both
  // Arena entries.
  EXPECT_EQ(v.GetWinStreakAchievements(GameMode::Arena, 4).size(), 1u);
  EXPECT_EQ(v.GetWinStreakAchievements(GameMode::Arena, 5).size(), 2u);
  EXPECT_EQ(v.GetWinStreakAchievements(GameMode::Arena2v2, 2).size(), 0u);
}

}  // namespace
}  // namespace vt
