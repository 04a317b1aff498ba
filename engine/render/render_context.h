#pragma once
#include <cstdint>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vec2.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace vt {

class Camera;
class Sprite;
class TextureCache;

/// What one frame cost and drew.
struct RenderStats {
  int renderers = 0;
  int sprites = 0;
  int triangles = 0;
  int particles = 0;
  int drawCalls = 0;
  int texturesRasterised = 0;
  /// Seconds spent inside SDL calls, and in the whole frame (game side = total − SDL).
  double sdlSeconds = 0;
  double totalSeconds = 0;
};

/// The drawing surface of one frame, handed to renderers and UI: maps world points through
/// the current camera, hands out textures for sprites, and counts what SDL costs.
/// Pixel coordinates here are SDL's: origin top-left, y down.
class RenderContext {
 public:
  RenderContext(SDL_Renderer* renderer, TextureCache& cache, int width, int height);

  SDL_Renderer* Sdl() const { return renderer_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  RenderStats& Stats() { return stats_; }

  void SetCamera(const Camera* camera);
  const Camera* CurrentCamera() const { return camera_; }
  /// World → SDL pixel for the current camera.
  Vec2 WorldToPixel(Vec2 world) const {
    return {originX_ + (world.x - camX_) * ppu_, originY_ - (world.y - camY_) * ppu_};
  }
  float PixelsPerUnit() const { return ppu_; }
  /// The current camera's view in world units, for culling.
  const Rect& WorldView() const { return view_; }

  /// A texture of the sprite rasterised near `pixelWidth` × `pixelHeight` (cached by size).
  SDL_Texture* SpriteTexture(const Sprite* sprite, float pixelWidth, float pixelHeight);
  /// The sprite rasterised at exactly this pixel width (see TextureCache).
  SDL_Texture* ExactSpriteTexture(const Sprite* sprite, int pixelWidth);
  /// A white texture, and a soft white dot (for particles).
  SDL_Texture* WhiteTexture();
  SDL_Texture* DotTexture();
  /// A texture some object made and keeps per renderer (a text's rendering), found by the
  /// object and a hash of what it shows; null when missing or made for other contents.
  SDL_Texture* KeyedTexture(const void* key, uint64_t hash, int* width, int* height);
  /// Keeps (and owns) it, dropping the key's previous one.
  void StoreKeyedTexture(const void* key, uint64_t hash, SDL_Texture* texture, int width, int height);
  /// Drops every texture kept for `key`, in every renderer (its owner is going away).
  static void ForgetKey(const void* key);

  // Drawing, timed as SDL time. Colours are 0…1 and multiply the texture.
  void DrawTexture(SDL_Texture* texture, Vec2 center, Vec2 size, float angleDegrees, bool flipX, bool flipY,
                   Color color, Vec2 pivot = {0.5f, 0.5f});
  /// A texture into an axis-aligned pixel rectangle (top-left origin), optionally only the
  /// part `source` (0…1 of the texture, top-left origin).
  void DrawTextureRect(SDL_Texture* texture, const Rect& pixels, Color color, const Rect* source = nullptr,
                       float angleDegrees = 0);
  void FillRect(const Rect& pixels, Color color);
  void DrawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                    int indexCount);
  /// Raw float arrays (xy, rgba as bytes, uv), as SDL_RenderGeometryRaw takes them.
  void DrawGeometryRaw(SDL_Texture* texture, const float* xy, int xyStride, const uint8_t* rgba, int rgbaStride,
                       const float* uv, int uvStride, int vertexCount, const int* indices, int indexCount);
  /// Clips to a pixel rectangle (top-left origin); null clears the clip.
  void SetClip(const Rect* pixels);

  /// Begins/ends a stretch of time that counts as SDL's.
  void BeginSdl();
  void EndSdl();

 private:
  SDL_Renderer* renderer_;
  TextureCache& cache_;
  int width_, height_;
  const Camera* camera_ = nullptr;
  float ppu_ = 72, camX_ = 0, camY_ = 0, originX_ = 0, originY_ = 0;
  Rect view_;
  RenderStats stats_;
  int64_t sdlStart_ = 0;
};

}  // namespace vt
