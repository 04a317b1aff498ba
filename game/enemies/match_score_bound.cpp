/*
 * Works out an upper limit for the score of one match from the enemy rewards in the game data.
 * Each call scans the enemies for the best regular and the best boss reward, then adds them up
 * over the stages by the board's own rule. Nothing is stored between calls.
 */
#include "game/enemies/match_score_bound.h"

#include <algorithm>
#include <set>

#include "game/data/variables.h"
#include "game/enemies/enemy_director.h"

namespace vt {
namespace {

std::set<int> BossIndices(const Variables& v) {
  std::set<int> bosses(v.bossSpawnOrder.begin(), v.bossSpawnOrder.end());
  for (const Level& level : v.levels) bosses.insert(level.bosses.begin(), level.bosses.end());
  return bosses;
}

// A list in among replaces the boss test, so ofBosses is ignored then. The search starts at 0, so
// no matching enemy gives 0.
int64_t BestReward(const Variables& v, bool ofBosses, const std::vector<int>* among = nullptr) {
  const std::set<int> bosses = BossIndices(v);
  int64_t best = 0;
  for (int i = 0; i < static_cast<int>(v.enemies.size()); ++i) {
    if (among && std::find(among->begin(), among->end(), i) == among->end()) continue;
    if (!among && bosses.contains(i) != ofBosses) continue;
    best = std::max<int64_t>(best, v.enemies[static_cast<size_t>(i)].scoreReward);
  }
  return best;
}

}  // namespace

int64_t MatchScoreBound(const Variables& v, LeaderboardID board, const ScoreBoundRules& rules) {
  const int64_t regular = BestReward(v, false);
  const int stages = std::max(1, rules.matchStagesMax);
  const int64_t factor = std::max(1, rules.killsPerStageFactor);
  int64_t bound = 0;
  if (board == LeaderboardID::BossRush) {
    // Every kill pays its reward times the stages cleared so far, this one included.
    const int64_t best = std::max(regular, BestReward(v, true));
    // With 3 stages, factor 2 and a best reward of 10: 20 + 40 + 60 = 120.
    for (int s = 1; s <= stages; ++s) bound += best * s * factor;
  } else if (board == LeaderboardID::Adventure) {
    // One stage per match, but its kills pay times the saved stage plus one.
    const int64_t boss = BestReward(v, true);
    bound = (factor * EnemyDirector::GetBossKillCount(GameMode::Adventure, stages) * regular + boss) * (stages + 1);
  } else {
    // The board's number doubles as an index into levels; one past the end falls back to the best
    // boss of all.
    const size_t level = static_cast<size_t>(board);
    const int64_t boss = level < v.levels.size() ? BestReward(v, true, &v.levels[level].bosses) : BestReward(v, true);
    for (int s = 0; s < stages; ++s)
      bound += factor * EnemyDirector::GetBossKillCount(GameMode::Classic, s) * regular + boss * (s + 1);
  }
  return bound;
}

}  // namespace vt
