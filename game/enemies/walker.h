#pragma once
#include <limits>
#include <utility>
#include <vector>

#include "engine/math/vec2.h"
#include "game/core/shared_records.h"
#include "game/vehicles/tank_container.h"

namespace vt {

class EnemyMatch;
class SpringJoint2D;
class WalkerAnimator;

/// A legged tank that walks over the ground instead of rolling: each physics step its body is
/// put on the line between its two feet, tilted with the slope and moved at throttle ×
/// maxSpeed. Tanks it pushes against slow it down; the boss and the walls stop it. The
/// enemy laser walker and spider boss are walkers, and so is the player's Arachno.
class Walker : public TankContainer {
 public:
  /// What blocks the walker on its −x (left) and +x (right) side.
  struct CollisionMatrix {
    bool immovableLeft = false, immovableRight = false, movableLeft = false, movableRight = false;
  };

  float animationSpeedMultiplier = 1.1f;
  float collisionSpeedMultiplier = 0.2f;
  float collisionRadius = 2;
  Ref<WalkerAnimator> animator;
  Ref<Node> pivotBack, pivotFront;
  Ref<Node> chassis;
  std::vector<Ref<SpringJoint2D>> springJoints;
  /// The body the recoil turns.
  Ref<Rigidbody2D> recoilRigidbody;

  float animationSpeed = 0;
  float chassisRotationTarget = 0;
  Vec2 centerOffset;
  Vec2 back, center, front;
  CollisionMatrix collisionMatrix;
  /// Tanks in contact, with the squared distance at first contact.
  std::vector<std::pair<Ref<TankContainer>, float>> activeCollisions;
  MinMaxFloat moveBoundaries{-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  bool destroyed = false;
  bool inGarage = false;

  Walker() { engineMaxPitch = 1.075f; }

  /// Lets vehicle templates of "class" "Walker" be built as walkers (the player's Arachno).
  static void RegisterVehicleClass();

  void SetSpeed(float speed, float movement) override;
  void AddRecoil(Vec2 force) override;
  void DoCannonMove(float time) override;
  void PreDestroy() override;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

  /// One walking step of `dt` seconds: feet on the ground, tilt, blocking, move.
  void WalkStep(float dt);
  /// Lists a tank the walker touches (once, with the squared distance at first contact).
  void AddContact(TankContainer* tank);
  /// Rebuilds the blocking flags from the listed tanks and the walls.
  void UpdateCollisionMatrix();

 private:
  EnemyMatch* Match() const;
  float GroundAt(float x, bool approximate) const;
  bool started_ = false;
};

}  // namespace vt
