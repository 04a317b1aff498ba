#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "game/data/records.h"

namespace vt {

class Button;
class CanvasGroup;
class Node;

enum class ButtonState : int { Default = 0, Toggled = 1, Disabled = 2 };

/// A three-state switch (the sign-in and Facebook switches): off, on, or waiting while an
/// answer comes. Each state shows its own picture and its own objects; a press runs the
/// callback of the state it is in, and does nothing while disabled.
class ToggleButton : public Component {
 public:
  /// Which default picture set to use when `buttonSprites` is not set.
  bool rounded = false;
  Button* button = nullptr;
  std::vector<Node*> setActiveWhenDefault, setActiveWhenToggled, setActiveWhenDisabled;
  /// Dimmed while disabled (optional).
  CanvasGroup* lowerOpacityWhenDisabled = nullptr;
  float alphaWhenDisabled = 0.5f;
  ButtonState currentState = ButtonState::Default;
  ButtonSprites buttonSprites;
  std::function<void()> defaultCallback, toggledCallback;

  void SetToggled(bool toggled);
  void SetDisabled();
  void SetOnClick(ButtonState state, std::function<void()> callback);
  void OnClick();

  void Awake() override;
  void Start() override;

 private:
  void Bind();
  void FillSprites();
  void ShowSprite(const SpriteName& name);
  bool bound_ = false;
};

}  // namespace vt
