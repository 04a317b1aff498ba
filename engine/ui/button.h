#pragma once
#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/ui/pointer_target.h"

namespace vt {

class Graphic;
class Sprite;

/// A clickable control: raises onClick when released over itself; tints its graphic while
/// pressed or disabled.
class Button : public PointerTarget {
 public:
  Event<> onClick;
  Event<> onDown;
  Event<> onUp;
  bool interactable = true;
  /// The graphic it tints (the Image or Text on its node when unset).
  Graphic* targetGraphic = nullptr;
  Color normalColor = Color::White();
  Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
  Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);
  /// Scale of the node while pressed (1: none).
  float pressedScale = 0.96f;
  /// The picture its image shows while pressed (null: only the tint changes).
  Sprite* pressedSprite = nullptr;
  /// Keyboard or gamepad focus is on it: drawn at `focusedScale`.
  bool focused = false;
  float focusedScale = 1.08f;

  /// Held down by a pointer now.
  bool IsPressed() const { return pressedBy_ != kNone; }
  /// Raises onClick as a press would (harness, keyboard shortcuts), when interactable.
  bool Click();

  bool HandlesPress() const override { return true; }
  bool IsInteractable() const override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  static constexpr int kNone = -1000;
  Graphic* Target() const;
  void ApplyLook();
  int pressedBy_ = kNone;
  bool scaled_ = false;
  bool focusScaled_ = false;
  Sprite* normalSprite_ = nullptr;
};

}  // namespace vt
