/*
 * Drives a legged tank by placing its body directly instead of through forces. Start stands it on
 * the ground, then each FixedUpdate runs WalkStep, which reads the feet, the throttle from
 * SetSpeed and the blocking flags and sets position and tilt. Collisions add tanks to
 * activeCollisions, and Update turns that list and the walls into the flags the next step uses.
 * LateUpdate eases the chassis to the tilt WalkStep left behind. A walker with no match counts as
 * being in the garage and skips all this after its first placement.
 */
#include "game/enemies/walker.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/spring_joint2d.h"
#include "game/combat/enemy.h"
#include "game/enemies/enemy_match.h"
#include "game/vehicles/walker_animator.h"
#include "game/vehicles/vehicle_template.h"
#include "game/vehicles/vehicle_world.h"

namespace vt {

namespace {
Vec2 XY(Vec3 v) { return {v.x, v.y}; }
}  // namespace

EnemyMatch* Walker::Match() const { return dynamic_cast<EnemyMatch*>(world); }

// The match gives heights relative to its ground node, so the node's own y is added to get a world
// height.
float Walker::GroundAt(float x, bool approximate) const {
  if (EnemyMatch* m = Match()) return m->GetGroundHeight(x, approximate) + m->GroundNodeY();
  if (world) return world->GetGroundHeight(x);
  return 0;
}

void Walker::RegisterVehicleClass() {
  VehicleTemplates::RegisterClass("Walker", [](Node* root) -> TankContainer* { return root->AddComponent<Walker>(); });
}

void Walker::Awake() {
  TankContainer::Awake();
  // A walker built from a vehicle template (the player's Arachno) finds its feet by name.
  if (!pivotBack) pivotBack = GetNode()->Find("PivotBack");
  if (!pivotFront) pivotFront = GetNode()->Find("PivotFront");
  // Legs place the body every step: it is moved, never pushed about.
  if (Rigidbody) Rigidbody->SetBodyType(RigidbodyType2D::Kinematic);
  if (!recoilRigidbody) recoilRigidbody = Rigidbody;
  // The offset is taken here, before Start moves the body: x from the back foot, y from the front
  // foot less 0.25. A body at (5, 3), back foot x 3 and front foot y 1 give (2, 1.75).
  const Vec3 body = GetNode()->Position();
  if (pivotBack && pivotFront)
    centerOffset = {body.x - pivotBack->Position().x, body.y - pivotFront->Position().y - 0.25f};
  if (!animator) animator = GetNode()->GetComponentInChildren<WalkerAnimator>(true);
}

void Walker::Start() {
  EnemyMatch* m = Match();
  // Without a match this is also true, so m can be used unchecked after the early return.
  inGarage = GetNode()->Layer() == LayerMask::NameToLayer("GarageTank") || !m;
  started_ = true;
  if (inGarage) {
    // On a stage (the garage's) it stands on the floor once; nothing else happens there.
    if (world && !m) {
      const Vec3 p = GetNode()->Position();
      if (Rigidbody) Rigidbody->SetPosition({p.x, GroundAt(p.x, true) + centerOffset.y});
    }
    return;
  }
  if (animator) animator->Speed = 0;
  const Vec3 p = GetNode()->Position();
  const float y = GroundAt(p.x, true) + centerOffset.y;
  if (Rigidbody) Rigidbody->SetPosition({p.x, y});
  else GetNode()->SetPosition({p.x, y, p.z});
  // Outside the arena modes there is no front limit; infinity makes UpdateCollisionMatrix pass
  // over that side.
  moveBoundaries = {m->BackWallX(), IsArena(m->Mode()) ? m->FrontWallX() : std::numeric_limits<float>::infinity()};
  activeCollisions.clear();
  WalkStep(Time::fixedDeltaTime);
  if (chassis) {
    const Vec3 e = chassis->EulerAngles();
    chassis->SetEulerAngles({0, e.y, chassisRotationTarget});
  }
}

void Walker::SetSpeed(float speed, float movement) {
  TankContainer::SetSpeed(speed, movement);
  movement_ = movement;
}

void Walker::AddRecoil(Vec2 force) {
  // Only the strength counts, squared: a force of (3, 4) gives a torque of 25, whatever its
  // direction.
  if (recoilRigidbody) recoilRigidbody->AddTorque(force.SqrMagnitude(), ForceMode2D::Impulse);
}

void Walker::DoCannonMove(float) {
  // The walker's barrels kick with the weapons' own barrel work; nothing moves the body.
}

void Walker::PreDestroy() {
  // Keeps a second call from freeing the parts again; the same flag stops FixedUpdate and Update.
  if (destroyed) return;
  destroyed = true;
  const int scrap = LayerMask::NameToLayer("Scrap");
  for (auto& b : rigidbodies) {
    if (!b || b.Get() == Rigidbody.Get()) continue;
    b->GetNode()->SetLayer(scrap);
    b->SetBodyType(RigidbodyType2D::Dynamic);
    b->SetSimulated(true);
  }
  if (Rigidbody) Rigidbody->SetSimulated(false);
  if (animator) animator->stopped = true;
  for (auto& j : springJoints)
    if (j) Destroy(j.Get());
  springJoints.clear();
}

void Walker::WalkStep(float dt) {
  if (!pivotBack || !pivotFront) return;
  // Both feet on the exact ground.
  const float bx = pivotBack->Position().x, fx = pivotFront->Position().x;
  back = {bx, GroundAt(bx, false)};
  front = {fx, GroundAt(fx, false)};
  const Vec2 v = front - back;
  const Vec2 dir = v.SqrMagnitude() > 0 ? v.Normalized() : Vec2{1, 0};
  // The normal to the line between the feet. With the front foot on the −x side n.y is negative,
  // so its absolute value is used below to keep the body above the ground.
  const Vec2 n{-dir.y, dir.x};
  // From the back foot towards the front one (a walker drawn facing −x has its back foot on
  // its +x side, so the offset's sign would carry the body past the back foot on a slope).
  center = back + dir * std::fabs(centerOffset.x) + Vec2{n.x, std::fabs(n.y)} * centerOffset.y;
  // Only the height worked out above is kept; along x the body moves by throttle alone.
  center.x = GetNode()->Position().x;
  // Dividing by v.x gives the same tilt whichever way the feet lie: (4, 1) and (−4, −1) both give
  // about 14 degrees. Feet at the same x give 0.
  chassisRotationTarget = v.x != 0 ? std::atan(v.y / v.x) * Mathf::Rad2Deg : 0.f;
  animationSpeed = -movement_ * animationSpeedMultiplier;
  // Blocking on the side it walks towards.
  const bool towardsRight = (movement_ < 0 && !Flipped) || (movement_ > 0 && Flipped);
  const bool towardsLeft = (movement_ > 0 && !Flipped) || (movement_ < 0 && Flipped);
  const bool immovable = towardsRight ? collisionMatrix.immovableRight : towardsLeft && collisionMatrix.immovableLeft;
  const bool movable = towardsRight ? collisionMatrix.movableRight : towardsLeft && collisionMatrix.movableLeft;
  // A wall or the boss outranks a pushed tank. The animation speed was set from the full throttle
  // above, so by default it drops to a fifth even where the body stops.
  if (immovable) {
    movement_ = 0;
    animationSpeed *= collisionSpeedMultiplier;
  } else if (movable) {
    animationSpeed *= collisionSpeedMultiplier;
    movement_ *= collisionSpeedMultiplier;
  }
  // At throttle × maxSpeed at once: no speed integration for legs.
  const Vec2 to = center + Vec2{-movement_ * stats_.maxSpeed * dt, 0};
  if (Rigidbody) {
    Rigidbody->SetRotation(chassisRotationTarget);
    Rigidbody->SetPosition(to);
  } else {
    GetNode()->SetEulerAngles({0, GetNode()->EulerAngles().y, chassisRotationTarget});
    GetNode()->SetPosition({to.x, to.y, GetNode()->Position().z});
  }
}

void Walker::FixedUpdate() {
  if (!started_ || inGarage || destroyed) return;
  WalkStep(Time::fixedDeltaTime);
}

void Walker::Update() {
  if (!started_ || inGarage || destroyed) return;
  if (EnemyMatch* m = Match(); m && m->Running()) moveBoundaries.min = m->BackWallX();
  UpdateCollisionMatrix();
  if (animator) {
    animator->IsWalking = movement_ != 0;
    animator->Speed = animationSpeed * (Flipped ? -1.f : 1.f);
  }
}

void Walker::LateUpdate() {
  // The chassis follows the slope smoothly (its world angle, so the body's tilt is not added).
  if (!started_ || inGarage || !chassis) return;
  const float a = chassis->EulerAngles().z;
  const float target = chassisRotationTarget * (Flipped ? -1.f : 1.f);
  // The share of the gap closed grows with the gap: 2 degrees at 0.02 s closes 0.4 of it, 1 degree
  // only 0.2.
  const Vec3 e = chassis->EulerAngles();
  chassis->SetEulerAngles({0, e.y, Mathf::LerpAngle(a, target, std::fabs(Mathf::DeltaAngle(a, target)) * Time::deltaTime * 10)});
}

void Walker::OnCollisionEnter2D(const Collision2D& collision) {
  if (!collision.node) return;
  static const int layers[] = {LayerMask::NameToLayer("PlayerTank"), LayerMask::NameToLayer("PlayerTankRight"),
                               LayerMask::NameToLayer("EnemyTank"), LayerMask::NameToLayer("EnemyTankMain")};
  Node* n = collision.node;
  // The node hit may be a part of a tank, so its parents are searched up to four levels, as long
  // as each is on a tank layer.
  for (int up = 0; n && up <= 4; ++up, n = n->Parent()) {
    bool tankLayer = false;
    for (int l : layers) tankLayer |= l >= 0 && n->Layer() == l;
    if (!tankLayer) return;
    if (auto* tank = n->GetComponent<TankContainer>()) {
      if (tank != this) AddContact(tank);
      return;
    }
  }
}

void Walker::AddContact(TankContainer* tank) {
  if (!tank) return;
  for (auto& c : activeCollisions)
    if (c.first.Get() == tank) return;
  activeCollisions.emplace_back(Ref<TankContainer>(tank), (XY(tank->GetNode()->Position()) - XY(GetNode()->Position())).SqrMagnitude());
}

void Walker::UpdateCollisionMatrix() {
  collisionMatrix = {};
  EnemyMatch* m = Match();
  const Vehicle* bossVehicle = nullptr;
  if (m && m->Mode() != GameMode::Arena && m->Mode() != GameMode::Arena2v2 && m->State().boss)
    bossVehicle = m->State().boss->vehicleContainer.Get();
  const float a = GetNode()->Position().x;
  for (auto it = activeCollisions.begin(); it != activeCollisions.end();) {
    TankContainer* tank = it->first.Get();
    if (!tank || !tank->GetNode() || tank->CurrentHealth <= 0) {
      it = activeCollisions.erase(it);
      continue;
    }
    const float sq = (XY(tank->GetNode()->Position()) - XY(GetNode()->Position())).SqrMagnitude();
    // Both sides are squared distances: a first contact 3 units away stores 9, and with the
    // default radius of 2 the tank is dropped above 11, at about 3.3 units.
    if (sq > it->second + collisionRadius) {  // separated
      it = activeCollisions.erase(it);
      continue;
    }
    const float d = tank->GetNode()->Position().x;
    if (tank == bossVehicle) {
      collisionMatrix.immovableLeft |= a >= d;
      collisionMatrix.immovableRight |= a < d;
    } else {
      collisionMatrix.movableLeft |= a >= d;
      collisionMatrix.movableRight |= a < d;
    }
    ++it;
  }
  // With the back wall at 10 and a radius of 2, the left is blocked from x 12 down. This comes
  // after the tanks, so a wall adds to their flags.
  if (moveBoundaries.min >= a - collisionRadius) collisionMatrix.immovableLeft = true;
  else if (std::isfinite(moveBoundaries.max) && moveBoundaries.max <= a + collisionRadius) collisionMatrix.immovableRight = true;
}

}  // namespace vt
