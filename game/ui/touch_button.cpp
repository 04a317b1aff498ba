/*
 * Merges held pointers and an optional input action into one button state, which reads as released
 * while the component is inactive.
 */
#include "game/ui/touch_button.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/input/input.h"

namespace vt {

bool TouchButton::IsDown() const {
  if (!IsActiveAndEnabled()) return false;
  return !pointers_.empty() || (!action.empty() && Input::GetAction(action));
}

bool TouchButton::IsTriggered() const {
  if (!IsActiveAndEnabled()) return false;
  // Still true for a tap pressed and released within one frame, which IsDown can miss.
  return downFrame_ == Time::frameCount || (!action.empty() && Input::GetActionDown(action));
}

void TouchButton::OnPointerDown(const PointerEventData& e) {
  if (std::find(pointers_.begin(), pointers_.end(), e.pointerId) == pointers_.end()) pointers_.push_back(e.pointerId);
  downFrame_ = Time::frameCount;
}

void TouchButton::OnPointerUp(const PointerEventData& e) {
  pointers_.erase(std::remove(pointers_.begin(), pointers_.end(), e.pointerId), pointers_.end());
}

// Otherwise a pointer released while disabled could stay recorded as held.
void TouchButton::OnDisable() { pointers_.clear(); }

}  // namespace vt
