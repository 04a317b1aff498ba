#pragma once
#include <vector>

#include "engine/physics/collider2d.h"

namespace vt {

/// An open line through node-local points; both sides collide.
class EdgeCollider2D : public Collider2D {
 public:
  const std::vector<Vec2>& Points() const { return points_; }
  void SetPoints(const std::vector<Vec2>& points);

 protected:
  void BuildShapes(ShapeList& out) const override;

 private:
  std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
};

}  // namespace vt
