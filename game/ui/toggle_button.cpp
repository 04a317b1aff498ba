/*
 * Keeps a switch's picture, objects and press callback in step with its current state. SetToggled
 * and SetDisabled apply a whole state at once, and both bind first, so they may be called before
 * Start. A press only runs the callback of the current state; the state itself changes when one of
 * those setters is called.
 */
#include "game/ui/toggle_button.h"

#include "engine/core/node.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/data/variables.h"

namespace vt {

namespace {
void ShowAll(const std::vector<Node*>& nodes, bool on) {
  for (Node* n : nodes)
    if (n) n->SetActive(on);
}
}  // namespace

void ToggleButton::Awake() { FillSprites(); }

void ToggleButton::FillSprites() {
  // An empty default picture marks the whole set as missing, so a set with only its other pictures
  // filled is replaced too.
  if (!buttonSprites.defaultState.empty()) return;
  const Variables& v = Variables::instance();
  buttonSprites = rounded ? v.roundedButtonSprites : v.defaultButtonSprites;
}

void ToggleButton::Start() { Bind(); }

void ToggleButton::Bind() {
  if (bound_) return;
  // Set before the button lookup, so the press handler is subscribed once and a missing button is
  // not searched for again.
  bound_ = true;
  FillSprites();
  if (!button) button = GetNode()->GetComponent<Button>();
  if (!button) return;
  button->onClick.Subscribe([this] { OnClick(); });
  // The disabled picture shows as drawn, not greyed a second time.
  button->disabledColor = Color::White();
}

void ToggleButton::OnClick() {
  switch (currentState) {
    case ButtonState::Default:
      if (defaultCallback) defaultCallback();
      break;
    case ButtonState::Toggled:
      if (toggledCallback) toggledCallback();
      break;
    case ButtonState::Disabled:
      break;
  }
}

// A callback given for Disabled is dropped, as a press does nothing in that state.
void ToggleButton::SetOnClick(ButtonState state, std::function<void()> callback) {
  if (state == ButtonState::Default) defaultCallback = std::move(callback);
  else if (state == ButtonState::Toggled) toggledCallback = std::move(callback);
}

void ToggleButton::ShowSprite(const SpriteName& name) {
  Node* target = button ? button->GetNode() : GetNode();
  // An empty name or a sprite that fails to load leaves the current picture in place.
  if (auto* image = target->GetComponent<Image>(); image && !name.empty())
    if (Sprite* sprite = Sprite::Load(name)) image->sprite = sprite;
}

void ToggleButton::SetToggled(bool toggled) {
  Bind();
  currentState = toggled ? ButtonState::Toggled : ButtonState::Default;
  ShowSprite(toggled ? buttonSprites.toggledState : buttonSprites.defaultState);
  if (button) button->interactable = true;
  // Hidden first, so a node listed both for disabled and for the new state ends up shown.
  ShowAll(setActiveWhenDisabled, false);
  ShowAll(setActiveWhenDefault, !toggled);
  ShowAll(setActiveWhenToggled, toggled);
  if (lowerOpacityWhenDisabled) lowerOpacityWhenDisabled->alpha = 1;
}

void ToggleButton::SetDisabled() {
  Bind();
  currentState = ButtonState::Disabled;
  ShowSprite(buttonSprites.disabledState);
  if (button) button->interactable = false;
  ShowAll(setActiveWhenDefault, false);
  ShowAll(setActiveWhenToggled, false);
  // Comes last for the same reason: a node shared with another list stays visible.
  ShowAll(setActiveWhenDisabled, true);
  if (lowerOpacityWhenDisabled) lowerOpacityWhenDisabled->alpha = alphaWhenDisabled;
}

}  // namespace vt
