#pragma once
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vec3.h"
#include "engine/render/renderer.h"

namespace vt {

/// A polyline of a width and colour that change from its first point to its last.
class LineRenderer : public Renderer {
 public:
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::White();
  Color endColor = Color::White();
  /// Points are world positions; otherwise they are in the node's space.
  bool useWorldSpace = true;
  bool loop = false;

  void SetPositionCount(int count);
  int PositionCount() const { return static_cast<int>(positions_.size()); }
  void SetPosition(int index, Vec3 position);
  Vec3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vec3>& positions);

  void Draw(RenderContext& ctx) override;

 private:
  std::vector<Vec3> positions_;
};

}  // namespace vt
