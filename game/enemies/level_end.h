#pragma once
#include "engine/core/component.h"
#include "game/core/enums.h"

namespace vt {

class EnemyDirector;
class EnemyMatch;
class Node;

/// The end of play in Adventure, Classic and BossRush: a dead player is offered the one revive
/// of the match (the HUD decides) or sees the results; a dead boss ends the adventure level,
/// restarts the classic stage or brings the next boss of the rush. Lives on the match object.
class LevelEnd : public Component {
 public:
  EnemyMatch* match = nullptr;
  EnemyDirector* director = nullptr;
  /// Game seconds between a boss's death and what follows it.
  static constexpr float kAfterBossDelay = 1.5f;
  /// Seconds before classic and boss-rush play goes on after a boss.
  static constexpr float kRestartDelay = 2;

  /// Runs to completion inside the match's set-up routine once play stopped.
  Routine EndLevel();
  /// Closes the match: leaderboard, then the results menu.
  void ExitLevel(bool bossDefeated);

  /// The leaderboard a mode's score goes to (Classic: the one of the selected level).
  static LeaderboardID LeaderboardFor(GameMode mode, int selectedClassicLevel);

 private:
  Routine PlayerDied();
  Routine BossDied();
  /// Where the last boss fell: what the camera holds on while its wreck goes.
  Ref<Node> fallenBoss_;
};

}  // namespace vt
