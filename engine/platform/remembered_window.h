#pragma once

struct SDL_Window;

namespace vt {

/// Where the player left the game's window: its size, place and full screen, kept in the
/// device settings between runs.
struct RememberedWindow {
  int width = 1280;
  int height = 720;
  bool placed = false;  ///< false: centred on the first display
  int x = 0, y = 0;
  bool fullscreen = false;

  /// The stored placement, or `fallback` for what was never stored.
  static RememberedWindow Stored(const RememberedWindow& fallback);
  /// Moves a window to the stored place when that place is on a display now attached.
  void MoveToPlace(SDL_Window* window) const;
  /// Stores the window's placement. A full-screen window keeps the windowed size and place
  /// stored before, so leaving full screen next time goes back to them.
  static void Store(SDL_Window* window);
};

}  // namespace vt
