/*
 * Owns the window or memory surface, the SDL renderer and the texture cache, and draws frames with
 * them. Render and DrawOffscreen both wrap their target in a RenderContext and go through
 * DrawFrame, which sorts the renderers once, draws them for each camera in depth order and
 * finishes with the overlays. Screenshots reuse the offscreen surface when it holds a frame, and
 * otherwise draw one on a separate software renderer. When SDL setup fails the backend becomes
 * Null, and Render then returns at once.
 */
#include "engine/render/render_system.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/platform/paths.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/screenshot.h"
#include "engine/render/texture_cache.h"

namespace vt {
namespace {
// The most recently constructed system; the destructor clears it only if it still points to the
// one being destroyed.
RenderSystem* gCurrent = nullptr;

// Sort keys are copied once per frame so that comparing is cheap. `index` is the place in
// Renderer::All() and settles ties, which makes the order the same every frame even though
// std::sort is not stable.
struct DrawItem {
  Renderer* renderer;
  int layer;
  int order;
  float z;
  int index;
};
// Static so its capacity survives between frames. DrawFrame clears and then walks this one list,
// so a renderer's Draw must not start another frame.
std::vector<DrawItem>& Items() {
  static std::vector<DrawItem> items;
  return items;
}
std::vector<Camera*>& SortedCameras() {
  static std::vector<Camera*> cams;
  return cams;
}
double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}
// The same picture the desktop entry shows, from the assets.
void SetWindowIcon(SDL_Window* window) {
  const auto path = Paths::Assets() / "art" / "icon" / "vantorra.svg";
  SDL_Surface* icon = IMG_Load(path.string().c_str());
  // A missing icon is only a warning; the window opens without it.
  if (!icon) {
    Log::Warn("no window icon: {}", IMG_GetError());
    return;
  }
  SDL_SetWindowIcon(window, icon);
  // SDL keeps its own copy of the icon, so the surface can go right away.
  SDL_FreeSurface(icon);
}
}  // namespace

// Holds raw SDL handles that it does not free by itself: the RenderSystem destructor releases them
// in order, and FreeShot does so for the screenshot set.
struct RenderSystem::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;
  std::unique_ptr<TextureCache> cache;
  bool videoInit = false;
  // Frames drawn off the screen (screenshots of a headless run): one software renderer and
  // its textures kept between them, so each sprite is rasterised once, not once per shot.
  SDL_Surface* shotSurface = nullptr;
  SDL_Renderer* shotRenderer = nullptr;
  std::unique_ptr<TextureCache> shotCache;
  // Textures belong to the renderer and the renderer draws into the surface, so they go in that
  // order. Clearing the pointers allows repeated calls, including on a half-made set.
  void FreeShot() {
    shotCache.reset();
    if (shotRenderer) SDL_DestroyRenderer(shotRenderer);
    if (shotSurface) SDL_FreeSurface(shotSurface);
    shotRenderer = nullptr;
    shotSurface = nullptr;
  }
};

WindowPlacement RenderSystem::FitWindow(int width, int height, WindowPlacement usable) {
  // A little room for the window's frame and title bar.
  constexpr float kFrameRoom = 0.92f;
  // Only ever shrinks, by one factor for both sides so the shape is kept: 1920 × 1080 in a usable
  // 1366 × 728 gets about 0.62 from the height and becomes 1190 × 669, placed 88 and 29 pixels in.
  // The inner max avoids dividing by zero.
  const float scale = std::min({1.f, kFrameRoom * static_cast<float>(usable.width) / static_cast<float>(std::max(1, width)),
                                kFrameRoom * static_cast<float>(usable.height) / static_cast<float>(std::max(1, height))});
  WindowPlacement p;
  p.width = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
  p.height = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
  p.x = usable.x + (usable.width - p.width) / 2;
  p.y = usable.y + (usable.height - p.height) / 2;
  return p;
}

