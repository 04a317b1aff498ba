/*
 * Supplies one circle at the local origin; a changed radius queues a rebuild through ShapeChanged.
 */
#include "engine/physics/circle_collider2d.h"

#include "engine/physics/physics_internal.h"

namespace vt {

void CircleCollider2D::SetRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  ShapeChanged();
}

void CircleCollider2D::BuildShapes(ShapeList& out) const { out.circles.push_back({{0, 0}, radius_}); }

}  // namespace vt
