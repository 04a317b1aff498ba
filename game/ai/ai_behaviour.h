#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "engine/math/vec2.h"
#include "game/ai/ai_controller.h"
#include "game/ai/ai_settings.h"
#include "game/core/enums.h"

namespace vt {
class Vehicle;
class Weapon;
struct BulletDefinition;
}

namespace vt::AI {

/// Conditions for using the booster; it is used once all four are met.
struct BoosterReadyFlag {
  enum : uint8_t { None = 0, Time = 1, Health = 2, Location = 4, Movement = 8, All = 15 };
};

/// curve(difficulty) picks a point from the range's maximum (0) to its minimum (1); `variance`
/// (a draw in ±curveVarianceMax) spreads it by a share of the range; the result stays inside.
float EvaluateCurve(const Curve& curve, MinMaxFloat range, float difficulty, float variance);
/// clamp01(rating / MaxRating).
float DifficultyFromRating(int rating);

/// The decision maker of one AI tank: where to drive, when to fire, when to use its booster.
class AIBehaviour {
 public:
  enum class State { RequestingNewWaypoint = 0, MovingToWaypoint = 1, NeedingResolve = 2, Resolving = 3, Camping = 4 };
  static constexpr int MaxRating = 999;
  static constexpr float kInf = std::numeric_limits<float>::infinity();
  static inline const Vec2 kUnset{-kInf, -kInf};

  AIController& controller;
  TankData& self;
  const AIProfileSettings* profile = nullptr;
  Behaviour CurrentBehaviour = Behaviour::Aggressive;
  bool BehaviourLock = false;
  State state = State::RequestingNewWaypoint;
  Vec2 Waypoint = kUnset;
  int Forward = 1, Backward = -1;
  Vec2 ForwardVec{1, 0}, BackwardVec{-1, 0};
  int MoveDirection = 0;
  TankData* PrimaryEnemy = nullptr;
  TankData* PrimaryAlly = nullptr;
  float DistanceToEnemy = kInf, DistanceToAlly = 0, DistanceToTarget = kInf;
  float TargetRange = 0;
  float MeleeContactDistance = 0;
  Vec2 MeleeContactPoint;
  bool BehindEnemyLines = false;
  bool IsLastManStanding = true;
  bool CollidesWithPlayer = true;
  float behaviourTimer = 0, behaviourChangeTime = 0;
  float totalTimeAwake = 0;

  // ---- Shooting and booster ----
  float DifficultyFactor = 0;
  bool ShootLock = false;
  bool CanHitEnemy = false;
  BoosterGameplayType boosterType = BoosterGameplayType::None;
  uint8_t boosterReadyFlags = BoosterReadyFlag::None;
  bool boosterUsed = false;
  float UseBoosterTime = 0;
  float UseBoosterRadius = 0;
  Vec2 useBoosterLocation = kUnset;
  /// Shots decided (pressed triggers), for the reports.
  int shotsDecided = 0;
  /// Waypoints set and stops made, so a run can tell a tank that re-plans from one that is stuck.
  int plansMade = 0;

  AIBehaviour(AIController& controller, TankData& self, Behaviour start);
  ~AIBehaviour();

  void Update(float dt);
  void SetBehaviour(Behaviour behaviour);
  void LockBehaviour(Behaviour behaviour, bool overrideCurrent);
  void SetWaypoint(Vec2 location, bool resolving = false);
  void Stop();

  Vec2 Position() const { return self.Position(); }
  float Speed() const;
  float CurrentHealth() const { return self.HealthFraction(); }
  Vehicle* GetVehicle() const;
  const BulletDefinition* BulletDef() const;
  bool WaypointSet() const { return Waypoint.x != -kInf; }
  bool InTargetRange() const { return DistanceToTarget <= TargetRange; }
  bool CloseToTarget() const { return profile && DistanceToTarget <= profile->targetReachedRadius; }
  bool IsCloseRangeWeapon() const;
  /// +1, or −1 for a tank turned to face −x.
  float MotorSign() const;
  static inline bool flippedMotorsMirror = false;

  // ---- The steps of Update (public so the tables can drive them one at a time) ----
  void UpdateShooting();
  void UpdateProperties();
  void UpdateBehaviour();
  void UpdateState();
  void UpdateWaypoint();
  void UpdateBoosterTriggers();
  void UseBooster();
  void Move();

  float GetShootReactionDelay() const;
  float GetAfterShootDelay() const;
  float GetBoosterLocationPrecision() const;

  void SetBoosterFlag(uint8_t flag) { boosterReadyFlags |= flag; }
  void UnSetBoosterFlag(uint8_t flag) { boosterReadyFlags &= static_cast<uint8_t>(~flag); }
  void SetBoosterReady(uint8_t flag, bool value) { value ? SetBoosterFlag(flag) : UnSetBoosterFlag(flag); }
  bool IsBoosterFlagSet(uint8_t flag) const { return (boosterReadyFlags & flag) == flag; }

 private:
  void InitProfile();
  void InitTriggers();
  Vec2 POI(int dir, float offset = 3) const;
  void GoToPOI(int dir, float offset = 3) { SetWaypoint(POI(dir, offset)); }
  bool TooClose() const;
  bool WaypointBehindEnemy() const;
  bool TooFarBack() const;
  bool EnemyNearFrontBlocker() const;
  void ChooseDefensive(float d);
  void ChooseLeader(float d);
  void ChooseFollower();
  void ChooseAggressive(float d);
  void PressTrigger(bool pressed);
  Weapon* weapon_ = nullptr;
  /// Time between two planning turns: a stationary window that has just closed is seen once.
  float dtOfLastPlan_ = 0;
  /// Pending delayed actions check it, so a behaviour that is gone is never touched.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vt::AI
