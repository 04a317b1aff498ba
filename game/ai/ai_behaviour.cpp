/*
 * Steers a tank by planning waypoints from its distances to an enemy and an ally, decides when to
 * press the trigger, and gathers four conditions before using the booster. Update handles shooting
 * first, refreshes the cached distances on alternating frames, and spreads planning over frames by
 * tank id. A planning turn runs UpdateBehaviour, UpdateState and UpdateWaypoint in that order;
 * they pass their result on through state and Waypoint, which Move turns into throttle. The
 * profile supplies distances and times, and the rating picks delays from their ranges. Delayed
 * actions hold a weak flag because they can outlive the behaviour.
 */
#include "game/ai/ai_behaviour.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics_layers.h"
#include "game/combat/weapon.h"
#include "game/data/records.h"
#include "game/vehicles/tank_container.h"
#include "game/vehicles/vehicle.h"

namespace vt::AI {

// For a range of 0.2 to 1.0, a curve value of 0.5 and a variance of 0.1 the result is 0.6 + 0.08 =
// 0.68. The range needs min <= max, as std::clamp requires.
float EvaluateCurve(const Curve& curve, MinMaxFloat range, float difficulty, float variance) {
  float v = Mathf::LerpUnclamped(range.max, range.min, curve.Evaluate(difficulty)) + variance * (range.max - range.min);
  // The lerp is unclamped and the variance is added on top, so this is what keeps the result
  // inside: a curve value of 1 with variance −0.1 gives 0.12 in the range above, which becomes
  // 0.2.
  return std::clamp(v, range.min, range.max);
}

float DifficultyFromRating(int rating) {
  // The casts avoid an integer division, which would give 0 for every rating from 0 to 998.
  // Ratings below 0 count as 0 and those above MaxRating as 1.
  return Mathf::Clamp01(static_cast<float>(rating) / static_cast<float>(AIBehaviour::MaxRating));
}

namespace {
// Keeps the factor below 1, so a delay scaled by it stays short of its full length.
float U01Exclusive() { return std::min(Random::Value(), 0.99999f); }
}  // namespace

// ---- Construction ----

AIBehaviour::AIBehaviour(AIController& c, TankData& s, Behaviour start) : controller(c), self(s) {
  Forward = self.team == Team::Left ? 1 : -1;
  Backward = -Forward;
  ForwardVec = {static_cast<float>(Forward), 0};
  BackwardVec = {static_cast<float>(Backward), 0};
  // Set before GetBoosterLocationPrecision below, which reads it.
  DifficultyFactor = DifficultyFromRating(self.rating);
  if (Vehicle* v = GetVehicle()) {
    weapon_ = v->GetNode()->GetComponent<Weapon>();
    if (const Booster* b = v->FittedBooster()) boosterType = b->type;
  }
  if (weapon_) weapon_->followVehicleTrigger = false;
  // Loads the profile, so it has to come before InitTriggers, which takes its health thresholds
  // from there.
  SetBehaviour(controller.settings->startAsRandomProfile ? Behaviour::Aggressive : start);
  state = State::RequestingNewWaypoint;
  UseBoosterRadius = GetBoosterLocationPrecision();
  InitTriggers();
  // Finds enemy and ally first, because the two updates after it decide from these values.
  UpdateProperties();
  UpdateBehaviour();
  UpdateBoosterTriggers();
}

// Pending callbacks see false while the object is being destroyed and an expired weak_ptr
// afterwards; either way they do nothing.
AIBehaviour::~AIBehaviour() { *alive_ = false; }

Vehicle* AIBehaviour::GetVehicle() const { return self.vehicle.Get(); }

// A tank turned to face −x is mirrored, its wheels with it: its throttle and speed point the
// other way in the world.
float AIBehaviour::MotorSign() const {
  // A missing vehicle or one of another type gives +1. So does a Flipped tank until
  // flippedMotorsMirror, false by default, is switched on.
  const auto* tank = dynamic_cast<const TankContainer*>(GetVehicle());
  return tank && tank->Flipped && flippedMotorsMirror ? -1.f : 1.f;
}
float AIBehaviour::Speed() const { return GetVehicle() ? GetVehicle()->Speed() : 0.f; }
const BulletDefinition* AIBehaviour::BulletDef() const { return weapon_ ? weapon_->BulletDef : nullptr; }
bool AIBehaviour::IsCloseRangeWeapon() const {
  const BulletDefinition* d = BulletDef();
  return d && (d->type == BulletType::Flame || d->type == BulletType::Lightning || d->type == BulletType::Small);
}

// Runs on each accepted switch of behaviour and draws both times anew. Only behaviourTimer
// restarts; UseBoosterTime is compared with totalTimeAwake, which counts on across switches.
void AIBehaviour::InitProfile() {
  if (!profile) return;
  UseBoosterTime = profile->useBoosterTime.Random();
  behaviourChangeTime = profile->changeBehaviourTime.Random();
  behaviourTimer = 0;
  self.SetDataFromProfile(*profile);
}

// Sets in advance the booster flags that this booster type need not wait for;
// UpdateBoosterTriggers and the health triggers supply the rest. It relies on boosterType and
// profile being set.
void AIBehaviour::InitTriggers() {
  Vehicle* v = GetVehicle();
  if (v) {
    // The vehicle keeps the callback, so the flag is checked before anything is reached through
    // this.
    std::weak_ptr<bool> alive = alive_;
    v->AddHealthLossTrigger({0, [this, alive] {
                               if (alive.lock() && *alive.lock()) controller.world->ArenaPlayerDied(self);
                             }});
  }
  // Sets the Health flag at once if there is nothing to wait for or health is already at the
  // threshold, since a trigger for a loss that has already happened could be missed. Otherwise the
  // flag waits for the trigger.
  auto healthTrigger = [this, v](float at) {
    if (!profile || !v || CurrentHealth() <= at) {
      SetBoosterFlag(BoosterReadyFlag::Health);
      return;
    }
    std::weak_ptr<bool> alive = alive_;
    v->AddHealthLossTrigger({at, [this, alive] {
                               if (auto a = alive.lock(); a && *a) SetBoosterFlag(BoosterReadyFlag::Health);
                             }});
  };
  // A Shockwave starts with Health and Movement (2 + 8 = 10) and needs Time (1) and Location (4)
  // to reach All (15). A CircleSaw starts complete and is used in its first active Update. With
  // None, at most Time gets set, so no use follows.
  switch (boosterType) {
    case BoosterGameplayType::Airstrike: SetBoosterFlag(BoosterReadyFlag::Health); break;
    case BoosterGameplayType::RepairKit:
      SetBoosterFlag(BoosterReadyFlag::Location);
      healthTrigger(profile ? profile->useRepairKitAtHealth : 0);
      break;
    case BoosterGameplayType::CircleSaw: SetBoosterFlag(BoosterReadyFlag::All); break;
    case BoosterGameplayType::Shockwave:
    case BoosterGameplayType::Mine: SetBoosterFlag(BoosterReadyFlag::Health | BoosterReadyFlag::Movement); break;
    case BoosterGameplayType::ForceField:
      SetBoosterFlag(BoosterReadyFlag::Time | BoosterReadyFlag::Location | BoosterReadyFlag::Movement);
      healthTrigger(profile ? profile->useForceFieldAtHealth : 0);
      break;
    case BoosterGameplayType::None: break;
  }
}

// ---- Behaviour and waypoints ----

void AIBehaviour::SetBehaviour(Behaviour behaviour) {
  // A lock also holds off the automatic switches in UpdateBehaviour.
  if (BehaviourLock) return;
  profile = controller.settings->Profile(behaviour);
  CurrentBehaviour = behaviour;
  InitProfile();
  // The old waypoint is kept, so the tank drives on towards it until its next planning turn
  // replaces it.
  state = State::RequestingNewWaypoint;
}

// Without overrideCurrent an earlier lock wins: SetBehaviour returns at once and the old behaviour
// stays locked. The lock is set last, or SetBehaviour would refuse this switch too.
void AIBehaviour::LockBehaviour(Behaviour behaviour, bool overrideCurrent) {
  if (overrideCurrent) BehaviourLock = false;
  SetBehaviour(behaviour);
  BehaviourLock = true;
}

void AIBehaviour::SetWaypoint(Vec2 location, bool resolving) {
  ++plansMade;
  const float margin = profile ? profile->preferDistance.min : 0.f;
  // Keeps the waypoint the profile's minimum distance away from both blockers: blockers at −20 and
  // 20 with a margin of 5 turn x = 18 into 15.
  const float lo = controller.backBlockerPosition.x + margin, hi = controller.frontBlockerPosition.x - margin;
  // With blockers at −4 and 4 and a margin of 5 the limits cross (1 and −1). std::clamp is
  // undefined for that, so the midpoint 0 is taken.
  location.x = lo <= hi ? std::clamp(location.x, lo, hi) : (lo + hi) / 2;
  Waypoint = location;
  // Resolving makes UpdateState skip its conflict tests until the tank arrives or is held up;
  // otherwise the same conflict would be raised again on each turn.
  state = resolving ? State::Resolving : State::MovingToWaypoint;
}

void AIBehaviour::Stop() {
  ++plansMade;
  state = State::Camping;
  TargetRange = kInf;
  Waypoint = kUnset;
}

// The search starts offset units along dir: from x = 10 with dir −1 and offset 3 it starts at 7,
// which passes over points right beside the tank. A negative offset starts it on the opposite
// side.
Vec2 AIBehaviour::POI(int dir, float offset) const {
  Vec2 from = Position() + Vec2{offset * static_cast<float>(dir), 0};
  return controller.GetClosestPOI(static_cast<Direction>(dir), self.team, from);
}

bool AIBehaviour::EnemyNearFrontBlocker() const { return PrimaryEnemy && PrimaryEnemy->NearFrontBlocker(); }

// With a contact distance of 4 the tanks are too close below 2. If both are held at blockers
// neither has room to give way, so it doesn't count. While MeleeContactDistance is still 0 the
// result is false.
bool AIBehaviour::TooClose() const {
  if (!PrimaryEnemy) return false;
  const bool enemyFree = !PrimaryEnemy->NearFrontBlocker() && !PrimaryEnemy->NearBackBlocker();
  const bool selfFree = !self.NearFrontBlocker() && !self.NearBackBlocker();
  return DistanceToEnemy < MeleeContactDistance * 0.5f && (enemyFree || selfFree) &&
         boosterType != BoosterGameplayType::CircleSaw;
}

bool AIBehaviour::WaypointBehindEnemy() const { return PrimaryEnemy && PrimaryEnemy->IsPointBehind(Waypoint); }

bool AIBehaviour::TooFarBack() const {
  return profile && !BehindEnemyLines && DistanceToEnemy > profile->preferDistance.max && self.IsPointBehind(Waypoint);
}

void AIBehaviour::UpdateProperties() {
  // An inactive or dead tank keeps its last values.
  if (!self.IsActive || CurrentHealth() <= 0) return;
  PrimaryEnemy = controller.GetEnemyLeader(self);
  PrimaryAlly = controller.GetClosestAlly(self);
  IsLastManStanding = !PrimaryAlly || PrimaryAlly == &self || PrimaryAlly->HealthFraction() <= 0;
  const Vec2 pos = Position();
  // Infinity makes "within range" tests fail without an enemy, while 0 for a missing ally keeps
  // the "too far from the ally" tests quiet.
  DistanceToEnemy = PrimaryEnemy ? self.DistanceTo(*PrimaryEnemy) : kInf;
  DistanceToAlly = PrimaryAlly ? self.DistanceTo(*PrimaryAlly) : 0;
  DistanceToTarget = WaypointSet() ? std::fabs(pos.x - Waypoint.x) : kInf;
  Vehicle* own = GetVehicle();
  Vehicle* enemy = PrimaryEnemy ? PrimaryEnemy->vehicle.Get() : nullptr;
  if (own && enemy && own->circleSawContainer && enemy->circleSawContainer) {
    // The contact distance is the sum of both saw offsets, and the contact point lies on this
    // tank's side of the enemy: for a left tank, an enemy at x = 10 and a distance of 4 give x =
    // 6.
    MeleeContactDistance = enemy->circleSawContainer->LocalPosition().x + own->circleSawContainer->LocalPosition().x;
    MeleeContactPoint = PrimaryEnemy->Position() + Vec2{MeleeContactDistance * static_cast<float>(Backward), 0};
  }
  if (PrimaryEnemy) {
    const float ex = PrimaryEnemy->Position().x;
    BehindEnemyLines = self.team == Team::Right ? ex > pos.x : ex < pos.x;
  }
  const float speed = Speed() * MotorSign();
  // The dead band gives 0 for a standing tank, which satisfies both the "not Forward" and the "not
  // Backward" booster conditions.
  MoveDirection = std::fabs(speed) < 1e-3f ? 0 : (speed > 0 ? Forward : Backward);
  // Collision goes off once a right-team tank has passed the enemy, and returns only when the
  // point one contact distance ahead of it is no longer behind the enemy. CollidesWithPlayer
  // remembers the setting, so the world is told only about changes.
  if (self.team == Team::Right && own && PrimaryEnemy) {
    if (BehindEnemyLines && CollidesWithPlayer) {
      CollidesWithPlayer = false;
      controller.world->SetArenaPlayerCollision(*own, false);
    } else if (!CollidesWithPlayer && !PrimaryEnemy->IsPointBehind(pos + ForwardVec * MeleeContactDistance)) {
      CollidesWithPlayer = true;
      controller.world->SetArenaPlayerCollision(*own, true);
    }
  }
}

void AIBehaviour::UpdateBehaviour() {
  if (!profile) return;
  if (IsLastManStanding && CurrentBehaviour != Behaviour::Aggressive) SetBehaviour(Behaviour::Aggressive);
  // Tests the profile again because the switch above may have replaced it.
  if (profile && profile->changeBehaviourByTime && behaviourTimer >= behaviourChangeTime) {
    // Reset here as well, since a locked behaviour refuses the switch and InitProfile then doesn't
    // run.
    behaviourTimer = 0;
    SetBehaviour(Behaviour::Aggressive);
  }
}

// Only changes state; UpdateWaypoint acts on it in the same turn. A conflict leads to
// NeedingResolve, while arrival, a hold-up or a finished camp leads to RequestingNewWaypoint.
void AIBehaviour::UpdateState() {
  bool checkArrival = false;
  if (state != State::Camping) {
    if (!WaypointSet())
      state = State::RequestingNewWaypoint;
    else if (state == State::NeedingResolve || state == State::Resolving)
      checkArrival = true;
  }
  if (!checkArrival) {
    // Conflicts are tested even while camping, so a camping tank can be moved before its wait is
    // over.
    if (TooClose() || (BehindEnemyLines && !WaypointBehindEnemy() && state != State::Camping) ||
        (WaypointBehindEnemy() && !EnemyNearFrontBlocker()) || controller.IsPlayerCamping() || TooFarBack()) {
      state = State::NeedingResolve;
      return;
    }
    if (CurrentBehaviour == Behaviour::Follower && profile && DistanceToAlly > profile->preferDistance.max) {
      state = State::RequestingNewWaypoint;
      return;
    }
  }
  if (state != State::Camping) {
    if (profile && DistanceToTarget <= profile->targetReachedRadius) state = State::RequestingNewWaypoint;
    // Held up on the way (another tank, a wall, a slope too steep): plan again rather than
    // push against it for ever.
    else if (self.IsStationary && self.stationaryTimer < dtOfLastPlan_ + 1e-6f) state = State::RequestingNewWaypoint;
  } else if (self.stationaryTimer >= self.stationaryCheckTime) {
    state = State::RequestingNewWaypoint;
  }
}

void AIBehaviour::UpdateWaypoint() {
  if (!profile || !PrimaryEnemy) return;
  const float d = DistanceToEnemy;
  if (state == State::NeedingResolve) {
    // The first match wins. The answer to a camping player is not marked as resolving, so the
    // conflict is tested again next turn and the tank keeps following that player's position.
    if (EnemyNearFrontBlocker())
      SetWaypoint(PrimaryEnemy->Position(), true);
    else if (TooClose())
      SetWaypoint(POI(Backward, 3), true);
    else if (BehindEnemyLines && WaypointBehindEnemy() && !self.NearBackBlocker())
      SetWaypoint(MeleeContactPoint, true);
    else if (controller.IsPlayerCamping())
      SetWaypoint(PrimaryEnemy->Position() + BackwardVec * 2, false);
    else if (TooFarBack())
      SetWaypoint(POI(Forward, 3), true);
    else if (!IsLastManStanding && PrimaryAlly && DistanceToAlly > profile->preferDistance.max)
      SetWaypoint(PrimaryAlly->Position(), true);
  }
  // A waypoint set above has already changed the state, so a resolved conflict isn't overwritten
  // by the behaviour's own choice.
  if (state != State::RequestingNewWaypoint) return;
  switch (CurrentBehaviour) {
    case Behaviour::Defensive: ChooseDefensive(d); break;
    case Behaviour::Leader: ChooseLeader(d); break;
    case Behaviour::Follower: ChooseFollower(); break;
    case Behaviour::Aggressive:
    case Behaviour::Casual: ChooseAggressive(d); break;
  }
}

// With preferred distances of 8 to 15, an enemy at 6 makes it back off, one at 12 makes it stop if
// it can hit and advance if not, and one at 20 makes it advance.
void AIBehaviour::ChooseDefensive(float d) {
  const float mn = profile->preferDistance.min, mx = profile->preferDistance.max;
  if (self.IsPointBehind(MeleeContactPoint))
    SetWaypoint(MeleeContactPoint + BackwardVec * mn);
  else if (d < mn && !self.NearBackBlocker())
    GoToPOI(Backward, mn);
  else if (!(d < mn && EnemyNearFrontBlocker()) && d <= mx) {
    if (CanHitEnemy)
      Stop();
    else
      GoToPOI(d < mn ? Backward : Forward);
  } else {
    GoToPOI(Forward);
  }
}

void AIBehaviour::ChooseLeader(float d) {
  const float mn = profile->preferDistance.min, mx = profile->preferDistance.max;
  const BulletDefinition* def = BulletDef();
  const float range = def ? def->damageRange : 10.f;
  // A leader whose ally trails by more than the minimum distance waits if the enemy is far off,
  // and otherwise falls back.
  if (PrimaryAlly && PrimaryAlly != &self && self.IsPointBehind(PrimaryAlly->Position()) && DistanceToAlly > mn) {
    if (d > mx)
      Stop();
    else
      GoToPOI(Backward);
  } else if (WaypointBehindEnemy() || BehindEnemyLines) {
    SetWaypoint(PrimaryEnemy->Position() + BackwardVec * mn);
  } else if (d < mn) {
    GoToPOI(Backward);
  } else if (d > mx) {
    // The negative offset moves the start of the search forward by d, to about the enemy's
    // distance, and it looks backward from there.
    GoToPOI(Backward, -d);
  } else if (!IsCloseRangeWeapon() && boosterType != BoosterGameplayType::CircleSaw) {
    if (def && def->type == BulletType::Missile) {
      if (d > 2 * range)
        GoToPOI(Forward, 5);
      else
        Stop();
    } else if (CanHitEnemy) {
      Stop();
    } else if (self.IsStationary) {
      SetWaypoint(MeleeContactPoint);
    } else {
      GoToPOI(Forward);
    }
  } else if (d <= range && (d == range || CanHitEnemy)) {
    Stop();
  } else {
    SetWaypoint(MeleeContactPoint + BackwardVec * mn);
  }
}

// Later calls in the same turn overwrite earlier ones, so the order is a ranking: being past the
// enemy outweighs looking for a firing position.
void AIBehaviour::ChooseFollower() {
  const float mn = profile->preferDistance.min, mx = profile->preferDistance.max;
  if (!PrimaryAlly) {
    GoToPOI(Forward);
    return;
  }
  if (!WaypointSet()) SetWaypoint(PrimaryAlly->Position());
  if (DistanceToAlly > mx) {
    SetWaypoint(PrimaryAlly->Position());
    return;
  }
  if (!CanHitEnemy) GoToPOI(Forward);
  if (WaypointBehindEnemy() || BehindEnemyLines) SetWaypoint(PrimaryAlly->Position() + BackwardVec * mn);
  if (!WaypointSet()) GoToPOI(Forward);
}

void AIBehaviour::ChooseAggressive(float d) {
  const float mn = profile->preferDistance.min, mx = profile->preferDistance.max;
  const BulletDefinition* def = BulletDef();
  const float range = def ? def->damageRange : 10.f;
  const bool missile = def && def->type == BulletType::Missile;
  if (PrimaryEnemy->NearBlocker() && self.NearBlocker() && !missile) {
    Stop();
  } else if (boosterType == BoosterGameplayType::CircleSaw) {
    // The saw tank pushes on until it is one unit inside contact distance: with a contact distance
    // of 4 it stops at 3.
    if (d > MeleeContactDistance - 1)
      SetWaypoint(MeleeContactPoint);
    else
      Stop();
  } else if (IsCloseRangeWeapon()) {
    if (d < MeleeContactDistance || d > range)
      SetWaypoint(MeleeContactPoint + BackwardVec * 2);
    else if (d == range || CanHitEnemy)
      Stop();
    else
      SetWaypoint(MeleeContactPoint);
  } else if (missile) {
    if (d > 2 * range)
      GoToPOI(Forward, 5);
    else if (d < mn)
      GoToPOI(Backward);
    else
      Stop();
  } else if (d > mx && !self.NearBackBlocker()) {
    GoToPOI(Forward, 5);
  } else if (CanHitEnemy) {
    Stop();
  } else {
    // Moves in steps of two units, away when closer than the minimum and towards the enemy
    // otherwise, until a shot is possible.
    SetWaypoint(Position() + (d < mn ? BackwardVec : ForwardVec) * 2);
  }
}

// With a reached radius of 2, a tank 1.5 away gets TargetRange 0 and creeps on until it is within
// 0.8. From outside the radius it stops earlier the faster it goes: speed 50 adds 50 * 0.004 =
// 0.2, so it stops at 2.2.
void AIBehaviour::Move() {
  Vehicle* v = GetVehicle();
  if (!v || !profile) return;
  bool creep = false;
  if (DistanceToTarget <= profile->targetReachedRadius) {
    TargetRange = 0;
    creep = true;
  } else {
    TargetRange = std::fabs(Speed() * 0.004f) + profile->targetReachedRadius;
    creep = TargetRange == 0;
  }
  if (creep && DistanceToTarget <= 0.8f) {
    Stop();
    v->SetMovement(0);
    return;
  }
  if (!WaypointSet() || DistanceToTarget <= TargetRange) {
    Stop();
    v->SetMovement(0);
    return;
  }
  const float x = Position().x;
  const float t = Waypoint.x < x ? -1.f : (Waypoint.x > x ? 1.f : 0.f);
  // The sign is reversed for SetMovement: a waypoint to the right gives t = 1 and a movement of
  // −1, or +1 for a mirrored tank.
  v->SetMovement(-t * MotorSign());
}

// ---- Update ----

void AIBehaviour::Update(float dt) {
  if (!self.IsActive) return;
  UpdateShooting();
  const int64_t frame = controller.frameCount;
  // The teams refresh on alternate frames, so distances can be one frame old when they are used.
  if (static_cast<int>(self.team) == static_cast<int>(frame % 2)) UpdateProperties();
  // At least 1, because the count is a divisor below.
  const int ai = std::max(1, controller.AiCount());
  // The player's own tank (id 0, AI-against-AI runs) plans with the last turn.
  const int turn = static_cast<int>(frame % ai) + 1;
  // The time until this tank's next turn: a dt of 0.02 with 5 AI tanks gives 0.1. UpdateState uses
  // it to notice a hold-up.
  dtOfLastPlan_ = dt * static_cast<float>(ai);
  // With 5 AI tanks, frame 12 gives turn 12 % 5 + 1 = 3, so the tank with id 3 plans.
  if (self.id == turn || (self.id == 0 && turn == ai)) {
    UpdateBehaviour();
    UpdateState();
    UpdateWaypoint();
  }
  if (!boosterUsed) {
    UpdateBoosterTriggers();
    if (boosterReadyFlags == BoosterReadyFlag::All) UseBooster();
  }
  // Comes after planning because Move turns a tank without a waypoint to Camping, which would
  // discard a request raised in the same turn.
  Move();
  totalTimeAwake += dt;
  behaviourTimer += dt;
}

// ---- Shooting ----

float AIBehaviour::GetShootReactionDelay() const {
  const AISettings& s = *controller.settings;
  // The variance is drawn on each call, so successive shots get different delays.
  return EvaluateCurve(s.shootReactionCurve, s.shootReactionDelay, DifficultyFactor,
                       Random::Range(-s.curveVarianceMax, s.curveVarianceMax));
}
float AIBehaviour::GetAfterShootDelay() const {
  const AISettings& s = *controller.settings;
  return EvaluateCurve(s.afterShootDelayCurve, s.afterShootDelay, DifficultyFactor,
                       Random::Range(-s.curveVarianceMax, s.curveVarianceMax));
}
float AIBehaviour::GetBoosterLocationPrecision() const {
  const AISettings& s = *controller.settings;
  return EvaluateCurve(s.boosterLocationPrecisionCurve, s.useBoosterTargetRadius, DifficultyFactor,
                       Random::Range(-s.curveVarianceMax, s.curveVarianceMax));
}

void AIBehaviour::PressTrigger(bool pressed) {
  if (weapon_)
    weapon_->Shoot(pressed);
  else if (Vehicle* v = GetVehicle())
    v->Shoot(pressed);
}

void AIBehaviour::UpdateShooting() {
  // True only in the frame that decides a shot, since the method returns early while ShootLock
  // holds. The planning steps read it later in the same Update.
  CanHitEnemy = false;
  if (ShootLock || !PrimaryEnemy || !PrimaryEnemy->vehicle || !weapon_ || !weapon_->BulletDef) return;
  Node* p = weapon_->GetCurrentShootTransform();
  if (!p) return;
  const int mask = LayerMask::GetMask(self.team == Team::Right ? "PlayerTank" : "PlayerTankRight");
  const float miss = controller.world->PredictShot(*weapon_->BulletDef, p->Position(), p->Right(), mask,
                                                   PrimaryEnemy->vehicle.Get());
  // FLT_MAX means that no hit is predicted.
  if (miss == FLT_MAX || DistanceToEnemy >= 20) return;
  // Allows one decision at a time; a delayed action below clears it.
  ShootLock = true;
  CanHitEnemy = true;
  ++shotsDecided;
  const float r = GetShootReactionDelay(), a = GetAfterShootDelay();
  const BulletDefinition& def = *weapon_->BulletDef;
  std::weak_ptr<bool> alive = alive_;
  // Runs the action only if the behaviour still exists, as the world may call it after the tank's
  // behaviour is gone.
  auto later = [this, alive](float t, auto action) {
    controller.world->Delay(t, [alive, action] {
      if (auto p = alive.lock(); p && *p) action();
    });
  };
  later(r, [this] { PressTrigger(true); });
  const bool direct = def.type == BulletType::Flame || def.type == BulletType::Small || def.type == BulletType::Lightning;
  if (!direct) {
    if (def.type == BulletType::Cannon || def.type == BulletType::Grenade) later(r + a, [this] { PressTrigger(false); });
    // With r = 0.5, a = 0.3, maxTime = 2 and a draw of 0.5, the press comes at 0.5, a cannon's
    // release at 0.8 and the next decision from 1.8.
    later(r + a + def.maxTime * U01Exclusive(), [this] { ShootLock = false; });
  } else {
    // The draw is raised to at least 0.5, so this delay covers the warm-up and between half and
    // nearly all of maxTime. It counts from the decision, not from the press.
    later(def.warmupTime + std::max(0.5f, U01Exclusive()) * def.maxTime, [this] { PressTrigger(false); });
    later(r + a * U01Exclusive(), [this] { ShootLock = false; });
  }
}

// ---- Booster ----

void AIBehaviour::UpdateBoosterTriggers() {
  if (boosterUsed || !profile) return;
  // Time is never withdrawn, whereas flags set through SetBoosterReady are judged anew each time,
  // so they must hold together in one frame.
  if (totalTimeAwake >= UseBoosterTime) SetBoosterFlag(BoosterReadyFlag::Time);
  const Vec2 pos = Position();
  switch (boosterType) {
    case BoosterGameplayType::Airstrike:
      SetBoosterReady(BoosterReadyFlag::Location, profile->useAirstrikeDistance.min <= DistanceToEnemy &&
                                                      DistanceToEnemy <= profile->useAirstrikeDistance.max &&
                                                      PrimaryEnemy && !PrimaryEnemy->IsPointBehind(pos));
      SetBoosterReady(BoosterReadyFlag::Movement, MoveDirection != Forward);
      break;
    case BoosterGameplayType::RepairKit: {
      // An ally in need only satisfies Movement; the Health flag still depends on this tank's own
      // health.
      const bool allyNeeds = !IsLastManStanding && PrimaryAlly && PrimaryAlly->HealthFraction() < profile->useRepairKitAtHealth &&
                             (!self.IsPointBehind(PrimaryAlly->Position()) || DistanceToAlly < 5);
      SetBoosterReady(BoosterReadyFlag::Movement, allyNeeds || (MoveDirection != Backward && DistanceToEnemy > 15));
      break;
    }
    case BoosterGameplayType::Shockwave: SetBoosterReady(BoosterReadyFlag::Location, DistanceToEnemy < 5); break;
    case BoosterGameplayType::Mine: {
      // No spot is chosen before the booster time has come, as the tank would have moved on by
      // then.
      if (!IsBoosterFlagSet(BoosterReadyFlag::Time)) break;
      const bool noSpot = useBoosterLocation.x == -kInf;
      if (CurrentBehaviour == Behaviour::Casual) {
        if (noSpot || (useBoosterLocation - pos).Magnitude() > 10) useBoosterLocation = POI(Backward, 3);
      } else if (CurrentBehaviour == Behaviour::Aggressive && DistanceToEnemy < 20) {
        // A spot the tank has driven past is replaced by one ahead; the defensive case does the
        // reverse and keeps its spot behind the tank.
        if (noSpot || self.IsPointBehind(useBoosterLocation)) useBoosterLocation = POI(Forward, 3);
      } else if (CurrentBehaviour == Behaviour::Defensive && DistanceToEnemy < 30 &&
                 (noSpot || !self.IsPointBehind(useBoosterLocation))) {
        useBoosterLocation = POI(Backward, 3);
      }
      SetBoosterReady(BoosterReadyFlag::Location,
                      useBoosterLocation.x != -kInf && std::fabs(useBoosterLocation.x - pos.x) <= UseBoosterRadius);
      break;
    }
    default: break;
  }
}

void AIBehaviour::UseBooster() {
  // Set first and never cleared here, so the booster is used once, even if the vehicle is gone.
  boosterUsed = true;
  if (boosterType == BoosterGameplayType::RepairKit) controller.RepairKitUsed(Position());
  if (Vehicle* v = GetVehicle()) controller.world->DoBooster(*v);
}

}  // namespace vt::AI
