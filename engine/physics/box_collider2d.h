#pragma once
#include "engine/physics/collider2d.h"

namespace vt {

/// A rectangle of `Size` centred on the node (plus offset).
class BoxCollider2D : public Collider2D {
 public:
  Vec2 Size() const { return size_; }
  void SetSize(Vec2 size);

 protected:
  void BuildShapes(ShapeList& out) const override;

 private:
  Vec2 size_{1, 1};
};

}  // namespace vt