// Each failure logs, switches the backend to Null and returns, so the object can still be used and
// destroyed. Whatever was created before the failure is left for the destructor.
RenderSystem::RenderSystem(RenderSettings settings) : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {
  gCurrent = this;
  Screen::width = settings_.width;
  Screen::height = settings_.height;
  // SDL reads this hint when a texture is created, so it has to be set before any cache exists;
  // "1" asks for linear filtering.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (settings_.backend == RenderBackend::Window) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      Log::Error("no video: {}; drawing nothing", SDL_GetError());
      settings_.backend = RenderBackend::Null;
      return;
    }
    // Recorded before the window is attempted, so the destructor balances the init even when that
    // fails.
    impl_->videoInit = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The window fits the display it opens on: one bigger than the screen's usable area opens
    // partly off screen with the controls at its edges cut off.
    WindowPlacement place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                          settings_.width, settings_.height};
    SDL_Rect usable;
    // When fullscreen, or when the display's bounds cannot be read, the requested size is kept and
    // SDL centres the window.
    if (!settings_.fullscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
      place = FitWindow(settings_.width, settings_.height, {usable.x, usable.y, usable.w, usable.h});
    // The fitted size replaces the requested one, so settings and Screen agree with the real
    // window.
    settings_.width = place.width;
    settings_.height = place.height;
    Screen::width = place.width;
    Screen::height = place.height;
    impl_->window = SDL_CreateWindow(settings_.title.c_str(), place.x, place.y, place.width, place.height, flags);
    if (!impl_->window) {
      Log::Error("cannot open a window: {}; drawing nothing", SDL_GetError());
      settings_.backend = RenderBackend::Null;
      return;
    }
    SetWindowIcon(impl_->window);
    Uint32 rflags = SDL_RENDERER_ACCELERATED;
    if (settings_.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
    impl_->renderer = SDL_CreateRenderer(impl_->window, -1, rflags);
    // Without a working accelerated driver the window falls back to SDL's software renderer.
    if (!impl_->renderer) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    Screen::fullScreen = settings_.fullscreen;
  } else if (settings_.backend == RenderBackend::Offscreen) {
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, settings_.width, settings_.height, 32, SDL_PIXELFORMAT_ARGB8888);
    impl_->renderer = impl_->surface ? SDL_CreateSoftwareRenderer(impl_->surface) : nullptr;
  }
  // One check for both the window and the offscreen branch; a window that did open stays until the
  // destructor.
  if (settings_.backend != RenderBackend::Null && !impl_->renderer) {
    Log::Error("cannot create a renderer: {}; drawing nothing", SDL_GetError());
    settings_.backend = RenderBackend::Null;
    return;
  }
  if (impl_->renderer) {
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_BLEND);
    impl_->cache = std::make_unique<TextureCache>(impl_->renderer);
  }
}

// Order matters: textures before their renderer, renderers before the surface or window they draw
// to, and the video subsystem last.
RenderSystem::~RenderSystem() {
  impl_->FreeShot();
  impl_->cache.reset();
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->surface) SDL_FreeSurface(impl_->surface);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (gCurrent == this) gCurrent = nullptr;
}

RenderSystem* RenderSystem::Current() { return gCurrent; }

// Returns an empty string when a window could be opened, otherwise a message for the user. It
// finds out by starting the video subsystem and quitting it again, which keeps SDL's init count
// balanced.
std::string RenderSystem::WindowProblem() {
  auto set = [](const char* name) {
    const char* v = SDL_getenv(name);
    return v && *v;
  };
  // Missing variables are not a failure by themselves; they only explain one found below.
  const bool noDisplay = !set("DISPLAY") && !set("WAYLAND_DISPLAY");
  const std::string why = noDisplay ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : "";
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::string error = SDL_GetError();
    return "cannot open a display: " + (why.empty() ? error : why + " (" + error + ")");
  }
  // Copied before the subsystem quits, since SDL has no current driver to name afterwards.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  const bool windowless = driver == "offscreen" || driver == "dummy";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  // SDL can start successfully on a driver that shows no window. That counts as a problem unless
  // SDL_VIDEODRIVER names that same driver, in any letter case.
  if (windowless && !(asked && SDL_strcasecmp(asked, driver.c_str()) == 0))
    return "cannot open a display: " + (why.empty() ? "SDL found only its " + driver + " driver" : why) +
           " (run it in a desktop session, or set SDL_VIDEODRIVER=offscreen to run without a window)";
  return {};
}
SDL_Window* RenderSystem::Window() const { return impl_->window; }

void RenderSystem::SetFullscreen(bool fullscreen) {
  if (!impl_->window) return;
  SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  Screen::fullScreen = fullscreen;
}

void RenderSystem::SetVSync(bool vsync) {
  // Remembered even when there is no window to apply it to.
  settings_.vsync = vsync;
  if (impl_->window && impl_->renderer && SDL_RenderSetVSync(impl_->renderer, vsync ? 1 : 0) != 0)
    Log::Warn("cannot switch vsync {}: {}", vsync ? "on" : "off", SDL_GetError());
}

bool RenderSystem::Fullscreen() const {
  // Asks the window itself rather than the settings. The desktop flag contains the plain
  // fullscreen bit, so either mode counts.
  return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

int RenderSystem::AddOverlay(int order, Overlay overlay) {
  overlays_.push_back({++nextOverlayId_, order, std::move(overlay)});
  // Lower orders are drawn first and end up underneath; the stable sort keeps equal orders in the
  // sequence they were added. DrawFrame walks this list, so an overlay must not add or remove
  // overlays while drawing.
  std::stable_sort(overlays_.begin(), overlays_.end(), [](auto& a, auto& b) { return a.order < b.order; });
  return nextOverlayId_;
}

void RenderSystem::RemoveOverlay(int id) {
  // An unknown id removes nothing.
  overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(), [&](auto& o) { return o.id == id; }), overlays_.end());
}

