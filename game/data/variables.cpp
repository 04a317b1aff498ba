/*
 * Answers game questions from one shared configuration object: random spawns, damage fall-off,
 * upgrade prices, ranks and payouts. The object sits in a single slot that is filled on first
 * access or by the setter. The spawn lookups go through the selected level, so SelectedLevel has
 * to be set before they are used. Failed lookups report through null, −1, 0 or a static empty
 * record instead of throwing, so callers have to test for the form used. Returned pointers and
 * references mostly point into the object's own vectors and last only as long as those stay
 * unchanged.
 */
#include "game/data/variables.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/math/perlin.h"

namespace vt {

namespace {
// A function-local static is built on first call, so code running during static initialisation can
// already use the slot.
std::shared_ptr<Variables>& Slot() {
  static std::shared_ptr<Variables> instance;
  return instance;
}
// Returned by reference for unknown identifiers, so it needs static lifetime.
const std::string kEmptyText;
}  // namespace

// ---- Instance ----

Variables& Variables::instance() {
  auto& slot = Slot();
  // If loading throws, the slot stays empty and the next call tries again.
  if (!slot) slot = std::make_shared<Variables>(LoadFromAssets());
  return *slot;
}

// Drops the slot's hold on the previous object: references taken earlier from instance() dangle
// unless another shared_ptr keeps it alive. Passing null makes the next instance() call load from
// the assets.
void Variables::SetInstance(std::shared_ptr<Variables> variables) { Slot() = std::move(variables); }

bool Variables::HasInstance() { return static_cast<bool>(Slot()); }

const std::string& TankAchievement::Get(AchievementID id) const {
  // A negative enumerator becomes a huge size_t here, so the one upper-bound test below also
  // rejects it.
  auto i = static_cast<size_t>(id);
  return i < achievementIds.size() ? achievementIds[i] : kEmptyText;
}

const std::string& TankAchievement::GetAchievement(AchievementID id) {
  return Variables::instance().achievementTable.Get(id);
}

const std::string& TankLeaderboard::Get(LeaderboardID id) const {
  auto i = static_cast<size_t>(id);
  return i < leaderboardIds.size() ? leaderboardIds[i] : kEmptyText;
}

const std::string& TankLeaderboard::GetLeaderboard(LeaderboardID id) {
  return Variables::instance().leaderboardTable.Get(id);
}

// ---- Per-level ----

const Level& Variables::CurrentLevel() const {
  static const Level empty;
  // Must come before the clamp, whose upper bound would be −1 for an empty table, below its lower
  // bound.
  if (levels.empty()) return empty;
  return levels[static_cast<size_t>(std::clamp(SelectedLevel, 0, static_cast<int>(levels.size()) - 1))];
}

// ---- Configuration lookups ----

const GroundGenerationSettings& Variables::GetGroundGenerationSettings(GameMode mode) const {
  return IsArena(mode) ? arenaGenerationSettings : adventureGenerationSettings;
}

// Full damage up to damageScaleDownDistance, then a step down to the start factor and a linear
// slide to the end factor. With the defaults (18, 25, 0.75, 0), 100 damage stays 100 at distance
// 18, is 37.5 at 21.5 (t = 0.5) and 0 from 25 on.
float Variables::GetDamageAdjustedWithPosition(float startX, float endX, float damage) const {
  float d = std::fabs(endX - startX);
  if (d <= damageScaleDownDistance) return damage;
  float span = maxDamageDistance - damageScaleDownDistance;
  // A zero or negative span would break the division, so the end factor applies at once.
  float t = span > 0 ? Mathf::Clamp01((d - damageScaleDownDistance) / span) : 1.f;
  return damage * Mathf::Lerp(damageScaleDownStart, damageScaleDownEnd, t);
}

// Returns an absolute position, not a distance. The curves, read at the progress towards the cap,
// scale both distances.
float Variables::GetRandomEnemySpawnOffset(float previousSpawnPosition) const {
  const Level& level = CurrentLevel();
  float c = level.spawnDistanceCurveCap > 0 ? previousSpawnPosition / level.spawnDistanceCurveCap : 0.f;
  float lo = Mathf::Lerp(0, level.minSpawnDistance, level.minSpawnDistanceCurve.Evaluate(c));
  // The scaled maximum is added on top of lo, so it is the width of the range. With distances 10
  // and 20 and both curves at 0.5, the next spawn lies 5 to 15 past the previous one.
  float hi = lo + Mathf::Lerp(0, level.maxSpawnDistance, level.maxSpawnDistanceCurve.Evaluate(c));
  return previousSpawnPosition + Random::Range(lo, hi);
}

int Variables::GetRandomGroupSize(float spawnPosition, int max) const {
  const Level& level = CurrentLevel();
  float c = level.extraTankProbabilityDistanceCap > 0 ? spawnPosition / level.extraTankProbabilityDistanceCap : 0.f;
  float chance = level.extraTankProbabilityCurve.Evaluate(c);
  int count = 1;
  // One independent trial per possible extra tank, so the count runs from 1 to maxGroupSize + 1
  // before the cap. Two hits in three trials give 3, which max = 2 cuts to 2.
  for (int i = 0; i < level.maxGroupSize; ++i)
    if (Random::Value() < chance) ++count;
  return std::min(count, max);
}

EnemyDraw Variables::GetRandomEnemy(int spawned, const std::vector<int>& alive) const {
  if (enemies.empty()) return {};
  EnemyDraw result{&enemies[0], 0};
  const auto& regions = CurrentLevel().spawnRegions;
  if (regions.empty()) return result;
  // Finds the last region reached, which relies on afterTanks ascending. With 0, 5, 12 and 7
  // spawned, region 1 is used. The first region applies even before its own threshold.
  size_t r = 0;
  while (r + 1 < regions.size() && spawned >= regions[r + 1].afterTanks) ++r;
  const auto& pairs = regions[r].enemyProbabilities;
  float sum = 0;
  for (const auto& p : pairs) sum += p.probability;
  // Without positive weights there is nothing to divide by, so the first enemy type stands in.
  if (sum <= 0) return result;
  float v = Random::Value();
  for (const auto& p : pairs) {
    // Weights need not add up to 1. Weights 1 and 3 become shares 0.25 and 0.75; a draw of 0.6
    // exceeds the first, drops to 0.35 and lands in the second.
    float a = p.probability / sum;
    if (v <= a) {
      // A type at its limit passes the same draw on to the next pair.
      if (p.enemyIndex < 0 || static_cast<size_t>(p.enemyIndex) >= enemies.size()) continue;
      const EnemyTank& type = enemies[static_cast<size_t>(p.enemyIndex)];
      int living = static_cast<size_t>(p.enemyIndex) < alive.size() ? alive[static_cast<size_t>(p.enemyIndex)] : 0;
      if (type.spawnLimit < 1 || living < type.spawnLimit) return {&type, p.enemyIndex};
    } else {
      v -= a;
    }
  }
  return result;
}

EnemyDraw Variables::GetRandomBoss(int lastBoss) const {
  const auto& list = CurrentLevel().bosses;
  if (list.empty()) return {};
  int n = static_cast<int>(list.size());
  int index = 0;
  // The bounded number of draws ends the loop even when the list holds nothing but lastBoss; the
  // final draw is then kept.
  for (int draws = 0; draws < n; ++draws) {
    index = list[static_cast<size_t>(Random::Range(0, n))];
    if (index != lastBoss) break;
  }
  if (index < 0 || static_cast<size_t>(index) >= enemies.size()) return {};
  return {&enemies[static_cast<size_t>(index)], index};
}

float Variables::EvaluateDeathForceFactor(float hp) const {
  // The magnitude counts, so hp of −50 against a cap of 100 reads the curve at 0.5.
  float x = tankDeathForceHpFactorHpCap > 0 ? std::fabs(hp) / tankDeathForceHpFactorHpCap : 0.f;
  return tankDeathForceHpFactorCurve.Evaluate(x);
}

float Variables::GetPerlinNoise(float x, float y) { return PerlinNoise(x, y); }

// With duplicate ids the first entry wins, here and in GetTankIndex.
const Tank* Variables::GetTank(std::string_view id) const {
  for (const Tank& t : tanks)
    if (t.id == id) return &t;
  return nullptr;
}

int Variables::GetTankIndex(std::string_view id) const {
  for (size_t i = 0; i < tanks.size(); ++i)
    if (tanks[i].id == id) return static_cast<int>(i);
  return -1;
}

bool Variables::IsValidTankId(std::string_view id) const { return GetTank(id) != nullptr; }

const Tank* Variables::GetTank(int displayIndex) const {
  if (displayIndex < 0 || static_cast<size_t>(displayIndex) >= tankOrder.size()) return nullptr;
  int i = tankOrder[static_cast<size_t>(displayIndex)];
  // The order table is data too, so its entry is checked as well as the display index.
  if (i < 0 || static_cast<size_t>(i) >= tanks.size()) return nullptr;
  return &tanks[static_cast<size_t>(i)];
}

const Booster* Variables::FindBooster(std::string_view id) const {
  for (const Booster& b : boosters)
    if (b.id == id) return &b;
  return nullptr;
}

Booster Variables::GetBooster(std::string_view id) const {
  const Booster* b = FindBooster(id);
  return b ? *b : Booster{};
}

const Booster& Variables::GetRandomBooster() const {
  // Stays 0 when the tank, its booster list or the booster is missing, which selects boosters[0]
  // in the overload.
  int count = 0;
  if (!tanks.empty() && !tanks[0].boosters.empty())
    if (const Booster* first = FindBooster(tanks[0].boosters[0])) count = first->Count;
  return GetRandomBooster(count);
}

const Booster& Variables::GetRandomBooster(int firstBoosterCount) const {
  static const Booster empty;
  if (boosters.empty()) return empty;
  if (firstBoosterCount == 0) return boosters[0];
  // The last entry is never drawn.
  int n = static_cast<int>(boosters.size());
  // The lower limit of 1 keeps the range non-empty when there is a single booster.
  return boosters[static_cast<size_t>(Random::Range(0, std::max(1, n - 1)))];
}

const ChestStruct& Variables::GetChest(Rarity rarity) const {
  static const ChestStruct empty;
  auto i = static_cast<size_t>(rarity);
  return i < chests.size() ? chests[i] : empty;
}

int Variables::GetWinStreakBonus(int wins) const {
  if (winStreakBonuses.empty()) return 0;
  int n = static_cast<int>(winStreakBonuses.size());
  // The first win reads entry 0 and long streaks stay on the last entry: with {5, 10, 20}, 2 wins
  // give 10 and 9 wins give 20. Zero wins also read entry 0.
  return winStreakBonuses[static_cast<size_t>(std::clamp(wins - 1, 0, n - 1))];
}

// ---- Tank progression and boosters ----

const TankRarityProgression* Variables::GetTankLevelUpRequirements(Rarity rarity) const {
  for (const auto& p : tankRarityProgression)
    if (p.rarity == rarity) return &p;
  return nullptr;
}

// −1 means no price exists, so test for it before charging. The top level has none, which is why
// the range ends at max − 1.
int Variables::GetTankLevelUpCoins(Rarity rarity, int level) const {
  const auto* p = GetTankLevelUpRequirements(rarity);
  if (!p || level < tankLevelMinMax.min || level > tankLevelMinMax.max - 1) return -1;
  if (level < 0 || static_cast<size_t>(level) >= p->levelUpCostCoins.size()) return -1;
  return p->levelUpCostCoins[static_cast<size_t>(level)];
}

int Variables::GetTankLevelUpCards(Rarity rarity, int level) const {
  const auto* p = GetTankLevelUpRequirements(rarity);
  if (!p || level < tankLevelMinMax.min || level > tankLevelMinMax.max - 1) return -1;
  if (level < 0 || static_cast<size_t>(level) >= p->levelUpCostCards.size()) return -1;
  return p->levelUpCostCards[static_cast<size_t>(level)];
}

// Sums the costs up to and including the given level: {1, 2, 4} at level 1 gives 3. A negative
// level gives 0, while −1 is kept for an unknown rarity.
int Variables::GetTankLevelUpCardsCumulative(Rarity rarity, int level) const {
  const auto* p = GetTankLevelUpRequirements(rarity);
  if (!p) return -1;
  if (level >= tankLevelMinMax.max) level = tankLevelMinMax.max - 1;
  int sum = 0;
  for (int i = 0; i <= level && static_cast<size_t>(i) < p->levelUpCostCards.size(); ++i)
    sum += p->levelUpCostCards[static_cast<size_t>(i)];
  return sum;
}

int Variables::GetMaxTankUpgradeLevel(const Tank& tank) const {
  const auto* p = GetTankLevelUpRequirements(tank.rarity);
  return p ? static_cast<int>(p->levelUpCostCards.size()) - 1 : 0;
}

int Variables::GetMaxTankUpgradeLevel(std::string_view tankId) const {
  const Tank* t = GetTank(tankId);
  return t ? GetMaxTankUpgradeLevel(*t) : 0;
}

int Variables::GetMaxTankCardCount(Rarity rarity) const {
  const auto* p = GetTankLevelUpRequirements(rarity);
  if (!p) return 0;
  int sum = 0;
  for (int c : p->levelUpCostCards) sum += c;
  return sum;
}

int Variables::GetMaxTankCardCount(const Tank& tank) const { return GetMaxTankCardCount(tank.rarity); }

int Variables::GetTankPossibleLevel(const Tank& tank, int cards) const {
  const auto* p = GetTankLevelUpRequirements(tank.rarity);
  if (!p) return 0;
  int sum = 0;
  for (size_t i = 0; i < p->levelUpCostCards.size(); ++i) {
    sum += p->levelUpCostCards[i];
    // Strict, so exactly enough cards count as reached: costs {1, 2, 4} with 3 cards give sums 1,
    // 3, 7 and level 2.
    if (sum > cards) return static_cast<int>(i);
  }
  return 0;
}

int Variables::GetTankCardCoinValue(Rarity rarity) const {
  // The first tank of the rarity sets the value for the whole rarity.
  for (const Tank& t : tanks)
    if (t.rarity == rarity) return t.coinValue;
  return 0;
}

int Variables::GetTankGemValue(const Tank& tank) const {
  const auto* p = GetTankLevelUpRequirements(tank.rarity);
  if (!p) return 0;
  // Rounded once, after the full product: 0.52 × 10 × 1.5 = 7.8 becomes 8.
  return Mathf::RoundToInt(p->cardGemValue * dollarGemValue * premiumOfferMultiplier);
}

// Each stat is maximised separately, so the result can mix several tanks and match none of them.
TankProgression Variables::GetMaxProgression() const {
  TankProgression m;
  for (const Tank& t : tanks) {
    const Stats& s = t.progression.maxStep;
    m.maxStep.damage = std::max(m.maxStep.damage, s.damage);
    m.maxStep.reloadTime = std::max(m.maxStep.reloadTime, s.reloadTime);
    m.maxStep.health = std::max(m.maxStep.health, s.health);
    m.maxStep.acceleration = std::max(m.maxStep.acceleration, s.acceleration);
    m.maxStep.maxSpeed = std::max(m.maxStep.maxSpeed, s.maxSpeed);
    m.maxStep.dps = std::max(m.maxStep.dps, s.dps);
  }
  return m;
}

int Variables::GetBoosterCardCountNextLevel(int currentLevel) const {
  // Requirements are stored under the level they lead to. With {0, 5, 10}, level 1 needs 10 and
  // level 2 gets −1.
  int i = currentLevel + 1;
  if (i < 0 || static_cast<size_t>(i) >= boosterCardsPerLevelUp.size()) return -1;
  return boosterCardsPerLevelUp[static_cast<size_t>(i)];
}

int Variables::GetBoosterCardCountMax() const {
  // Takes the last entry, which is the largest only while the table ascends.
  return boosterCardsPerLevelUp.empty() ? 0 : boosterCardsPerLevelUp.back();
}

int Variables::GetBoosterLevelUpPriceForNextLevel(int currentLevel) const {
  int i = currentLevel + 1;
  if (i < 0 || static_cast<size_t>(i) >= boosterLevelUpCosts.size()) return -1;
  return boosterLevelUpCosts[static_cast<size_t>(i)];
}

bool Variables::CanUpgradeBooster(const Booster& booster) const {
  // At the top level there is no next requirement (−1); that is not an upgrade.
  int needed = GetBoosterCardCountNextLevel(booster.Level);
  return needed >= 0 && booster.Count >= needed;
}

// ---- Chests ----

const ChestGenerationSettings* Variables::GetChestSettings(Rarity rarity) const {
  for (const auto& s : chestRewards)
    if (s.rarity == rarity) return &s;
  return nullptr;
}

int Variables::GetChestPointsNeeded(ChestProgressionType type) const {
  for (const auto& c : chestProgression)
    if (c.type == type) return c.pointsToOpen;
  return -1;
}

// ---- Ranks, trophies, achievements ----

std::vector<Rank> Variables::GetRanksUntil(int xp) const {
  std::vector<Rank> out;
  for (const Rank& r : ranks) {
    // Stopping here relies on ranks being sorted by ascending xp.
    if (r.xp > xp) break;
    out.push_back(r);
  }
  return out;
}

// Collects ranks already held, ranks gained by xpAdd and one rank beyond. For thresholds 0, 100,
// 250, 500 with xp 120 and xpAdd 200, 250 is gained and sets DidLevelUp, and 500 is added as the
// next goal.
Ranks Variables::GetRanks(int xp, int xpAdd) const {
  Ranks out;
  for (const Rank& r : ranks) {
    if (r.xp <= xp) {
      out.ranks.push_back(r);
    } else if (r.xp <= xp + xpAdd) {
      out.ranks.push_back(r);
      out.DidLevelUp = true;
    } else {
      out.ranks.push_back(r);  // the next rank to reach
      break;
    }
  }
  return out;
}

// maxTrophies is an inclusive upper bound and must ascend. With {100, 200, 300}, rating 100 gives
// 0, 150 gives 1 and 999 gives 2, since the last bound is not compared. An empty table also gives
// 0, so callers check the size themselves.
int Variables::RankStatsIndex(int rating) const {
  int n = static_cast<int>(rankStats.size());
  for (int j = n - 2; j >= 0; --j)
    if (rankStats[static_cast<size_t>(j)].maxTrophies < rating) return j + 1;
  return 0;
}

const RankStats& Variables::GetRankStats(int rating) const {
  static const RankStats empty;
  if (rankStats.empty()) return empty;
  return rankStats[static_cast<size_t>(RankStatsIndex(rating))];
}

const RankStats& Variables::GetPrevRankStats(int rating) const {
  static const RankStats empty;
  // Becomes −1 at the lowest rank or with an empty table, which selects the empty record.
  int i = RankStatsIndex(rating) - 1;
  return i >= 0 && static_cast<size_t>(i) < rankStats.size() ? rankStats[static_cast<size_t>(i)] : empty;
}

const RankStats& Variables::GetNextRankStats(int rating) const {
  static const RankStats empty;
  int i = RankStatsIndex(rating) + 1;
  // The index is at least 1 here, so the upper bound is the only one to test.
  return static_cast<size_t>(i) < rankStats.size() ? rankStats[static_cast<size_t>(i)] : empty;
}

int Variables::GetMaxTrophies() const { return rankStats.empty() ? 0 : rankStats.back().maxTrophies; }

std::vector<ScoreAchievement> Variables::GetScoreAchievements(int score) const {
  std::vector<ScoreAchievement> out;
  for (const auto& a : scoreAchievements)
    if (a.score < score) out.push_back(a);
  return out;
}

std::vector<WinStreakAchievement> Variables::GetWinStreakAchievements(GameMode mode, int streak) const {
  std::vector<WinStreakAchievement> out;
  for (const auto& a : winStreakAchievements)
    if (a.mode == mode && a.streak <= streak) out.push_back(a);
  return out;
}

}  // namespace vt
