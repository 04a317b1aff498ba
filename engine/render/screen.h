#pragma once

namespace vt {

/// The size of what is drawn, in pixels: the window's drawable area, or the offscreen
/// surface. Screen coordinates have their origin at the bottom-left and y pointing up.
struct Screen {
  static inline int width = 1280;
  static inline int height = 720;
  static inline bool fullScreen = false;
};

}  // namespace vt
