#pragma once
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vec3.h"
#include "engine/render/renderer.h"

namespace vt {

/// A fading ribbon behind a moving node: it drops a point whenever the node has moved
/// `minVertexDistance`, and each point lives `time` seconds. A fixed ring of points.
class TrailRenderer : public Renderer {
 public:
  float time = 0.5f;
  float minVertexDistance = 0.1f;
  float startWidth = 0.2f;
  float endWidth = 0;
  Color startColor = Color::White();
  Color endColor = Color::White().WithAlpha(0);
  bool emitting = true;
  /// Most points kept; the oldest go first.
  int maxPoints = 128;

  void Clear();
  int PositionCount() const { return count_; }
  Vec3 GetPosition(int index) const;

  void Awake() override;
  void LateUpdate() override;
  void Draw(RenderContext& ctx) override;

 private:
  struct Point {
    Vec3 position;
    float bornAt;
  };
  const Point& At(int i) const { return points_[(head_ + i) % points_.size()]; }
  void Push(Vec3 p, float now);
  std::vector<Point> points_;
  int head_ = 0, count_ = 0;
  float now_ = 0;
};

}  // namespace vt
