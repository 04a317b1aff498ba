#pragma once
#include <string>

#include "game/core/enums.h"
#include "game/shell/loading_screen.h"
#include "game/wire/backend_records.h"

namespace vt {

/// Opponents with no backend: tank set-ups drawn from the game's own random generator (so a
/// seeded run meets the same ones) around a rating, written where the match reads its challenges.
class LocalArenaOpponents : public ArenaOpponentSource {
 public:
  /// The rating the drawn opponents centre on; below 0, the player's rating of the mode.
  int aroundRating = -1;
  /// Spread of the drawn ratings either side of the centre.
  int ratingSpread = 150;
  /// Every opponent drives this tank at this level (empty: drawn); for like-for-like runs.
  std::string tankId;
  int tankLevel = 0;

  /// A set drawn for the mode that nobody has cleared since (the menu clears it before each
  /// arena match, so every match meets new opponents).
  bool HasOpponents(GameMode mode) const override;
  bool IsRequesting() const override { return false; }
  void Request(GameMode mode) override;
  /// One drawn set-up at about `rating`.
  static Challenge Draw(int rating);
  /// Forget the last set, so the next pass draws again.
  void Reset() { ready_ = false; }

 private:
  bool ready_ = false;
  GameMode readyFor_ = GameMode::Arena;
};

}  // namespace vt
