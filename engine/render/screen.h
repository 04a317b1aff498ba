#pragma once
#include "engine/math/rect.h"

namespace vt {

/// The size of what is drawn, in pixels: the window's drawable area, or the offscreen
/// surface. Screen coordinates have their origin at the bottom-left and y pointing up.
struct Screen {
  static inline int width = 1280;
  static inline int height = 720;
  static inline bool fullScreen = false;
  /// The part of the screen free of notches and rounded corners (all of it on a desktop).
  static Rect SafeArea() { return {0, 0, static_cast<float>(width), static_cast<float>(height)}; }
};

}  // namespace vt
