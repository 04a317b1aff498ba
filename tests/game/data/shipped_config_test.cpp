// The configuration the game ships with: it loads, and its content holds together.
#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/platform/localisation.h"
#include "game/data/variables.h"

namespace vt {
namespace {

// The function-local static loads the configuration on the first call and hands the same object to
// every later test. If Load throws, the static stays unset and the next caller tries again.
// Callers get a const reference because a change made by one test would leak into the others.
const Variables& Shipped() {
  static const Variables v = Variables::Load(std::filesystem::path(VT_SOURCE_DIR) / "assets" / "config");
  return v;
}

// Rough damage per second at the given stats, used to compare upgrade levels and to time boss
// fights. A cannon with 30 damage and a 1.35 s reload gives 30 / (1.35 + 0.15) = 20. Missiles and
// lasers take their pace from the bullet definition, so reloadTime has no effect on them.
float SustainedDps(const BulletDefinition& b, const Stats& s) {
  switch (b.type) {
    case BulletType::Cannon:
    case BulletType::Grenade: return s.damage / (s.reloadTime + 0.15f);
    case BulletType::Missile:
    case BulletType::Laser: return s.damage / b.perMissileTime * 0.5f;  // salvo, then cooling
    default: return s.damage;  // direct weapons deal damage per second
  }
}

TEST(ShippedConfig, Loads) { ASSERT_NO_THROW(Shipped()); }

TEST(ShippedConfig, FiveLevelsOnePerLevelLeaderboard) {
  const Variables& v = Shipped();
  ASSERT_EQ(v.levels.size(), 5u);
  std::set<std::string> hillSets;
  for (size_t i = 0; i < v.levels.size(); ++i) {
    const Level& l = v.levels[i];
    SCOPED_TRACE(l.name);
    EXPECT_EQ(l.scene, "Level " + std::to_string(i + 1));  // the level scene holding its Theme
    EXPECT_EQ(l.leaderboard, static_cast<int>(i));          // MidsummerSiege … Moon
    EXPECT_GE(l.spawnRegions.size(), 3u);
    EXPECT_GE(l.bosses.size(), 2u);
    EXPECT_LE(l.bosses.size(), 3u);
    EXPECT_GE(l.levelOffsets.size(), 5u);
    EXPECT_FALSE(l.dustColors.empty());
    EXPECT_GE(l.coinsPerScore, 1);
    EXPECT_LT(l.gravity, 0);
    // The first level has no predecessor to compare with. Prices must rise strictly, so with level
    // 0 free each later level costs something.
    if (i > 0) {
      EXPECT_GT(l.price, v.levels[i - 1].price);
    }
    std::string hills;
    for (const Hill& h : l.hills) {
      // A negative sine to a fractional power has no real value.
      if (h.mode == Hill::Mode::Sin) {
        // std::pow(-0.5, 2) is 0.25 but std::pow(-0.5, 1.5) is NaN, so sine layers need a whole
        // exponent for GroundHeight to stay finite.
        EXPECT_EQ(h.pow, std::round(h.pow));
      }
      // Builds a text signature of the layers in their listed order. Offset, subtractive and
      // disabled are left out, so levels that differ only in those count as having the same hills.
      hills += fmt::format("{}:{}:{}:{};", static_cast<int>(h.mode), h.frequency, h.amplitude, h.pow);
    }
    hillSets.insert(hills);
  }
  EXPECT_EQ(hillSets.size(), 5u) << "every level has its own hills";
  EXPECT_EQ(v.levels[0].price, 0);
  // Together with the negative-gravity check in the loop this keeps the last level's gravity
  // between -3 and 0.
  EXPECT_GT(v.levels[4].gravity, -3.f);  // the Moon
  EXPECT_EQ(v.levels[4].hat, HatType::Space);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v.levels[i].gravity, -6.93f);
    EXPECT_EQ(v.levels[i].hat, HatType::Normal);
  }
}

// The ground line as the terrain sums it (layers of noise or sine, flat before the start).
float GroundHeight(const Level& level, float halfWidth, float themeOffset, float x) {
  // Each enabled layer adds its height, or takes it away when subtractive, so the order of the
  // layers does not affect the shape.
  float sum = 0;
  for (const Hill& h : level.hills) {
    if (h.disabled) continue;
    // The first argument of max wins while frequency * x is below 0.5, which holds the sample
    // still and the ground flat. With a frequency of 0.05 the hills begin at x = 10.
    float s = themeOffset + std::max(h.frequency * halfWidth + 0.5f, h.frequency * (halfWidth + x)) + h.offset;
    float raw = h.mode == Hill::Mode::PerlinNoise ? Variables::GetPerlinNoise(s, 0) : std::sin(3.14159265f * s);
    // The power shapes the raw wave before scaling, so amplitude stays a plain height factor.
    float c = std::pow(raw, h.pow) * h.amplitude;
    sum += h.subtractive ? -c : c;
  }
  return sum;
}

