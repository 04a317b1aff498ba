#pragma once
#include "game/shell/loading_screen.h"

namespace vt {

/// Opponents from the backend: the challenge requests of BackendManager at the player's
/// rating of the mode, written where the match reads them. A request that came back empty is
/// asked again only after a pause, so a backend with no challenges is not flooded.
class BackendArenaOpponents : public ArenaOpponentSource {
 public:
  /// Seconds of real time between a fruitless answer and the next request.
  float retryPause = 1;

  bool HasOpponents(GameMode mode) const override;
  bool IsRequesting() const override;
  void Request(GameMode mode) override;

 private:
  double lastRequestAt_ = -1e9;
};

}  // namespace vt
