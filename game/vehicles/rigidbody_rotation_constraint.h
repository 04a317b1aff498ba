#pragma once
#include "engine/core/component.h"

namespace vt {

/// Holds a body's angle within ±angle degrees after every physics step, so a tank can rear up
/// but never turn over.
class RigidbodyRotationConstraint : public Component {
 public:
  float angle = 65;
  void OnEnable() override;
  /// Clamps the body's angle now.
  void Apply();

 private:
  int postStep_ = -1;
};

/// Keeps its node level while the vehicle under it tilts (health bars).
class AntiRotation : public Component {
 public:
  void LateUpdate() override;
};

}  // namespace vt