void RenderSystem::Render() {
  if (settings_.backend == RenderBackend::Null || !impl_->renderer) return;
  int w = settings_.width, h = settings_.height;
  // Asked every frame, so a resized or high-DPI window is drawn at its real pixel size; Screen
  // then reports pixels too.
  SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
  Screen::width = w;
  Screen::height = h;
  RenderContext ctx(impl_->renderer, *impl_->cache, w, h);
  DrawFrame(ctx);
  if (impl_->window) {
    ctx.BeginSdl();
    SDL_RenderPresent(impl_->renderer);
    ctx.EndSdl();
  }
  impl_->cache->EndFrame();
  // Taken after presenting, so the SDL time includes the wait in SDL_RenderPresent.
  stats_ = ctx.Stats();
  // Tells SaveScreenshot that the offscreen surface holds a finished picture.
  drewFrame_ = true;
}

void RenderSystem::DrawFrame(RenderContext& ctx) {
  const auto start = std::chrono::steady_clock::now();
  SDL_Renderer* r = ctx.Sdl();
  ctx.BeginSdl();
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  ctx.EndSdl();

  // One sorted list serves every camera; each skips what its mask leaves out.
  auto& items = Items();
  items.clear();
  const auto& all = Renderer::All();
  for (size_t i = 0; i < all.size(); ++i) {
    Renderer* rd = all[i];
    items.push_back({rd, rd->SortingLayerIndex(), rd->sortingOrder, rd->GetNode()->Position().z, static_cast<int>(i)});
  }
  // Layer decides first, then order, then depth: an item with order 1 covers one with order 0 in
  // the same layer, whatever their z.
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;  // farther first
    return a.index < b.index;
  });
  ctx.Stats().renderers = static_cast<int>(items.size());

  auto& cams = SortedCameras();
  // Sorting works on a copy, so the camera list keeps its own order. Cameras with a lower depth
  // draw first and later ones paint over them.
  cams.assign(Camera::AllCameras().begin(), Camera::AllCameras().end());
  // A stable insertion sort: a few cameras, and unlike std::stable_sort no buffer to allocate
  // every frame.
  for (size_t i = 1; i < cams.size(); ++i)
    for (size_t j = i; j > 0 && cams[j]->depth < cams[j - 1]->depth; --j) std::swap(cams[j], cams[j - 1]);
  for (Camera* cam : cams) {
    // A camera pushed to a non-finite place would turn every vertex into garbage coordinates
    // for SDL; skip it for the frame (and say so once) rather than draw through it.
    const Vec3 at = cam->GetNode()->Position();
    // The z is not checked because the world-to-pixel mapping does not use it. The static flag is
    // shared, so only the first bad camera is logged.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(cam->orthographicSize)) {
      static bool reported = false;
      if (!reported) Log::Error("camera '{}' is at a non-finite position; not drawn", cam->GetNode()->Name());
      reported = true;
      continue;
    }
    ctx.SetCamera(cam);
    const Rect pr = cam->PixelRect();
    // Turns the y-up camera rectangle into SDL's y-down one: on a 720-high target, the lower half
    // (y 0, height 360) starts at pixel 360.
    const Rect clip{pr.x, static_cast<float>(ctx.Height()) - pr.y - pr.height, pr.width, pr.height};
    ctx.SetClip(&clip);
    if (cam->clearFlags == Camera::ClearFlags::SolidColor) {
      // SDL_RenderClear ignores the clip rectangle, so it may be used only when the camera covers
      // the whole target; a smaller camera would otherwise wipe its neighbours.
      const bool whole = clip.x <= 0 && clip.y <= 0 && clip.width >= static_cast<float>(ctx.Width()) &&
                         clip.height >= static_cast<float>(ctx.Height());
      if (whole) {
        // A plain clear is far cheaper than a blended fill on the software renderer.
        const Color c = cam->backgroundColor;
        ctx.BeginSdl();
        SDL_SetRenderDrawColor(r, static_cast<Uint8>(std::clamp(c.r, 0.f, 1.f) * 255.f + 0.5f),
                               static_cast<Uint8>(std::clamp(c.g, 0.f, 1.f) * 255.f + 0.5f),
                               static_cast<Uint8>(std::clamp(c.b, 0.f, 1.f) * 255.f + 0.5f), 255);
        SDL_RenderClear(r);
        ctx.EndSdl();
      } else {
        ctx.FillRect(clip, cam->backgroundColor.WithAlpha(1));
      }
    }
    for (const DrawItem& it : items) {
      // The mask keeps the shift within 0 to 31, so layer 33 tests the same bit as layer 1.
      if (!(cam->cullingMask & (1u << (it.renderer->GetNode()->Layer() & 31)))) continue;
      it.renderer->Draw(ctx);
    }
  }
  ctx.SetClip(nullptr);
  // Overlays see no current camera and may draw on the whole target.
  ctx.SetCamera(nullptr);
  for (auto& o : overlays_) o.draw(ctx);
  ctx.Stats().totalSeconds = Seconds(start, std::chrono::steady_clock::now());
}

