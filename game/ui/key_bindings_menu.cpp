/*
 * Shows each action's keys and lets a row capture a new one. Pressing a row starts the wait,
 * Update polls for a key and hands it to KeyBindingSettings, and EndCapture ends the wait;
 * capturing_ holds the waiting action and is empty otherwise.
 */
#include "game/ui/key_bindings_menu.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/ui/key_binding_settings.h"

namespace vt {

void KeyBindingsMenu::Bind(const Layout& layout) {
  Node* list = layout.Find("Panel/Rows");
  for (size_t i = 0; i < list->ChildCount(); ++i) {
    Node* n = list->Child(i);
    Row row{n->Name(), n->GetComponent<Button>(), layout.Get<Text>("Panel/Rows/" + n->Name() + "/Keys")};
    row.button->onClick.Subscribe([this, action = row.action] { StartCapture(action); });
    rows.push_back(row);
  }
  layout.Get<Button>("Panel/Reset Button")->onClick.Subscribe([this] {
    // EndCapture redraws only if a row was waiting, and before the reset, so ShowKeys must still
    // run afterwards.
    EndCapture();
    KeyBindingSettings::ResetToDefaults();
    ShowKeys();
  });
  layout.Get<Button>("Panel/Back Button")->onClick.Subscribe([] { MenuController::HideMenu<KeyBindingsMenu>(); });
}

void KeyBindingsMenu::OnEnable() {
  capturing_.clear();
  ShowKeys();
}

void KeyBindingsMenu::OnDisable() { EndCapture(); }

void KeyBindingsMenu::StartCapture(const std::string& action) {
  capturing_ = action;
  // The key or press that chose the row belongs to this frame; the binding is the next one.
  captureFrame_ = Time::frameCount;
  // While a row waits, back ends the wait instead of leaving the menu.
  MenuController::backButtonOverrideAction = [this] { EndCapture(); };
  ShowKeys();
}

void KeyBindingsMenu::EndCapture() {
  // With no wait running, the back override is left alone, since this menu has not set it.
  if (capturing_.empty()) return;
  capturing_.clear();
  MenuController::backButtonOverrideAction = nullptr;
  ShowKeys();
}

void KeyBindingsMenu::Update() {
  // A wait started in frame 100 takes keys from frame 101 on.
  if (capturing_.empty() || Time::frameCount <= captureFrame_) return;
  const Key key = Input::FirstKeyDown();
  // A key that can't be bound is ignored and the wait goes on.
  if (key == Key::None || !KeyBindingSettings::CanBind(key)) return;
  KeyBindingSettings::Rebind(capturing_, key);
  EndCapture();
}

void KeyBindingsMenu::ShowKeys() {
  for (Row& row : rows)
    row.keys->text = row.action == capturing_ ? Localisation::Get("PressAKey") : KeyBindingSettings::KeyNames(row.action);
}

}  // namespace vt
