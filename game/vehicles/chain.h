#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace vt {

class MeshRenderer;

/// A point of a track outline: each angle (degrees; 0 up, 90 towards +x) gives one outline
/// point on a circle of radius `offset` around the node.
class ChainWayPoint : public Component {
 public:
  std::vector<float> pointAngles;
  float offset = 0.15f;
};

/// A track: a strip mesh around the way points under its parent, its texture scrolling with
/// the wheels. The buffers are sized once and rewritten every frame.
class Chain : public Component {
 public:
  static constexpr float tiling = 6;
  static constexpr float size = 0.15f;

  float wheelSpeed = 0;
  float offset = 0;
  std::vector<ChainWayPoint*> chainWayPoints;
  std::vector<Vec3> vertices;
  std::vector<Vec2> uvs;
  std::vector<int> indices;

  /// Mirrors the outline: every way point but the closing repeat gets −x and negated angles.
  void Flip();
  /// Rebuilds the mesh from the way points (Update does this every frame).
  void Rebuild(float dt);

  void OnEnable() override;
  void Update() override;

 private:
  void CollectWayPoints();
  MeshRenderer* mesh_ = nullptr;
};

}  // namespace vt
