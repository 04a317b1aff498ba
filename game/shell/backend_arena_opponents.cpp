/*
 * Finds arena opponents through BackendManager: the challenge for a mode is requested there, and
 * its arrival is read from the static match data. Without a BackendManager, Request does nothing.
 */
#include "game/shell/backend_arena_opponents.h"

#include "engine/core/time.h"
#include "game/online/backend_manager.h"
#include "game/save/player_data_manager.h"

namespace vt {

bool BackendArenaOpponents::HasOpponents(GameMode mode) const {
  if (mode == GameMode::Arena2v2) return !BackendManager::arenaMultiMatchData.arenaPayload.empty();
  return !BackendManager::arenaMatchData.arenaPayload.tankId.empty();
}

bool BackendArenaOpponents::IsRequesting() const {
  const BackendManager* backend = BackendManager::Instance();
  if (backend && backend->IsRequestingChallenge()) return true;
  // Counts from the sending: with a pause of 1, a request at 10.0 reports true until 11.0, even
  // when answered at 10.2.
  return Time::unscaledTime - lastRequestAt_ < retryPause;
}

void BackendArenaOpponents::Request(GameMode mode) {
  BackendManager* backend = BackendManager::Instance();
  if (!backend) return;
  lastRequestAt_ = Time::unscaledTime;
  const int rating = PlayerDataManager::GetRating(mode);
  if (mode == GameMode::Arena2v2)
    backend->GetChallenges(rating, BackendManager::arenaMultiplayerAICount);
  else
    backend->GetChallenge(rating);
}

}  // namespace vt
