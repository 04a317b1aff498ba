/*
 * Turns pointer events into clicks, press and release callbacks, and a matching look.
 * OnPointerDown stores the pointer's id and shrinks the node; OnPointerUp undoes both for that
 * same pointer. Press and focus scales are multiplied into the node's current scale and divided
 * out later, with a flag for each telling whether its factor is in there now. ApplyLook derives
 * tint and picture from the current state, and LateUpdate repeats it to pick up fields set from
 * outside.
 */
#include "engine/ui/button.h"

#include "engine/core/node.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace vt {

Graphic* Button::Target() const { return targetGraphic ? targetGraphic : GetNode()->GetComponent<Graphic>(); }

bool Button::IsInteractable() const { return interactable && PointerTarget::IsInteractable(); }

bool Button::Click() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

void Button::OnPointerDown(const PointerEventData& e) {
  if (!IsInteractable() || IsPressed()) return;
  pressedBy_ = e.pointerId;
  if (pressedScale != 1) {
    const Vec3 s = GetNode()->LocalScale();
    GetNode()->SetLocalScale({s.x * pressedScale, s.y * pressedScale, s.z});
    scaled_ = true;
  }
  ApplyLook();
  onDown.Invoke();
}

void Button::OnPointerUp(const PointerEventData& e) {
  if (pressedBy_ != e.pointerId) return;
  pressedBy_ = kNone;
  if (scaled_) {
    const Vec3 s = GetNode()->LocalScale();
    GetNode()->SetLocalScale({s.x / pressedScale, s.y / pressedScale, s.z});
    scaled_ = false;
  }
  ApplyLook();
  onUp.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) onClick.Invoke();
}

void Button::ApplyLook() {
  Graphic* g = Target();
  if (!g) return;
  if (pressedSprite) {
    if (auto* img = dynamic_cast<Image*>(g)) {
      // Any picture but the pressed one counts as normal, so a sprite set from outside, even
      // mid-press, comes back on release.
      if (img->sprite != pressedSprite) normalSprite_ = img->sprite;
      img->sprite = IsPressed() ? pressedSprite : normalSprite_;
      // The pressed picture shows the press; the tint stays for a disabled button only.
      g->stateTint = !IsInteractable() ? disabledColor : normalColor;
      return;
    }
  }
  g->stateTint = !IsInteractable() ? disabledColor : IsPressed() ? pressedColor : normalColor;
}

void Button::LateUpdate() {
  if (focused != focusScaled_ && focusedScale > 0) {
    const float f = focused ? focusedScale : 1 / focusedScale;
    const Vec3 s = GetNode()->LocalScale();
    GetNode()->SetLocalScale({s.x * f, s.y * f, s.z});
    focusScaled_ = focused;
  }
  ApplyLook();
}

void Button::OnDisable() {
  // Passes the stored id, or OnPointerUp would ignore the call and leave the node shrunk; onUp is
  // raised, onClick is not.
  if (IsPressed()) OnPointerUp({pressedBy_, {}, {}, {}});
  focused = false;
  if (focusScaled_) {
    const Vec3 s = GetNode()->LocalScale();
    GetNode()->SetLocalScale({s.x / focusedScale, s.y / focusedScale, s.z});
    focusScaled_ = false;
  }
}

}  // namespace vt
