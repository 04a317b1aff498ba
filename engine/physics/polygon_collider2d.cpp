/*
 * Stores the outlines of a polygon collider and turns them into convex pieces on request. Setters
 * that alter paths or the strip mode call ShapeChanged, and BuildShapes later reads the stored
 * state.
 */
#include "engine/physics/polygon_collider2d.h"

#include "engine/physics/physics_internal.h"

namespace vt {

void PolygonCollider2D::SetPathCount(int count) {
  if (count < 0 || count == PathCount()) return;
  paths_.resize(static_cast<size_t>(count));
  ShapeChanged();
}

void PolygonCollider2D::SetPath(int index, const Vec2* points, int count) {
  if (index < 0) return;
  // Any paths skipped over by growing stay empty and yield no pieces.
  if (index >= PathCount()) paths_.resize(static_cast<size_t>(index) + 1);
  paths_[index].assign(points, points + count);  // keeps the path's capacity between rebuilds
  ShapeChanged();
}

void PolygonCollider2D::SetPath(int index, const std::vector<Vec2>& points) {
  SetPath(index, points.data(), static_cast<int>(points.size()));
}

void PolygonCollider2D::SetPoints(const std::vector<Vec2>& points) {
  paths_.resize(1);
  SetPath(0, points);
}

void PolygonCollider2D::SetStrips(bool strips) {
  if (strips == strips_) return;
  strips_ = strips;
  ShapeChanged();
}

void PolygonCollider2D::BuildShapes(ShapeList& out) const {
  size_t before = out.polygons.size();
  for (auto& path : paths_) {
    const int n = static_cast<int>(path.size());
    // A refused strip cut adds nothing to the list, so the general split can append to it without
    // leaving duplicates.
    if (!strips_ || !DecomposeStrips(path.data(), n, out.polygons)) DecomposePolygon(path.data(), n, out.polygons);
  }
  pieceCount_ = static_cast<int>(out.polygons.size() - before);
}

}  // namespace vt