TEST(ShippedConfig, EveryLevelIsDrivableAndTheFirstIsTheGentlest) {
  const Variables& v = Shipped();
  float half = v.adventureGenerationSettings.groundWidth / 2;
  std::vector<float> steepest;
  for (const Level& l : v.levels) {
    float worst = 0;
    // An offset shifts all layers to another stretch of the wave, so a level can be gentle at one
    // offset and steep at another; each one is walked in full.
    for (float offset : l.levelOffsets)
      for (float x = 0; x < 3000; x += 1) {
        // The samples are one unit apart, so the height difference is the tangent of the slope. A
        // rise of 0.7 gives about 35 degrees, which just passes the limit of 36.
        float a = GroundHeight(l, half, offset, x), b = GroundHeight(l, half, offset, x + 1);
        // Without this check a NaN height would go unnoticed, because std::max keeps its first
        // argument when the comparison with NaN is false.
        ASSERT_TRUE(std::isfinite(a)) << l.name << " at " << x;
        worst = std::max(worst, std::atan(std::fabs(b - a)) * 57.2958f);
      }
    EXPECT_LT(worst, 36.f) << l.name << " has a slope a tank cannot climb";
    steepest.push_back(worst);
  }
  // min_element returns the first of equal minima, so a tie with level 0 also passes.
  EXPECT_EQ(std::min_element(steepest.begin(), steepest.end()) - steepest.begin(), 0);
}

TEST(ShippedConfig, NinePlayerTanksCoverEveryWeapon) {
  const Variables& v = Shipped();
  ASSERT_EQ(v.tanks.size(), 9u);
  std::set<BulletType> weapons;
  std::map<Rarity, int> rarities;
  for (size_t i = 0; i < v.tanks.size(); ++i) {
    const Tank& t = v.tanks[i];
    SCOPED_TRACE(t.id);
    EXPECT_EQ(t.id, "tank" + std::to_string(i));
    // The position in the list doubles as the enum value, so reordering the tanks breaks the id,
    // type and name checks together.
    EXPECT_EQ(static_cast<size_t>(t.type), i);
    EXPECT_EQ(t.name, EnumName(t.type));
    EXPECT_EQ(t.tankSkins.size(), 3u);
    EXPECT_EQ(t.tankSkins[0].price, 0);  // the stock paint is free
    EXPECT_GE(t.boosters.size(), 2u);
    EXPECT_LE(t.boosters.size(), 3u);
    for (const std::string& id : t.boosters) {
      const Booster* b = v.FindBooster(id);
      // Fatal, unlike its neighbours, because the next lines dereference the pointer.
      ASSERT_NE(b, nullptr) << id;
      EXPECT_EQ(b->tankName, t.name);
      EXPECT_EQ(b->rarity, t.rarity);
    }
    const Stats &lo = t.progression.minStep, &hi = t.progression.maxStep;
    EXPECT_GT(hi.health, lo.health);
    EXPECT_GT(hi.damage, lo.damage);
    // Equality is allowed, so a weapon whose reload does not improve with upgrades still passes.
    EXPECT_LE(hi.reloadTime, lo.reloadTime);
    // A fully upgraded tank is about three times as strong: firepower × armour.
    float power = SustainedDps(t.bullet, hi) * hi.health / (SustainedDps(t.bullet, lo) * lo.health);
    // Damage and health that each grow 1.75 times with an unchanged reload give 1.75 * 1.75, about
    // 3.06, inside the band. For missiles and lasers perMissileTime cancels out, leaving only
    // damage and health.
    EXPECT_GT(power, 2.5f);
    EXPECT_LT(power, 3.6f);
    weapons.insert(t.bullet.type);
    rarities[t.rarity]++;
  }
  EXPECT_EQ(weapons.size(), 7u);
  EXPECT_EQ(rarities[Rarity::Common], 3);
  EXPECT_EQ(rarities[Rarity::Rare], 3);
  EXPECT_EQ(rarities[Rarity::Epic], 3);
  EXPECT_EQ(v.tankOrder.size(), v.tanks.size());
}

