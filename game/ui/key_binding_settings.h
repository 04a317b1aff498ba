#pragma once
#include <string>
#include <string_view>

#include "engine/input/key.h"

namespace vt {

/// The player's own driving keys: the input layer's bindings as changed in the settings,
/// kept in the device settings ("keyBindings", the actions' key lists by name).
struct KeyBindingSettings {
  /// Applies the stored bindings over the defaults (start-up).
  static void ApplyStored();
  /// Whether a key may drive an action: the back key and the window's own keys may not.
  static bool CanBind(Key key);
  /// `key` replaces the action's first key (the others stay) and is taken away from any other
  /// action that had it; the change is stored; false (nothing changes) for a key that cannot be bound.
  static bool Rebind(std::string_view action, Key key);
  /// The default keys again, stored as such.
  static void ResetToDefaults();
  /// The action's keys by name, "A / Left".
  static std::string KeyNames(std::string_view action);
};

}  // namespace vt
