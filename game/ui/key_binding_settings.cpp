/*
 * Changes the input layer's key lists for a fixed set of actions and keeps them in the device
 * settings as JSON. Rebinding edits the live bindings first and then writes them out; ApplyStored
 * loads that text back.
 */
#include "game/ui/key_binding_settings.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/device_settings.h"

namespace vt {

namespace {
constexpr const char* kKey = "keyBindings";
// The actions the settings let the player change; the others (menu focus, back) stay.
constexpr std::string_view kActions[] = {"Left", "Right", "Fire", "Booster", "Pause"};

void Store() {
  nlohmann::json j = nlohmann::json::object();
  for (std::string_view action : kActions) {
    nlohmann::json keys = nlohmann::json::array();
    for (Key k : Input::Binding(action)) keys.push_back(std::string(KeyName(k)));
    j[std::string(action)] = keys;
  }
  DeviceSettings::SetString(kKey, j.dump());
}
}  // namespace

void KeyBindingSettings::ApplyStored() {
  const std::string stored = DeviceSettings::GetString(kKey);
  if (!stored.empty()) Input::LoadBindings(stored);
}

bool KeyBindingSettings::CanBind(Key key) {
  return key != Key::None && key != Key::Escape && key != Key::AndroidBack && key != Key::F11 && key != Key::F12;
}

bool KeyBindingSettings::Rebind(std::string_view action, Key key) {
  if (!CanBind(key)) return false;
  for (std::string_view other : kActions) {
    std::vector<Key> keys = Input::Binding(other);
    const Key first = keys.empty() ? Key::None : keys.front();
    // Erased from each listed action, so the key can't end up driving two of them or stand twice
    // in one list.
    std::erase(keys, key);
    if (other == action) {
      // The first key is replaced only if it survived the erase. With {A, Left}, binding D gives
      // {D, Left} and binding Left gives {Left}; binding A removes it and puts it back in front,
      // so nothing changes.
      if (!keys.empty() && keys.front() == first) keys.front() = key;
      else keys.insert(keys.begin(), key);
    }
    Input::Bind(std::string(other), std::move(keys));
  }
  Store();
  return true;
}

void KeyBindingSettings::ResetToDefaults() {
  Input::ResetBindings();
  // With the entry gone, the next ApplyStored finds nothing to load and leaves the defaults.
  DeviceSettings::DeleteKey(kKey);
}

std::string KeyBindingSettings::KeyNames(std::string_view action) {
  std::string names;
  for (Key k : Input::Binding(action)) {
    if (!names.empty()) names += " / ";
    names += KeyName(k);
  }
  return names;
}

}  // namespace vt
