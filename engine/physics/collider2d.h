#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/rect.h"
#include "engine/math/vec2.h"
#include "engine/physics/physics_types.h"

class b2Body;
class b2Fixture;

namespace vt {

class Physics2D;
class Rigidbody2D;
struct ShapeList;

/// Base of every 2D collider. A collider belongs to the nearest Rigidbody2D on its node or
/// above it (`AttachedRigidbody`); without one it is static. Its layer is its node's layer,
/// and the layer collision matrix decides what it meets. A disabled collider is not in the
/// world at all. Shapes follow the node's transform (position, rotation, scale, mirroring)
/// relative to the body. Triggers add no mass. Contact callbacks go to the other components
/// of the collider's node and of its body's node; the collider and body themselves are not
/// called.
class Collider2D : public Component {
 public:
  Collider2D();
  ~Collider2D() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  /// Shifts the shape in the node's local space.
  Vec2 Offset() const { return offset_; }
  void SetOffset(Vec2 offset);
  float Density() const { return density_; }
  void SetDensity(float density);
  float Friction() const { return friction_; }
  void SetFriction(float friction);
  float Bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  Rigidbody2D* AttachedRigidbody() const { return attached_; }
  int Layer() const;
  /// World bounds of the shape (empty when not in a world).
  Rect Bounds() const;

  /// Whether this collider touched `other` in the last physics step.
  bool IsTouching(const Collider2D* other) const;
  /// Whether it touched any collider on the masked layers in the last physics step.
  bool IsTouchingLayers(int layerMask = -1) const;
  bool OverlapPoint(Vec2 point) const;
  /// Every collider on the masked layers that overlaps this one now (not its own body's).
  int Overlap(int layerMask, std::vector<Collider2D*>& results) const;
  /// Sweeps this collider's shape along `direction` for `distance` (0: test in place) and
  /// lists what it meets on the masked layers, nearest first. Colliders of the same body
  /// are left out when `ignoreSiblingColliders`.
  int Cast(Vec2 direction, float distance, int layerMask, std::vector<RaycastHit2D>& results,
           bool ignoreSiblingColliders = true) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnLayerChanged() override;
  void OnTransformChanged() override;

 protected:
  /// Subclasses describe their shape in the node's local space (offset not yet applied);
  /// the base class maps it into the body's frame.
  virtual void BuildShapes(ShapeList& out) const = 0;
  /// The shape changed: rebuild it before the next step or query.
  void ShapeChanged();

 private:
  friend class Physics2D;
  friend class Rigidbody2D;
  friend struct PhysicsAccess;

  void Attach();
  void Detach();
  void Rebuild();
  void ApplyFilter();
  bool RelativeTransformChanged();

  Physics2D* world_ = nullptr;
  Rigidbody2D* attached_ = nullptr;
  b2Body* body_ = nullptr;     // the attached body's, or our own static one
  bool ownsBody_ = false;
  std::vector<b2Fixture*> fixtures_;
  uint64_t id_ = 0;
  bool pending_ = false;
  bool isTrigger_ = false;
  Vec2 offset_;
  float density_ = 1;
  float friction_ = 0.4f;
  float bounciness_ = 0;
  float rel_[6] = {1, 0, 0, 1, 0, 0};  // node-to-body 2D affine the shapes were built with
};

}  // namespace vt
