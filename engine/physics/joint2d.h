#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vec2.h"
#include "engine/physics/physics_types.h"

class b2Body;
class b2Joint;
class b2World;

namespace vt {

class Physics2D;
class Rigidbody2D;

/// Base of the 2D joints. A joint sits on a node with a Rigidbody2D (body A) and ties it to
/// `ConnectedBody` (body B; none = a fixed point in the world). `Anchor` is in body A's frame,
/// `ConnectedAnchor` in body B's; unless set, the connected anchor is worked out from where
/// the anchor is when the joint is made. The joint is made once both bodies are in the
/// world and is removed when the component is disabled or destroyed.
class Joint2D : public Component {
 public:
  Joint2D();
  ~Joint2D() override;

  Rigidbody2D* AttachedRigidbody() const;
  Rigidbody2D* ConnectedBody() const { return connected_.Get(); }
  void SetConnectedBody(Rigidbody2D* body);
  Vec2 Anchor() const { return anchor_; }
  void SetAnchor(Vec2 anchor);
  Vec2 ConnectedAnchor() const { return connectedAnchor_; }
  /// Also switches AutoConfigureConnectedAnchor off.
  void SetConnectedAnchor(Vec2 anchor);
  bool AutoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool autoConfigure);
  /// Whether the two bodies still collide with each other (default false).
  bool EnableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool enable);
  /// The force the joint applied over the last step (N).
  Vec2 ReactionForce() const;

  /// The Box2D joint, or null while it is not made.
  b2Joint* B2Joint() const { return joint_; }
  bool IsBuilt() const { return joint_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  /// Makes the Box2D joint between body A and body B (B is the world's anchor body when
  /// there is no connected body). The anchors are final by then.
  virtual b2Joint* Create(b2World& world, b2Body* a, b2Body* b) = 0;
  /// Re-applies spring settings that depend on the bodies' masses.
  virtual void ApplyStiffness() {}
  /// Settings changed in a way Box2D cannot apply to a live joint: make it again.
  void Remake();

 private:
  friend class Physics2D;
  friend class Rigidbody2D;
  friend struct PhysicsAccess;
  void Build();
  void Unbuild();

  Physics2D* world_ = nullptr;
  b2Joint* joint_ = nullptr;
  Ref<Rigidbody2D> connected_;
  bool hasConnected_ = false;
  Vec2 anchor_;
  Vec2 connectedAnchor_;
  bool autoConfigure_ = true;
  bool enableCollision_ = false;
  bool pending_ = false;
};

}  // namespace vt
