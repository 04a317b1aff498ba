#include "engine/ui/button.h"

#include "engine/core/node.h"
#include "engine/ui/graphic.h"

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
  if (Graphic* g = Target()) g->stateTint = !IsInteractable() ? disabledColor : IsPressed() ? pressedColor : normalColor;
}

void Button::LateUpdate() { ApplyLook(); }

void Button::OnDisable() {
  if (IsPressed()) OnPointerUp({pressedBy_, {}, {}, {}});
}

}  // namespace vt
