#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/engine_system.h"
#include "engine/math/color.h"
#include "engine/render/render_context.h"

struct SDL_Window;
struct SDL_Surface;

namespace vt {

/// Where frames go: a desktop window, an offscreen surface (tests, screenshots), or nowhere.
enum class RenderBackend { Window, Offscreen, Null };

struct RenderSettings {
  RenderBackend backend = RenderBackend::Null;
  int width = 1280;
  int height = 720;
  std::string title = "Vantorra";
  bool vsync = true;
  bool fullscreen = false;
};

/// Draws the world each frame: every enabled camera in depth order, each drawing the
/// renderers on its layers sorted by sorting layer, order and depth; then the overlays
/// (the UI canvases) in their order; then presents. The null backend draws nothing.
/// Where a window opens and how big it is, in screen pixels.
struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;
};

class RenderSystem : public EngineSystem {
 public:
  /// A window of the wanted size made to fit a display's usable area (given as x, y, width,
  /// height): scaled down with its shape kept when it would not fit, and centred in that area.
  static WindowPlacement FitWindow(int width, int height, WindowPlacement usable);
  explicit RenderSystem(RenderSettings settings = {});
  /// Why a window cannot be opened on a display, in one line, or empty when it can. SDL's
  /// window-less drivers count as no display unless SDL_VIDEODRIVER asks for one of them.
  static std::string WindowProblem();
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;
  /// The render system created last (still alive), or null.
  static RenderSystem* Current();

  void Render() override;

  RenderBackend Backend() const { return settings_.backend; }
  SDL_Window* Window() const;
  /// Switches a window between windowed and desktop fullscreen (F11).
  void SetFullscreen(bool fullscreen);
  void ToggleFullscreen() { SetFullscreen(!Fullscreen()); }
  bool Fullscreen() const;
  /// Presents in step with the display's refresh (a window only).
  void SetVSync(bool vsync);
  bool VSync() const { return settings_.vsync; }

  /// Something drawn over the world after every camera (the UI); lower order first.
  using Overlay = std::function<void(RenderContext&)>;
  int AddOverlay(int order, Overlay overlay);
  void RemoveOverlay(int id);

  /// Writes the last frame as a PNG. On the null backend (or before any frame) it draws the
  /// current world and overlays into an offscreen surface of the screen's size first.
  bool SaveScreenshot(const std::filesystem::path& path);
  /// The colour of a pixel of the last offscreen frame, y counted from the bottom (screen
  /// coordinates); transparent black outside it or on other backends.
  Color ReadPixel(int x, int y) const;

  const RenderStats& LastFrameStats() const { return stats_; }

  /// Draws one frame of the current world into `surface` through the software renderer kept
  /// for frames off the screen (its textures stay between such frames).
  void DrawInto(SDL_Surface* surface);

 private:
  SDL_Surface* DrawOffscreen(int width, int height);
  struct Impl;
  void DrawFrame(RenderContext& ctx);
  RenderSettings settings_;
  std::unique_ptr<Impl> impl_;
  struct OverlayEntry {
    int id;
    int order;
    Overlay draw;
  };
  std::vector<OverlayEntry> overlays_;
  int nextOverlayId_ = 0;
  RenderStats stats_;
  bool drewFrame_ = false;
};

}  // namespace vt
