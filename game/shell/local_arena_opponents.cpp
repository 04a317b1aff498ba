/*
 * Makes up arena opponents locally and stores them in BackendManager's match data. Request draws
 * one challenge, or three for 2v2, and completes at once, so HasOpponents can succeed right after
 * it. The ready flag, the mode it was drawn for and the stored payload must all agree before a set
 * counts.
 */
#include "game/shell/local_arena_opponents.h"

#include <algorithm>

#include "engine/core/random.h"
#include "game/data/variables.h"
#include "game/online/backend_manager.h"
#include "game/save/player_data_manager.h"

namespace vt {

// The order of the random calls is part of the result: adding or moving one changes every later
// draw of a seeded run.
Challenge LocalArenaOpponents::Draw(int rating) {
  const Variables& v = Variables::instance();
  Challenge c;
  const Tank* tank = v.GetTank(Random::Range(0, static_cast<int>(v.tankOrder.size())));
  c.tankId = tank ? tank->id : "tank0";
  c.name = "Bot";
  c.skin = Random::Range(0, 3);
  // Range leaves out its upper end, so a rating of 700 gives level 10 to 12 before clamping. The
  // tank's top level must be at least 1 for the clamp to be valid.
  c.tankLevel = std::clamp(rating / 70 + Random::Range(0, 3), 1, v.GetMaxTankUpgradeLevel(c.tankId));
  c.rating = c.actualRating = std::clamp(rating, 0, kMaxChallengeRating);
  // Every booster the game has, so a long run sees them all in AI hands.
  if (!v.boosters.empty()) {
    const Booster& b = v.boosters[static_cast<size_t>(Random::Range(0, static_cast<int>(v.boosters.size())))];
    c.boosterId = b.id;
    c.boosterLevel = Random::Range(0, 15);
    c.boosterCount = 1;
  }
  return c;
}

// The payload is checked as well as the flag, because other code can empty it without calling
// Reset.
bool LocalArenaOpponents::HasOpponents(GameMode mode) const {
  if (!ready_ || mode != readyFor_) return false;
  return mode == GameMode::Arena2v2 ? !BackendManager::arenaMultiMatchData.arenaPayload.empty()
                                    : !BackendManager::arenaMatchData.arenaPayload.tankId.empty();
}

void LocalArenaOpponents::Request(GameMode mode) {
  const int centre = aroundRating >= 0 ? aroundRating : PlayerDataManager::GetRating(mode);
  // The + 1 makes the spread symmetric: centre 100 with spread 150 draws -50 to 250, and negatives
  // become 0.
  auto rating = [&] { return std::max(0, centre + Random::Range(-ratingSpread, ratingSpread + 1)); };
  if (mode == GameMode::Arena2v2) {
    auto& list = BackendManager::arenaMultiMatchData.arenaPayload;
    list.clear();
    for (int i = 0; i < 3; ++i) list.push_back(Draw(rating()));
  } else {
    BackendManager::arenaMatchData.arenaPayload = Draw(rating());
  }
  // The fixed level replaces the drawn one without clamping. Both records are overwritten whatever
  // the mode, while readyFor_ still limits which one counts.
  if (!tankId.empty()) {
    for (auto& c : BackendManager::arenaMultiMatchData.arenaPayload) c.tankId = tankId, c.tankLevel = tankLevel;
    BackendManager::arenaMatchData.arenaPayload.tankId = tankId;
    BackendManager::arenaMatchData.arenaPayload.tankLevel = tankLevel;
  }
  ready_ = true;
  readyFor_ = mode;
}

}  // namespace vt
