#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec3.h"

namespace vt {

class LineRenderer;

/// The lightning bolt of a Lightning weapon: a jagged line drawn through an ordered list of
/// objects (its path), starting at its own object.
class Electricity : public Component {
 public:
  Ref<Node> lightningEnd;
  Vec3 lightningEndOriginal;
  Ref<LineRenderer> line;
  /// Kinks per segment and how far they stray sideways.
  int kinksPerSegment = 5;
  float jitter = 0.35f;

  /// Path = this object only.
  void ClearTargets();
  void AddTarget(Node* node);
  void SetLightningEnd(Vec3 position);
  void ResetLightningEnd();
  /// Path = this object, then the end node.
  void TargetEnd();
  /// Hides the bolt (an empty path).
  void ClearPath();
  const std::vector<Ref<Node>>& Path() const { return path_; }

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  std::vector<Ref<Node>> path_;
};

}  // namespace vt
