/*
 * Carries the window's size, position and full-screen state from one run to the next through
 * integer device settings. Reading overlays the stored values on a fallback, moving applies the
 * position to a live window, and storing reads the window back into the same keys.
 */
#include "engine/platform/remembered_window.h"

#include <SDL.h>

#include "engine/platform/device_settings.h"

namespace vt {
namespace {
constexpr const char* kWidth = "windowWidth";
constexpr const char* kHeight = "windowHeight";
constexpr const char* kX = "windowX";
constexpr const char* kY = "windowY";
constexpr const char* kFullScreen = "windowFullScreen";
constexpr int kMinSide = 320;
}  // namespace

RememberedWindow RememberedWindow::Stored(const RememberedWindow& fallback) {
  RememberedWindow p = fallback;
  // Width and height count only as a pair: a stored 1280 by 200 fails the minimum side, so both
  // fallback values stay.
  if (DeviceSettings::HasKey(kWidth) && DeviceSettings::HasKey(kHeight)) {
    const int w = DeviceSettings::GetInt(kWidth), h = DeviceSettings::GetInt(kHeight);
    if (w >= kMinSide && h >= kMinSide) {
      p.width = w;
      p.height = h;
    }
  }
  if (DeviceSettings::HasKey(kX) && DeviceSettings::HasKey(kY)) {
    p.placed = true;
    p.x = DeviceSettings::GetInt(kX);
    p.y = DeviceSettings::GetInt(kY);
  }
  if (DeviceSettings::HasKey(kFullScreen)) p.fullscreen = DeviceSettings::GetInt(kFullScreen) != 0;
  return p;
}

void RememberedWindow::MoveToPlace(SDL_Window* window) const {
  if (!window || !placed) return;
  // A monitor unplugged since would leave the window out of sight: only places still on a
  // display count.
  const SDL_Point title{x + 16, y + 16};
  // With x = 1900 on a 1920-wide display the tested point is 1916 and the window moves; with x =
  // 1910 it is 1926, so another display must contain it or the window stays put.
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&title, &bounds)) {
      SDL_SetWindowPosition(window, x, y);
      return;
    }
  }
}

void RememberedWindow::Store(SDL_Window* window) {
  if (!window) return;
  // SDL's desktop full-screen value includes the plain full-screen bit, so a nonzero result covers
  // both kinds.
  const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  DeviceSettings::SetInt(kFullScreen, fullscreen ? 1 : 0);
  if (fullscreen || (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)) return;
  int w = 0, h = 0, x = 0, y = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GetWindowPosition(window, &x, &y);
  DeviceSettings::SetInt(kWidth, w);
  DeviceSettings::SetInt(kHeight, h);
  DeviceSettings::SetInt(kX, x);
  DeviceSettings::SetInt(kY, y);
}

}  // namespace vt
