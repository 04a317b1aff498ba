#pragma once
#include "engine/core/node.h"
#include "engine/math/vec2.h"
#include "game/vehicles/vehicle.h"

namespace vt {

class EnemyMatch;
class Rigidbody2D;

/// A flying enemy: it hovers a few units above the player (never lower than just above the
/// ground), bobs, leans into its flight and spins its rotors. Its body is moved, not pushed by
/// physics; `ExtraMove` is an outside push (the shockwave) that fades out over about a second.
class Helicopter : public Vehicle {
 public:
  /// Tilt in degrees when flying towards +x / −x.
  float minAngle = -12, maxAngle = 12;
  float heightOscillationTime = 0.5f;  ///< oscillations per second
  float heightOscillation = 0.5f;      ///< amplitude
  float unitsAbovePlayer = 5;
  Ref<Node> mainRotor, rearRotor;
  Ref<Rigidbody2D> body;

  float targetSpeed = 0, targetMovement = 0;
  float currentSpeed = 0, currentMovement = 0;
  Vec2 currentExtra;
  Vec2 ExtraMove;

  void SetSpeed(float speed, float movement) override;
  void DisableAliveStuff() override;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  /// One flight step of `dt` seconds.
  void FlyStep(float dt);
  /// Critically damped smoothing with a rate limit (the push decay uses one of 1000).
  static Vec2 SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float maxSpeed, float dt);

 private:
  EnemyMatch* Match() const;
  float tau_ = 0;
  float yVelocity_ = 0, angleVelocity_ = 0, speedVelocity_ = 0, movementVelocity_ = 0;
  float rearRotorAngle_ = 0;
  float rotorTimer_ = 0, rotorNext_ = 0.25f, rotorPrevious_ = 1;
  bool flying_ = false;
};

}  // namespace vt
