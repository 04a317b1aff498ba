#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec2.h"
#include "engine/physics/physics_types.h"

class b2Body;

namespace vt {

class Collider2D;
class Physics2D;

/// A 2D rigid body on its node. Colliders on the node and on child nodes (down to the next
/// body) make its shape. The body follows the node when the node is moved from outside, and
/// the node follows the body after every physics step. Angles are degrees; `Rotation` is the
/// body's counter-clockwise angle (a node mirrored by Euler y = 180 shows it as −z).
class Rigidbody2D : public Component {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;

  RigidbodyType2D BodyType() const { return type_; }
  void SetBodyType(RigidbodyType2D type);
  bool IsKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
  /// The physics world this body simulates in; null while disabled.
  Physics2D* World() const { return world_; }
  bool IsDynamic() const { return type_ == RigidbodyType2D::Dynamic; }

  /// Mass in kg (default 1). With auto mass the colliders' densities decide it instead.
  float Mass() const;
  void SetMass(float mass);
  bool UseAutoMass() const { return useAutoMass_; }
  void SetUseAutoMass(bool autoMass);
  /// Rotational inertia about the centre of mass (kg·m²), from the colliders and the mass.
  float Inertia() const;
  Vec2 CenterOfMass() const;       // local
  /// Puts the centre of mass at a local point instead of the colliders' centroid (a low,
  /// forward centre keeps a short tank from rearing up); the inertia about it is kept.
  void SetCenterOfMass(Vec2 local);
  Vec2 WorldCenterOfMass() const;  // world
  float GravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  /// Linear and angular drag (Box2D damping).
  float Drag() const { return drag_; }
  void SetDrag(float drag);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool FreezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);
  /// A body that is not simulated takes no part in the world (no contacts, no queries) and
  /// follows its node; it keeps its velocity for when it is simulated again.
  bool Simulated() const { return simulated_; }
  void SetSimulated(bool simulated);
  /// Continuous collision against other dynamic bodies (bullets).
  bool IsBullet() const { return bullet_; }
  void SetBullet(bool bullet);

  // Pose (world). Setting it teleports the body and its node at once.
  Vec2 Position() const;
  void SetPosition(Vec2 position);
  float Rotation() const;
  void SetRotation(float degrees);
  /// Moves a body to a pose during the next physics step, pushing what is in the way
  /// (kinematic bodies); its velocity is what it was before once the step is over.
  void MovePosition(Vec2 position);
  void MoveRotation(float degrees);

  // Motion.
  Vec2 Velocity() const;
  void SetVelocity(Vec2 velocity);
  /// Degrees per second, counter-clockwise positive.
  float AngularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  Vec2 GetPointVelocity(Vec2 worldPoint) const;
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddRelativeForce(Vec2 localForce, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  /// Torque in N·m (or an angular impulse in N·m·s), counter-clockwise positive.
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  bool IsAwake() const;
  void WakeUp();
  void Sleep();
  /// Whether any of this body's colliders touches a collider on the masked layers.
  bool IsTouchingLayers(int layerMask = -1) const;
  /// The colliders that make this body's shape.
  const std::vector<Collider2D*>& AttachedColliders() const { return colliders_; }

  /// The Box2D body, or null while the body is not in a world.
  b2Body* B2Body() const { return body_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnTransformChanged() override;

 private:
  friend class Physics2D;
  friend class Collider2D;
  friend class Joint2D;
  friend struct PhysicsAccess;

  void CreateBody();
  void DestroyBody();
  void PullPoseFromNode();
  void PushPoseToNode();
  void ApplyMass();
  int ComputeDepth() const;

  Physics2D* world_ = nullptr;
  b2Body* body_ = nullptr;
  std::vector<Collider2D*> colliders_;
  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  float mass_ = 1;
  bool useAutoMass_ = false;
  float gravityScale_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool freezeRotation_ = false;
  bool simulated_ = true;
  bool bullet_ = false;
  bool mirrored_ = false;  // the node is mirrored (Euler y = 180): its z angle is −Rotation
  bool massDirty_ = false;
  bool customCenter_ = false;
  Vec2 center_{};  // node-local, when customCenter_
  bool movedBySync_ = false;  // an ancestor's write-back moved the node
  bool hasMove_ = false, hasMoveRotation_ = false;
  Vec2 moveTarget_;
  float moveRotationTarget_ = 0;
  Vec2 savedVelocity_;
  float savedAngular_ = 0;
  Vec2 pendingVelocity_;
  float pendingAngular_ = 0;
  int depth_ = 0;
  uint64_t order_ = 0;
  Vec2 lastPos_;
  float lastAngle_ = 0;
};

}  // namespace vt
