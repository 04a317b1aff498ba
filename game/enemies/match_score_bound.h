#pragma once
#include <cstdint>

#include "game/core/enums.h"

namespace vt {

class Variables;

/// How long a match may run for the bound below: the stages one match can reach and how many
/// kills a stage can hold beyond its boss count (enemies already on the road when the boss
/// comes can still be shot). From assets/config/platform.json.
struct ScoreBoundRules {
  int matchStagesMax = 50;
  int killsPerStageFactor = 2;
};

/// The most one match can score on a leaderboard, by the kill rules: a level's leaderboard is
/// a classic run on that level (kills pay their reward, a boss its reward times the stage),
/// the adventure one is a single stage at the saved stage (at most the stages above), boss rush pays each kill times the stages cleared.
/// The backend refuses a reported score above it.
int64_t MatchScoreBound(const Variables& v, LeaderboardID board, const ScoreBoundRules& rules);

}  // namespace vt
