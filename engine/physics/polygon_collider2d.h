#pragma once
#include <vector>

#include "engine/physics/collider2d.h"

namespace vt {

/// A solid shape made of one or more closed outlines ("paths", node-local points, either
/// winding). Concave outlines are split into convex pieces. Replacing a path rebuilds the
/// pieces in place, so bodies resting on it stay at rest and keep their contacts.
class PolygonCollider2D : public Collider2D {
 public:
  int PathCount() const { return static_cast<int>(paths_.size()); }
  void SetPathCount(int count);
  const std::vector<Vec2>& GetPath(int index) const { return paths_[index]; }
  void SetPath(int index, const std::vector<Vec2>& points);
  void SetPath(int index, const Vec2* points, int count);
  /// Replaces every path with this one outline.
  void SetPoints(const std::vector<Vec2>& points);
  /// Builds outlines that run along x (a ground surface closed below) as one narrow vertical
  /// strip per surface segment instead of a few long pieces that span the outline, so a body
  /// only meets the strips under it. Other outlines are split as usual.
  bool Strips() const { return strips_; }
  void SetStrips(bool strips);
  /// How many convex pieces the paths became at the last build.
  int PieceCount() const { return pieceCount_; }

 protected:
  void BuildShapes(ShapeList& out) const override;

 private:
  std::vector<std::vector<Vec2>> paths_;
  mutable int pieceCount_ = 0;
  bool strips_ = false;
};

}  // namespace vt
