#pragma once
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "game/combat/enemy.h"

namespace vt {

class Vehicle;

/// Everything one match counts and flags, in one place. The match controller owns it and hands
/// it out whole (`CombatMatch::State`, `EnemyMatch::State`); the payouts, the enemy director and
/// the level end read and write it. It lives with combat because the payouts are the lowest
/// layer that counts. A new counter of the match goes here, named lowerCamel like the rest.
struct MatchState {
  // ---- Payout ----
  int score = 0;                 ///< points of this match (the results' score)
  int coinsGotten = 0;           ///< coins earned this match, paid out at the results
  int enemiesKilled = 0;         ///< regular enemies destroyed this stage (brings the boss)

  // ---- Stages and bosses ----
  int stagesCleared = 0;         ///< bosses beaten so far (Adventure starts at the saved stage)
  float stageDifficultyMultiplier = 1;  ///< enemy health and damage scale of the current stage
  int nextBossKillCount = 0;     ///< kills that bring this stage's boss
  int lastBoss = -1;             ///< enemy type of the previous boss (never twice in a row)
  int bossRushCounter = 0;       ///< bosses brought in this boss rush
  bool bossRushStarted = false;  ///< the boss rush's first boss has been brought
  bool bossKilled = false;       ///< the current boss is down (Adventure ends on it)
  int bossesDefeated = 0;        ///< bosses that fell this match (Classic and boss rush play on)

  // ---- Spawning ----
  std::vector<Enemy> enemies;       ///< the regular enemies in play, in spawn order
  std::optional<Enemy> boss;        ///< the boss in play, or arriving
  std::vector<int> enemyCountByType;  ///< enemies in play per enemy type index
  int enemiesSpawned = 0;           ///< regular enemies spawned this match
  float nextSpawnPosition = 0;      ///< x the player must pass for the next group or coin row
  bool justSpawnedCoins = false;    ///< the last spawn point gave coins (the next gives enemies)

  // ---- The player's lives ----
  bool reviveTried = false;       ///< the revive offer has been made this match (one per match)
  bool reviveUsed = false;        ///< the one revive of the match has been taken
  bool allLivesUsed = false;      ///< the player died with no revive left
  bool playerInvincible = false;  ///< bullets deal the player's tank no damage (after a revive)

  // ---- Arena ----
  std::vector<Ref<Vehicle>> arenaAllies;   ///< the player's team but the player's own tank
  std::vector<Ref<Vehicle>> arenaEnemies;  ///< the other team
  bool arenaIntroDone = false;             ///< the arena's intro has played; play is on
  int arenaAlliesAliveCount = 1;           ///< the player's side still fighting (the player counts)
  int arenaEnemiesAliveCount = 0;          ///< the other side still fighting
  bool playerSurrendered = false;          ///< the player gave up (a loss whatever the ally does)
  float arenaTime = 0;                     ///< seconds of the arena clock run in this phase
  float arenaTimeLimit = 60;               ///< the clock's length in this phase
  bool arenaSuddenDeath = false;           ///< the clock ran out once: every tank dies to one hit
  int arenaOutcome = -1;                   ///< -1 playing, 0 loss, 1 draw, 2 win
  int arenaRatingBefore = 0;               ///< the player's rating when the verdict came
  int arenaRatingChange = 0;               ///< what the verdict changed it by
  float arenaDamageDealt = 0;              ///< health the player's tank took off the other side
  float arenaDamageTaken = 0;              ///< health the player's tank lost
  int arenaBoostersUsed = 0;               ///< boosters the AI used this match
};

}  // namespace vt
