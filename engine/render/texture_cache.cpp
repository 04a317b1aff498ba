/*
 * Builds the SDL textures one renderer draws with and keeps them for later frames. Sprites are
 * looked up by id and size, other textures by a caller's key and content hash. A vector sprite
 * that misses goes through Make, which rasterises at once or, between BeginCollecting and
 * RasteriseCollected, queues it for worker threads. EndFrame advances the frame counter that
 * sprite lookups stamp on their entries and sweeps the stale ones. Keyed textures, White and Dot
 * are outside that sweep.
 */
#include "engine/render/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/sprite.h"

namespace vt {
namespace {
// Built on first use, so it is ready for a cache constructed during static start-up. Constructor
// and destructor keep it in step with the caches that exist, which lets ForgetEverywhere follow
// its pointers.
std::vector<TextureCache*>& LiveCaches() {
  static std::vector<TextureCache*> caches;
  return caches;
}
constexpr int kMaxRasterSide = 4096;
// A sprite texture unused for this many frames is freed; the sweep runs this often.
constexpr uint64_t kUnusedFrames = 600;
constexpr uint64_t kSweepEvery = 120;

// The address itself is the mark. IsOpaque compares pointers and never reads the value behind
// them.
void* OpaqueTag() {
  static int tag;
  return &tag;
}

// Every pixel fully covered (an SVG's backdrop drawn edge to edge).
bool Opaque(SDL_Surface* s) {
  if (!s->format || s->format->BytesPerPixel != 4 || !s->format->Amask) return false;
  SDL_LockSurface(s);
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    // Rows are found by pitch, in bytes, because a surface may pad them beyond w * 4.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & s->format->Amask) != s->format->Amask) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(s);
  return opaque;
}
}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) { LiveCaches().push_back(this); }

// Must run while the SDL renderer still exists: destroying the renderer frees its textures, and
// the pointers held here would then dangle.
TextureCache::~TextureCache() {
  auto& live = LiveCaches();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  for (auto* map : {&sprites_, &exact_})
    for (auto& [k, e] : *map)
      if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [k, e] : keyed_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  if (white_) SDL_DestroyTexture(white_);
  if (dot_) SDL_DestroyTexture(dot_);
}

// Rounds up, so the texture is at least as large as the drawing. A scale of 1.1 has a log2 of
// about 0.138, times 4 is 0.55, so step 1, which StepScale turns back into about 1.19. The small
// subtraction stops rounding noise from choosing the next step. The negated test also catches NaN.
int TextureCache::ScaleStep(float scale) {
  if (!(scale > 0)) return -40;
  return static_cast<int>(std::ceil(std::log2(scale) * 4.f - 1e-4f));
}

float TextureCache::StepScale(int step) { return std::exp2(static_cast<float>(step) / 4.f); }

