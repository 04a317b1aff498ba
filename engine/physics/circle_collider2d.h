#pragma once
#include "engine/physics/collider2d.h"

namespace vt {

/// A circle of `Radius` on the node (plus offset); scaled by the larger of the node's x and y
/// scales.
class CircleCollider2D : public Collider2D {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  void BuildShapes(ShapeList& out) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace vt
