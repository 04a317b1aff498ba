/*
 * Joins n points into n - 1 separate edges, so an empty list or a single point gives no shape.
 */
#include "engine/physics/edge_collider2d.h"

#include "engine/physics/physics_internal.h"

namespace vt {

void EdgeCollider2D::SetPoints(const std::vector<Vec2>& points) {
  points_ = points;
  ShapeChanged();
}

void EdgeCollider2D::BuildShapes(ShapeList& out) const {
  for (size_t i = 1; i < points_.size(); ++i) out.edges.push_back({points_[i - 1], points_[i]});
}

}  // namespace vt