TEST(ShippedConfig, EnemiesAndBosses) {
  const Variables& v = Shipped();
  // Boss numbers are indices into v.enemies, gathered from the boss order and from the levels. The
  // set counts a boss named in both places once.
  std::set<int> bosses(v.bossSpawnOrder.begin(), v.bossSpawnOrder.end());
  for (const Level& l : v.levels) bosses.insert(l.bosses.begin(), l.bosses.end());
  EXPECT_GE(bosses.size(), 5u);
  std::set<BulletType> regularWeapons;
  int regular = 0, helicopters = 0, walkers = 0;
  int strongestRegular = 0;
  for (size_t i = 0; i < v.enemies.size(); ++i) {
    const EnemyTank& e = v.enemies[i];
    if (bosses.count(static_cast<int>(i))) continue;
    ++regular;
    regularWeapons.insert(e.bullet.type);
    // The comparison yields 0 or 1, so the sum counts matching templates. The search is
    // case-sensitive.
    helicopters += e.vehicleTemplate.find("Helicopter") != std::string::npos;
    walkers += e.vehicleTemplate.find("Walker") != std::string::npos;
    strongestRegular = std::max(strongestRegular, e.scoreReward);
  }
  EXPECT_GE(regular, 10);
  EXPECT_EQ(regularWeapons.size(), 7u);
  EXPECT_GE(helicopters, 1);
  EXPECT_GE(walkers, 1);
  // Bosses need a second pass because strongestRegular is final only after every regular enemy has
  // been seen.
  for (int b : bosses) {
    const EnemyTank& e = v.enemies[static_cast<size_t>(b)];
    SCOPED_TRACE(e.name);
    EXPECT_NE(e.achievement, 0);
    EXPECT_GT(e.scoreReward, strongestRegular);
    EXPECT_GT(e.stats.health, 300);
  }
  // The starter tank at level 0 brings down the first level's bosses in well under a minute
  // of hits, and they need more than a few seconds.
  const Tank& cobra = v.tanks[0];
  for (int b : v.levels[0].bosses) {
    // Assumes that every shot hits and nothing is upgraded. At 20 damage per second the limits
    // below allow a boss more than 200 and less than 600 health.
    float seconds = v.enemies[static_cast<size_t>(b)].stats.health / SustainedDps(cobra.bullet, cobra.progression.minStep);
    EXPECT_GT(seconds, 10);
    EXPECT_LT(seconds, 30);
  }
}

TEST(ShippedConfig, BoostersRanksAndTables) {
  const Variables& v = Shipped();
  std::set<BoosterGameplayType> kinds;
  std::map<std::string, int> owners;
  for (const Tank& t : v.tanks)
    for (const std::string& id : t.boosters) owners[id]++;
  for (const Booster& b : v.boosters) {
    kinds.insert(b.type);
    // operator[] adds a zero for an unknown id, so a booster that no tank lists fails with 0 and a
    // shared one fails with 2.
    EXPECT_EQ(owners[b.id], 1) << b.id << " belongs to one tank";
    EXPECT_LT(b.minValue, b.maxValue) << b.id;
    // Comparing the two conditions checks both directions: a circle saw must be passive, and
    // nothing else may be.
    EXPECT_EQ(b.activationType == BoosterGameplayActivation::Passive, b.type == BoosterGameplayType::CircleSaw);
  }
  EXPECT_EQ(kinds.size(), 6u);
  EXPECT_GE(v.ranks.size(), 15u);
  EXPECT_GE(v.rankStats.size(), 8u);
  EXPECT_EQ(v.ranks[0].xp, 0);
  EXPECT_EQ(v.dailyBonusAmounts.size(), 7u);
  EXPECT_EQ(v.chests.size(), 3u);
  EXPECT_EQ(v.chestRewards.size(), 3u);
  EXPECT_EQ(v.chestProgression.size(), 2u);
  EXPECT_FALSE(v.winStreakBonuses.empty());
  EXPECT_FALSE(v.scoreAchievements.empty());
  EXPECT_EQ(v.bossSpawnOrder.size(), 6u);
  // A tank reaches the top level, and the stat ramp and the AI assume the same top.
  for (int r = 0; r < 3; ++r) {
    // Samples tanks 0, 3 and 6, while the same counter is cast to a rarity for the card totals
    // below.
    EXPECT_EQ(v.GetMaxTankUpgradeLevel(v.tanks[static_cast<size_t>(r * 3)]), kMaxTankLevel);
    EXPECT_EQ(v.GetMaxTankCardCount(static_cast<Rarity>(r)),
              v.GetTankLevelUpCardsCumulative(static_cast<Rarity>(r), kMaxTankLevel));
  }
  EXPECT_EQ(v.tankLevelMinMax.max, kMaxTankLevel);
  // At the top level there is no next step to pay for, which the lookup reports as -1.
  EXPECT_EQ(v.GetBoosterCardCountNextLevel(kMaxTankLevel), -1);
}

