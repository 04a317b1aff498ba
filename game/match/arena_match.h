#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "game/ai/ai_controller.h"
#include "game/ai/ai_settings.h"
#include "game/ai/ai_world.h"
#include "game/core/enums.h"
#include "game/wire/backend_records.h"

namespace vt {

class TankGame;
class TankContainer;
class Vehicle;

/// The arena's flow on the match object: the opponents and the ally from the challenge data,
/// the AI that drives them, the intro, the 60-second clock with sudden death, deaths and
/// surrender, the verdict with its rating and streak, and the player's set-up sent back as a
/// new challenge. It is the AI's view of the match.
class ArenaMatch : public Component, public AI::AIWorld {
 public:
  /// Who fights, as the HUD's cards and the results show them: row 0 is the local player,
  /// then in 1v1 the opponent, in 2v2 the ally and then the two opponents.
  struct Row {
    std::string name;
    int rating = 0;
    std::string facebookId;
    std::string countryCode;
    Team team = Team::Left;
    Ref<Vehicle> vehicle;
  };

  TankGame* match = nullptr;
  /// Raised when the clock runs out the first time; the match waits for its routine (the HUD
  /// stops the world for the sudden-death caption) before the one-hit half begins.
  static inline RoutineEvent<TankGame*> OnSuddenDeath;
  static constexpr float kTimeLimit = 60;
  /// The AI drives the player's tank too (AI-against-AI runs).
  static inline bool aiDrivesPlayer = false;
  /// The AI thinks this frame (the benchmark weighs the AI's share of a frame by turning it
  /// off on every other frame of the same match).
  bool aiRuns = true;

  /// Set-up from the challenge data and the intro; play is on when it returns.
  Routine Begin();
  /// The clock, sudden death and the verdict.
  Routine Play();
  /// Every frame once the intro is over, while play is on and the player's tank exists.
  void UpdateArena();
  /// The player gives up (only offered once the player's own tank is down).
  void Surrender();
  AI::AIController* Controller() const { return ai_.get(); }
  const std::vector<Row>& Rows() const { return rows_; }
  /// Boosters the tanks of this match used, by BoosterGameplayType.
  const std::array<int, 7>& BoostersUsedByType() const { return boostersByType_; }
  /// The name the local player fights under: the "challengeName" setting, else the
  /// game-services user name.
  static std::string PlayerName();

  /// Clamps a challenge into what the game can play (levels, skin, booster, rating, tank).
  static Challenge Sanitised(Challenge c);
  /// The tuning, loaded from assets/config/ai.json once per process.
  static const AI::AISettings& Settings();

  // ---- AIWorld ----
  float GroundHeightAt(float x) override;
  float BackWallX() const override;
  float FrontWallX() const override;
  float PredictShot(const BulletDefinition& definition, Vec3 start, Vec3 direction, int mask, Vehicle* target) override;
  void Delay(float seconds, std::function<void()> action) override;
  void DoBooster(Vehicle& vehicle) override;
  void ArenaPlayerDied(AI::TankData& tank) override;
  void SetArenaPlayerCollision(Vehicle& vehicle, bool collides) override;

 private:
  TankContainer* SpawnChallenge(const Challenge& c, bool ally, int k);
 public:
  void SetUp();

 private:
  Routine Clock();
  void Verdict();
  void SendPlayerChallenge(GameMode mode);
  void SetUpRows(const std::vector<Challenge>& challenges, const std::vector<Ref<Vehicle>>& tanks);
  std::unique_ptr<AI::AIController> ai_;
  std::vector<Row> rows_;
  std::array<int, 7> boostersByType_{};
  bool deathLock_ = false;
  std::vector<float> lastHealth_ = std::vector<float>(8, 0.f);
  float unusedAllyLoss_ = 0;
};

}  // namespace vt
