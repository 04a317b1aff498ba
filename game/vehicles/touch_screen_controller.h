#pragma once
#include "game/vehicles/base_controller.h"

namespace vt {

class ButtonInput;
class Image;
class Node;

/// The on-screen controls: left/right drive, fire and the booster button. The buttons are
/// read through ButtonInput (the match's TouchButtons, keyboard keys mapped onto them).
class TouchScreenController : public BaseController {
 public:
  ButtonInput* buttonLeft = nullptr;
  ButtonInput* buttonRight = nullptr;
  ButtonInput* buttonShoot = nullptr;
  ButtonInput* buttonBooster = nullptr;
  Image* boosterButtonIcon = nullptr;
  Node* boosterButton = nullptr;

  /// Throttle +1 for left (towards −x), −1 for right, 0 for neither.
  static float MovementOf(bool leftDown, bool rightDown) { return leftDown ? 1.f : (rightDown ? -1.f : 0.f); }

  void Update() override;
  /// Shows the booster button only for an active booster with cards left.
  void SetBooster(const Booster* booster) override;
};

}  // namespace vt
