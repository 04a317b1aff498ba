/*
 * Stores a box's size and, when shapes are built, gives its four corners counter-clockwise around
 * the local origin, leaving the offset to Collider2D.
 */
#include "engine/physics/box_collider2d.h"

#include "engine/physics/physics_internal.h"

namespace vt {

void BoxCollider2D::SetSize(Vec2 size) {
  if (size == size_) return;
  size_ = size;
  ShapeChanged();
}

void BoxCollider2D::BuildShapes(ShapeList& out) const {
  Vec2 h = size_ * 0.5f;
  ShapeList::Polygon p{};
  p.points[0] = {-h.x, -h.y};
  p.points[1] = {h.x, -h.y};
  p.points[2] = {h.x, h.y};
  p.points[3] = {-h.x, h.y};
  p.count = 4;
  out.polygons.push_back(p);
}

}  // namespace vt
