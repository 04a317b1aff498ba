/*
 * Flies an enemy helicopter by working out a pose on each physics step and writing it to the body.
 * SetSpeed only stores targets; FlyStep eases the current speed and direction towards them,
 * follows the player's height and lets the outside push die away. Steps run between Start, which
 * sets the flying flag, and DisableAliveStuff, which clears it.
 */
#include "game/enemies/helicopter.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody2d.h"
#include "game/enemies/enemy_match.h"
#include "game/vehicles/vehicle_world.h"

namespace vt {

// Null when the vehicle has no world or its world is not an EnemyMatch; FlyStep then keeps its
// height apart from the push.
EnemyMatch* Helicopter::Match() const { return dynamic_cast<EnemyMatch*>(world); }

void Helicopter::Awake() {
  Vehicle::Awake();
  if (!body) body = GetNode()->GetComponent<Rigidbody2D>();
}

void Helicopter::Start() {
  // A random phase, so helicopters that appear together do not bob in step.
  tau_ = Random::Range(0.f, 2 * Mathf::PI);
  flying_ = true;
}

void Helicopter::SetSpeed(float speed, float movement) {
  targetSpeed = std::fabs(speed);
  // The sign is turned: a positive movement flies towards −x. SetSpeed(-3, 1) gives speed 3 and
  // direction −1, since the sign of the speed is dropped.
  targetMovement = -movement;
  movement_ = movement;
}

void Helicopter::DisableAliveStuff() {
  Vehicle::DisableAliveStuff();
  // Without its own body the wreck falls as its separate parts.
  if (body) Destroy(body.Get());
  body.Reset();
  // With the body gone, another step would write the node's position directly and hold the wreck
  // in the air.
  flying_ = false;
}

void Helicopter::FixedUpdate() {
  if (flying_) FlyStep(Time::fixedDeltaTime);
}

Vec2 Helicopter::SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float maxSpeed, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec2 change = current - target;
  const float maxChange = maxSpeed * smoothTime;
  if (change.SqrMagnitude() > maxChange * maxChange) change = change.Normalized() * maxChange;
  const Vec2 t = current - change;
  const Vec2 temp = (velocity + change * omega) * dt;
  velocity = (velocity - temp * omega) * exp;
  Vec2 out = t + (change + temp) * exp;
  // No overshoot past the target.
  const Vec2 toTarget = target - current, toOut = out - target;
  // A positive dot product means the result lies beyond the target as seen from the start; it is
  // then pinned there and the velocity becomes zero.
  if (toTarget.x * toOut.x + toTarget.y * toOut.y > 0) {
    out = target;
    velocity = (out - target) / dt;
  }
  return out;
}

void Helicopter::FlyStep(float dt) {
  const Vec3 p3 = GetNode()->Position();
  const Vec2 position = Vec2{p3.x, p3.y} + (ExtraMove + Vec2{currentSpeed * currentMovement, 0}) * dt;
  // Hover above the player, never into the hill under it.
  EnemyMatch* m = Match();
  Vehicle* player = m ? m->PlayerVehicle() : nullptr;
  float y = position.y;
  if (player) {
    const float ground = m->GetGroundHeight(position.x, true) + m->GroundNodeY();
    // The higher of two limits wins: with the player at 1 the hover height is 6, but over ground
    // at 5 it is 7.
    const float h = std::max(player->GetNode()->Position().y + unitsAbovePlayer, ground + 2);
    const float aim = h + std::cos(heightOscillationTime * tau_ * 2 * Mathf::PI) * heightOscillation;
    // The smoothing starts from the old height, which does not contain the push yet, so the push
    // is added here again.
    y = Vehicle::SmoothDamp(p3.y, aim, yVelocity_, 1, dt) + ExtraMove.y * dt;
  }
  // Lean into the flight.
  const bool hovering = std::fabs(currentMovement) < 0.01f;
  const float tilt = hovering ? 0.f : (currentMovement < 0 ? maxAngle : minAngle);
  const float current = GetNode()->Rotation2D();
  // Goes the short way round: from 350 degrees to a tilt of −12 the target is 348, not a turn
  // through the whole circle.
  const float target = current + Mathf::DeltaAngle(current, tilt);
  const float angle = Vehicle::SmoothDamp(current, target, angleVelocity_, hovering ? 1.f : 0.5f, dt);
  if (body) {
    body->SetPosition({position.x, y});
    body->SetRotation(angle);
  } else {
    GetNode()->SetPosition({position.x, y, p3.z});
    GetNode()->SetEulerAngles({0, GetNode()->EulerAngles().y, angle});
  }
  currentSpeed = Vehicle::SmoothDamp(currentSpeed, targetSpeed, speedVelocity_, 1.5f, dt);
  currentMovement = Vehicle::SmoothDamp(currentMovement, targetMovement, movementVelocity_, 1.5f, dt);
  // The tail rotor rocks.
  rearRotorAngle_ += 75 * dt;
  if (rearRotor) {
    Vec3 r = rearRotor->LocalEulerAngles();
    // Swings between 45 and 70 degrees.
    r.z = Mathf::PingPong(rearRotorAngle_, 25) + 45;
    rearRotor->SetLocalEulerAngles(r);
  }
  // The main rotor flickers between full and a quarter width.
  rotorTimer_ += dt;
  if (mainRotor && rotorTimer_ >= 0.025f) {
    rotorTimer_ -= 0.025f;
    Vec3 s = mainRotor->LocalScale();
    const float had = s.x;
    // Three widths rotate through the scale and the two fields. From a scale of 1 they run 0.25,
    // 1, 1, 0.25, so the rotor is narrow on one change in three.
    s.x = rotorNext_;
    mainRotor->SetLocalScale(s);
    rotorNext_ = rotorPrevious_;
    rotorPrevious_ = had;
  }
  tau_ += dt;
  // Decays last, so a push set between steps counts in full on the next one.
  ExtraMove = SmoothDamp(ExtraMove, {0, 0}, currentExtra, 1, 1000, dt);
}

}  // namespace vt
