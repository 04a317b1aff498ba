#pragma once
#include "engine/input/input.h"

namespace vt {

/// A tap anywhere on the screen, as the full-screen popups read it: a pointer released this frame.
struct Tap {
  static bool ReleasedThisFrame() {
    for (const PointerEvent& e : Input::PointerEvents())
      if (e.type == PointerEvent::Type::Up) return true;
    return false;
  }
};

}  // namespace vt
