#pragma once
#include "engine/core/component.h"

namespace vt {

class SpriteRenderer;
struct Uniform;

/// The driver in the hatch and the ragdoll thrown out at death; a uniform dresses both.
class Driver : public Component {
 public:
  SpriteRenderer* hatRenderer = nullptr;
  SpriteRenderer* torsoRenderer = nullptr;
  SpriteRenderer* ragdollHatRenderer = nullptr;
  SpriteRenderer* ragdollTorsoRenderer = nullptr;
  SpriteRenderer* ragdollArmRenderer = nullptr;
  SpriteRenderer* ragdollLegRenderer = nullptr;
  SpriteRenderer* ragdollFootRenderer = nullptr;

  /// Each named sprite of the uniform replaces its slots; unnamed ones leave the figure as it is.
  void SetUniform(const Uniform& uniform);
};

}  // namespace vt