TEST(ShippedConfig, GameServicesIdentifiersAndFlags) {
  const Variables& v = Shipped();
  // Shared by both loops, so a leaderboard may not reuse an achievement's identifier either.
  std::set<std::string> ids;
  for (int i = 0; i < EnumCount<AchievementID>(); ++i) {
    auto id = static_cast<AchievementID>(i);
    const std::string& text = v.achievementTable.Get(id);
    std::string name(EnumName(id));
    if (id == AchievementID::None) {
      EXPECT_EQ(text, "");
    } else if (name == "AllArmor" || name == "AllGun" || name == "AllEngine" || name == "AllOneTank") {
      // These four map to their own names instead of an 18-character identifier.
      EXPECT_EQ(text, name);
    } else {
      EXPECT_EQ(text.size(), 18u) << name;
    }
    EXPECT_TRUE(text.empty() || ids.insert(text).second) << name;
  }
  for (int i = 0; i < EnumCount<LeaderboardID>(); ++i) {
    const std::string& text = v.leaderboardTable.Get(static_cast<LeaderboardID>(i));
    EXPECT_EQ(text.size(), 18u);
    EXPECT_TRUE(ids.insert(text).second);
  }
  EXPECT_EQ(v.flagData.flags.size(), 250u);
  EXPECT_EQ(v.flagData.GetFlag("DE"), "art/flags/de");
  EXPECT_EQ(v.flagData.GetFlag("ZW"), "art/flags/zw");
  EXPECT_EQ(v.flagData.GetFlag(""), v.flagData.unknownFlag);
  // A code that is not in the table falls back to the unknown flag.
  EXPECT_EQ(v.flagData.GetFlag("Q1"), v.flagData.unknownFlag);
  EXPECT_FALSE(v.flagData.unknownFlag.empty());
}

TEST(ShippedConfig, InstanceServesTheStaticTables) {
  // Installs a copy, so the object behind Shipped() stays separate from the instance.
  Variables::SetInstance(std::make_shared<Variables>(Shipped()));
  EXPECT_TRUE(Variables::HasInstance());
  EXPECT_EQ(TankAchievement::GetAchievement(AchievementID::None), "");
  EXPECT_EQ(TankAchievement::GetAchievement(AchievementID::AllOneTank), "AllOneTank");
  EXPECT_EQ(TankLeaderboard::GetLeaderboard(LeaderboardID::Moon).size(), 18u);
  // Equal addresses show that instance() returns the same object each time rather than a copy.
  EXPECT_EQ(&Variables::instance().levels, &Variables::instance().levels);
  // Clears the global again so that later tests do not pick up this configuration.
  Variables::SetInstance(nullptr);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// What the configuration names for players (levels, enemies, tanks and their paints, booster
// kinds, ranks) is shown through the term tables: every shipped language has each one.
TEST(ShippedConfig, EveryNameAPlayerSeesIsATermInEveryLanguage) {
  const Variables& v = Shipped();
  std::set<std::string> names;
  for (const auto& l : v.levels) names.insert(l.name);
  for (const auto& e : v.enemies) names.insert(e.name);
  for (const auto& t : v.tanks) {
    names.insert(t.name);
    for (const auto& s : t.tankSkins) names.insert(s.name);
  }
  // Boosters are shown by kind, so the enum name is the term and boosters of one kind share it.
  for (const auto& b : v.boosters) names.insert(std::string(EnumName(b.type)));
  for (const auto& r : v.ranks) names.insert(r.name);
  names.erase("");
  // Stops the test from passing on a nearly empty list, where the loop below would have little to
  // check.
  ASSERT_GT(names.size(), 60u);
  const auto languages = Localisation::AvailableLanguages();
  ASSERT_GE(languages.size(), 3u);
  for (const auto& code : languages) {
    const auto terms = Localisation::LoadTerms(code);
    for (const auto& name : names) EXPECT_TRUE(terms.contains(name)) << code << " lacks \"" << name << "\"";
  }
}

}  // namespace
}  // namespace vt