SDL_Texture* TextureCache::SpriteTexture(const Sprite* sprite, float pixelWidth, float pixelHeight, int* rasterised) {
  if (!sprite) return White();
  const Vec2 native = sprite->PixelSize();
  if (!sprite->IsVector()) {
    // Decoded pictures have one texture at their own size.
    uint64_t key = static_cast<uint64_t>(sprite->Id()) << 32;
    auto it = sprites_.find(key);
    if (it != sprites_.end()) {
      it->second.lastUsed = frame_;
      return it->second.texture;
    }
    const auto& px = sprite->Pixels();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px.data()), static_cast<int>(native.x),
                                                        static_cast<int>(native.y), 32, static_cast<int>(native.x) * 4,
                                                        SDL_PIXELFORMAT_ABGR8888);
    SDL_Texture* t = s ? SDL_CreateTextureFromSurface(renderer_, s) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    if (rasterised) ++*rasterised;
    // A failure is stored as null and found like any other entry, so it isn't tried again on every
    // draw.
    sprites_[key] = {t, frame_};
    return t;
  }
  // Vector sprites are rasterised at the size step at or above the drawn size, keeping
  // their shape (the drawn rectangle stretches the texture when it differs).
  float scale = std::max(pixelWidth / std::max(native.x, 1.f), pixelHeight / std::max(native.y, 1.f));
  int step = ScaleStep(scale);
  const float maxScale = kMaxRasterSide / std::max({native.x, native.y, 1.f});
  // ScaleStep rounds up, so one step less stays within the limit. With a longest side of 1000 the
  // largest scale is 4.096, which gives step 9; step 8 is a scale of 4 and a side of 4000.
  step = std::min(step, ScaleStep(maxScale) - 1);
  // Keeps the longest side at about one pixel or more: a side of 64 gives step -24, a scale of
  // 1/64.
  step = std::max(step, ScaleStep(1.f / std::max({native.x, native.y, 1.f})));
  // Adding 1000 keeps the low half positive for negative steps and apart from the 0 that pictures
  // use.
  uint64_t key = (static_cast<uint64_t>(sprite->Id()) << 32) | static_cast<uint32_t>(step + 1000);
  auto it = sprites_.find(key);
  if (it != sprites_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  const float s = StepScale(step);
  return Make(sprites_, key, sprite, std::max(1, static_cast<int>(std::ceil(native.x * s))), rasterised);
}

