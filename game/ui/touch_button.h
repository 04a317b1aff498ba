#pragma once
#include <string>
#include <vector>

#include "engine/ui/pointer_target.h"
#include "game/vehicles/vehicle_world.h"

namespace vt {

/// An on-screen hold button of the match controls: down while a mouse button or finger holds
/// it, or while a keyboard key bound to its action ("Left", "Right", "Fire", "Booster") is held.
class TouchButton : public PointerTarget, public ButtonInput {
 public:
  /// The input action whose keys also hold this button.
  std::string action;

  bool IsDown() const override;
  bool IsTriggered() const override;

  bool HandlesPress() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnDisable() override;

 private:
  std::vector<int> pointers_;
  int64_t downFrame_ = -1;
};

}  // namespace vt
