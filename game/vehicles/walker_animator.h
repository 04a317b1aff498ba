#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"

namespace vt {

/// The walk cycle of a walker's legs, driven by two parameters: "Speed" (cycles per second
/// per unit) and "IsWalking". Legs swing about their hips in alternating phase.
class WalkerAnimator : public Component {
 public:
  struct Leg {
    Ref<Node> node;
    float phase = 0;  ///< 0…1 of a cycle
    float restAngle = 0;
  };
  std::vector<Leg> legs;
  /// Swing either side of the rest angle, degrees.
  float swing = 18;
  float Speed = 0;
  bool IsWalking = false;
  /// Stopped for good (a destroyed walker).
  bool stopped = false;
  float cycle = 0;

  void Update() override;
};

}  // namespace vt
