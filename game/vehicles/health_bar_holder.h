#pragma once
#include "engine/core/component.h"
#include "engine/math/vec2.h"

namespace vt {

/// Holds a vehicle's health bar where it reads: level, straight above the vehicle's root by
/// `offset` whatever the hull's pitch (a bar hung off a pitched hull swings sideways), and
/// never under the ground line of a vehicle that has sunk into a hill.
class HealthBarHolder : public Component {
 public:
  Vec2 offset;
  void LateUpdate() override;
};

}  // namespace vt