SDL_Texture* TextureCache::ExactSpriteTexture(const Sprite* sprite, int pixelWidth, int* rasterised) {
  if (!sprite || !sprite->IsVector()) return SpriteTexture(sprite, 0, 0, rasterised);
  const int w = std::clamp(pixelWidth, 1, kMaxRasterSide);
  // Exact widths need their own map, as width 1004 and step 4 would give the same key.
  const uint64_t key = (static_cast<uint64_t>(sprite->Id()) << 32) | static_cast<uint32_t>(w);
  auto it = exact_.find(key);
  if (it != exact_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  return Make(exact_, key, sprite, w, rasterised);
}

SDL_Texture* TextureCache::Make(std::unordered_map<uint64_t, SpriteEntry>& map, uint64_t key, const Sprite* sprite,
                                int pixelWidth, int* rasterised) {
  // Only the first request for a key is queued and counted. The sprite is held by plain pointer,
  // so it must stay alive until RasteriseCollected has run.
  if (collecting_) {
    for (const Request& r : requests_)
      if (r.map == &map && r.key == key) return nullptr;
    requests_.push_back({&map, key, sprite, pixelWidth});
    if (rasterised) ++*rasterised;
    return nullptr;
  }
  SDL_Texture* t = Rasterise(sprite, pixelWidth, rasterised);
  map[key] = {t, frame_};
  return t;
}

namespace {
struct Raster {
  SDL_Surface* surface = nullptr;
  bool opaque = false;
};
Raster RasteriseSvg(const Sprite* sprite, int pixelWidth) {
  Raster r;
  const auto& svg = sprite->SvgText();
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  // A height of 0 lets SDL_image derive it from the width.
  r.surface = rw ? IMG_LoadSizedSVG_RW(rw, pixelWidth, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (r.surface) r.opaque = Opaque(r.surface);
  return r;
}
}  // namespace

void TextureCache::RasteriseCollected() {
  // Cleared before the early return, so Make rasterises at once again even when nothing was
  // queued.
  collecting_ = false;
  if (requests_.empty()) return;
  // Each SVG is parsed and rasterised on its own: the workers share nothing but the index.
  std::vector<Raster> done(requests_.size());
  // fetch_add hands each index to one thread, so each element of done has a single writer and
  // needs no lock.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < requests_.size();) done[i] = RasteriseSvg(requests_[i].sprite, requests_[i].pixelWidth);
  };
  // The calling thread works too, so the loop below starts at 1: 3 requests on 8 cores start 2
  // workers. hardware_concurrency may return 0, which counts as 1.
  const size_t threads = std::min<size_t>(requests_.size(), std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> workers;
  for (size_t t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  for (auto& w : workers) w.join();
  // Uploads wait for the joins and stay on this thread, because an SDL renderer must not be used
  // from several threads.
  for (size_t i = 0; i < requests_.size(); ++i)
    (*requests_[i].map)[requests_[i].key] = {Upload(done[i].surface, done[i].opaque, requests_[i].sprite), frame_};
  requests_.clear();
}

SDL_Texture* TextureCache::Rasterise(const Sprite* sprite, int pixelWidth, int* rasterised) {
  const Raster r = RasteriseSvg(sprite, pixelWidth);
  if (rasterised) ++*rasterised;
  return Upload(r.surface, r.opaque, sprite);
}

// Takes over the surface and frees it whether or not the texture could be made.
SDL_Texture* TextureCache::Upload(SDL_Surface* surface, bool opaque, const Sprite* sprite) {
  if (!surface) {
    Log::Warn("sprite {} did not rasterise", sprite->Name());
    return nullptr;
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  if (t && opaque) SDL_SetTextureUserData(t, OpaqueTag());
  return t;
}

void TextureCache::EndFrame() {
  if (++frame_ % kSweepEvery != 0) return;
  for (auto* map : {&sprites_, &exact_})
    for (auto it = map->begin(); it != map->end();) {
      // With a sweep every 120 frames, an entry goes 601 to 720 frames after its last use: one
      // last used in frame 1 survives the sweep at 600 (age 599) and is freed at 720.
      if (frame_ - it->second.lastUsed > kUnusedFrames) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = map->erase(it);
      } else {
        ++it;
      }
    }
}

bool TextureCache::IsOpaque(SDL_Texture* texture) { return texture && SDL_GetTextureUserData(texture) == OpaqueTag(); }

SDL_Texture* TextureCache::White() {
  if (!white_) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
    white_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
  }
  return white_;
}

SDL_Texture* TextureCache::Dot() {
  if (!dot_) {
    constexpr int n = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_LockSurface(s);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Samples pixel centres, mapped to -1…1, so the disc is symmetric. Alpha is 1 up to a
        // distance of 0.65, 0.5 at 0.825 and 0 from 1 outwards.
        float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        float d = std::sqrt(dx * dx + dy * dy);
        // Solid core, soft rim.
        float a = std::clamp((1.f - d) / 0.35f, 0.f, 1.f);
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        // The colour stays white even where alpha is 0, so filtering brings in no dark fringe.
        row[x] = (static_cast<uint32_t>(a * 255.f + 0.5f) << 24) | 0x00FFFFFFu;
      }
    SDL_UnlockSurface(s);
    dot_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(dot_, SDL_BLENDMODE_BLEND);
  }
  return dot_;
}

// A changed hash is a miss but leaves the old texture in place until StoreKeyed replaces it. The
// sizes are written only on a hit.
SDL_Texture* TextureCache::Keyed(const void* key, uint64_t hash, int* width, int* height) {
  auto it = keyed_.find(key);
  if (it == keyed_.end() || it->second.hash != hash) return nullptr;
  if (width) *width = it->second.width;
  if (height) *height = it->second.height;
  return it->second.texture;
}

void TextureCache::StoreKeyed(const void* key, uint64_t hash, SDL_Texture* texture, int width, int height) {
  auto& e = keyed_[key];
  // The cache owns what it stores. Storing the same texture again must not destroy it, or the
  // entry would hold a dead pointer.
  if (e.texture && e.texture != texture) SDL_DestroyTexture(e.texture);
  e = {hash, texture, width, height};
}

void TextureCache::Forget(const void* key) {
  auto it = keyed_.find(key);
  if (it == keyed_.end()) return;
  if (it->second.texture) SDL_DestroyTexture(it->second.texture);
  keyed_.erase(it);
}

void TextureCache::ForgetEverywhere(const void* key) {
  for (auto* c : LiveCaches()) c->Forget(key);
}

}  // namespace vt