// The returned surface stays owned by this object and is overwritten by the next call, so callers
// must not free it. Renderer and textures are kept while the size is unchanged; a new size
// rebuilds them all. Returns null on failure.
SDL_Surface* RenderSystem::DrawOffscreen(int width, int height) {
  Impl& m = *impl_;
  if (!m.shotSurface || m.shotSurface->w != width || m.shotSurface->h != height) {
    m.FreeShot();
    m.shotSurface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    m.shotRenderer = m.shotSurface ? SDL_CreateSoftwareRenderer(m.shotSurface) : nullptr;
    if (!m.shotRenderer) {
      Log::Error("cannot draw offscreen: {}", SDL_GetError());
      m.FreeShot();
      return nullptr;
    }
    SDL_SetRenderDrawBlendMode(m.shotRenderer, SDL_BLENDMODE_BLEND);
    m.shotCache = std::make_unique<TextureCache>(m.shotRenderer);
  }
  const int oldW = Screen::width, oldH = Screen::height;
  // Code that lays itself out by Screen must see the shot's size while drawing; the old size is
  // put back before returning.
  Screen::width = width;
  Screen::height = height;
  if (m.shotCache->SpriteTextureCount() == 0) {
    // A first frame off the screen: note every sprite it needs, rasterise them side by side,
    // then draw it for real.
    m.shotCache->BeginCollecting();
    RenderContext collect(m.shotRenderer, *m.shotCache, width, height);
    // This pass runs each Draw once more with no time passing in between, so a Draw must not
    // advance the state of its object.
    DrawFrame(collect);
    m.shotCache->RasteriseCollected();
  }
  // The stats of this context are dropped; `stats_` keeps those of the last Render.
  RenderContext ctx(m.shotRenderer, *m.shotCache, width, height);
  DrawFrame(ctx);
  m.shotCache->EndFrame();
  Screen::width = oldW;
  Screen::height = oldH;
  return m.shotSurface;
}

void RenderSystem::DrawInto(SDL_Surface* surface) {
  SDL_Surface* frame = DrawOffscreen(surface->w, surface->h);
  if (!frame) return;
  // Without blending the pixels are copied as they are, alpha included, instead of mixing with
  // what the target held.
  SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(frame, nullptr, surface, nullptr);
}

bool RenderSystem::SaveScreenshot(const std::filesystem::path& path) {
  std::error_code ec;
  // An error here is not reported on its own; a folder that could not be made shows up as a failed
  // save below.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  SDL_Surface* shot = nullptr;
  // Only the offscreen backend keeps its frame in a surface, and only after a first Render is
  // there anything in it.
  if (settings_.backend == RenderBackend::Offscreen && drewFrame_ && impl_->surface) {
    shot = impl_->surface;
  } else {
    // No kept frame (headless, or a window whose back buffer is gone): draw one now.
    shot = DrawOffscreen(Screen::width, Screen::height);
    if (!shot) {
      Log::Error("cannot save screenshot {}: {}", path.string(), SDL_GetError());
      return false;
    }
  }
  const bool ok = IMG_SavePNG(shot, path.string().c_str()) == 0;
  if (!ok) Log::Error("cannot save screenshot {}: {}", path.string(), IMG_GetError());
  return ok;
}

Color RenderSystem::ReadPixel(int x, int y) const {
  SDL_Surface* s = impl_->surface;
  // Only the offscreen backend has this surface; with others, or outside the picture, the result
  // is the clear colour.
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return Color::Clear();
  SDL_LockSurface(s);
  // Here y counts from the bottom: on a 720-high surface, y 0 reads row 719. The pitch is in
  // bytes, so the row is found before the cast to 32-bit pixels.
  const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + (s->h - 1 - y) * s->pitch);
  Uint8 r, g, b, a;
  SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
  SDL_UnlockSurface(s);
  return Color::Bytes(r, g, b, a);
}

bool Screenshot::Save(const std::filesystem::path& path) {
  // Goes through the current system, so callers need no reference to one; without one it logs and
  // returns false.
  RenderSystem* rs = RenderSystem::Current();
  if (!rs) {
    Log::Error("cannot save screenshot {}: no render system", path.string());
    return false;
  }
  return rs->SaveScreenshot(path);
}

}  // namespace vt
