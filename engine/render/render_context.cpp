/*
 * Wraps an SDL renderer for one frame: SetCamera works out the world-to-pixel mapping, the texture
 * methods forward to the cache, and the draw methods tint, submit and count. Most SDL work sits
 * between BeginSdl and EndSdl, which add its time to the stats. Colour modulation and blend mode
 * are stored on the shared textures themselves, so each textured draw sets them again through Tint
 * before submitting.
 */
#include "engine/render/render_context.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/texture_cache.h"

namespace vt {
namespace {
// The steady clock never jumps with the system time, so differences are not negative.
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
SDL_Color ToSdl(Color c) {
  // Adding 0.5 rounds to the nearest byte: 0.5 becomes 128. The clamp comes first because a float
  // outside the byte's range has no defined conversion.
  auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}
void Tint(SDL_Texture* t, Color c) {
  SDL_Color s = ToSdl(c);
  SDL_SetTextureColorMod(t, s.r, s.g, s.b);
  SDL_SetTextureAlphaMod(t, s.a);
  // An opaque picture drawn at full alpha is a plain copy: far cheaper on the software renderer.
  if (TextureCache::IsOpaque(t)) SDL_SetTextureBlendMode(t, s.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}
}  // namespace

RenderContext::RenderContext(SDL_Renderer* renderer, TextureCache& cache, int width, int height)
    : renderer_(renderer), cache_(cache), width_(width), height_(height) {}

void RenderContext::SetCamera(const Camera* camera) {
  camera_ = camera;
  // A null camera clears only `camera_`; the scale, origin and view of the previous one stay in
  // place.
  if (!camera) return;
  const Rect pr = camera->PixelRect();  // screen pixels, y up
  // Pixels per unit come from the height alone: a 720-pixel-high rectangle with orthographic size
  // 5 gives 72, and a view 10 units high. The floor avoids dividing by zero.
  ppu_ = pr.height / (2.f * std::max(camera->orthographicSize, 1e-4f));
  const Vec3 p = camera->GetNode()->Position();
  camX_ = p.x;
  camY_ = p.y;
  originX_ = pr.x + pr.width * 0.5f;
  // The camera's rectangle is y up and SDL's is y down, so the centre is measured back from the
  // target's full height.
  originY_ = static_cast<float>(height_) - (pr.y + pr.height * 0.5f);
  const float hw = pr.width * 0.5f / ppu_, hh = pr.height * 0.5f / ppu_;
  view_ = {camX_ - hw, camY_ - hh, 2 * hw, 2 * hh};
}

SDL_Texture* RenderContext::SpriteTexture(const Sprite* sprite, float pixelWidth, float pixelHeight) {
  // Any rasterising the lookup has to do is counted as SDL time.
  BeginSdl();
  SDL_Texture* t = cache_.SpriteTexture(sprite, pixelWidth, pixelHeight, &stats_.texturesRasterised);
  EndSdl();
  return t;
}
SDL_Texture* RenderContext::ExactSpriteTexture(const Sprite* sprite, int pixelWidth) {
  BeginSdl();
  SDL_Texture* t = cache_.ExactSpriteTexture(sprite, pixelWidth, &stats_.texturesRasterised);
  EndSdl();
  return t;
}
SDL_Texture* RenderContext::WhiteTexture() { return cache_.White(); }
SDL_Texture* RenderContext::DotTexture() { return cache_.Dot(); }
SDL_Texture* RenderContext::KeyedTexture(const void* key, uint64_t hash, int* width, int* height) {
  return cache_.Keyed(key, hash, width, height);
}
void RenderContext::StoreKeyedTexture(const void* key, uint64_t hash, SDL_Texture* texture, int width, int height) {
  cache_.StoreKeyed(key, hash, texture, width, height);
}
void RenderContext::ForgetKey(const void* key) { TextureCache::ForgetEverywhere(key); }

// There is a single start time, so pairs must not nest: an inner BeginSdl would overwrite the
// outer one's start.
void RenderContext::BeginSdl() { sdlStart_ = NowNs(); }
void RenderContext::EndSdl() { stats_.sdlSeconds += static_cast<double>(NowNs() - sdlStart_) * 1e-9; }

void RenderContext::DrawTexture(SDL_Texture* texture, Vec2 center, Vec2 size, float angleDegrees, bool flipX,
                                bool flipY, Color color, Vec2 pivot) {
  if (!texture) return;
  BeginSdl();
  Tint(texture, color);
  // `center` is where the pivot lands; SDL measures the pivot from the top-left.
  SDL_FRect dst{center.x - pivot.x * size.x, center.y - (1.f - pivot.y) * size.y, size.x, size.y};
  // The pivot is y up, hence 1 - y: for size 100 × 40 and pivot (0.5, 0) this is (50, 40), the
  // middle of the bottom edge, and the rectangle starts 40 pixels above `center`.
  SDL_FPoint c{pivot.x * size.x, (1.f - pivot.y) * size.y};
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  // Three paths from cheap to costly: plain copy, flipped copy, and a hand-built quad for any
  // turn.
  if (angleDegrees == 0 && flip == 0) {
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
  } else if (angleDegrees == 0) {
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, 0, &c, static_cast<SDL_RendererFlip>(flip));
  } else {
    // A turned sprite as a textured quad: the software renderer would otherwise rotate a
    // whole copy of the texture for every draw.
    const float rad = angleDegrees * 0.017453292519943295f, cs = std::cos(rad), sn = std::sin(rad);
    // At 90 degrees these are (0, -1) and (1, 0): the sprite's right side points up the screen, so
    // positive angles turn counter-clockwise.
    const Vec2 ax{cs, -sn}, ay{sn, cs};  // screen directions of the sprite's x and down
    // Edges are measured from the pivot, so turning the corners leaves the pivot exactly at
    // `center`.
    const float l = -pivot.x * size.x, r = (1 - pivot.x) * size.x;
    const float t = -(1 - pivot.y) * size.y, b = pivot.y * size.y;
    // Flips swap the texture coordinates and leave the corners where they are.
    const float u0 = flipX ? 1.f : 0.f, u1 = 1 - u0, v0 = flipY ? 1.f : 0.f, v1 = 1 - v0;
    SDL_Color col;
    // SDL_RenderGeometry takes colour and alpha per vertex, so the tint Tint has just stored is
    // read back into the vertices, and the texture's own modulation then returns to white.
    SDL_GetTextureColorMod(texture, &col.r, &col.g, &col.b);
    SDL_GetTextureAlphaMod(texture, &col.a);
    auto corner = [&](float x, float y, float u, float v) {
      return SDL_Vertex{{center.x + ax.x * x + ay.x * y, center.y + ax.y * x + ay.y * y}, col, {u, v}};
    };
    const SDL_Vertex q[4] = {corner(l, t, u0, v0), corner(r, t, u1, v0), corner(r, b, u1, v1), corner(l, b, u0, v1)};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderGeometry(renderer_, texture, q, 4, idx, 6);
  }
  ++stats_.drawCalls;
  EndSdl();
}

void RenderContext::DrawTextureRect(SDL_Texture* texture, const Rect& pixels, Color color, const Rect* source,
                                    float angleDegrees) {
  if (!texture) return;
  BeginSdl();
  Tint(texture, color);
  SDL_FRect dst{pixels.x, pixels.y, pixels.width, pixels.height};
  SDL_Rect src;
  if (source) {
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // Fractions become texels: 0.25 of a 128-wide texture starts at 32. A very thin part still
    // gets one texel, as an empty source would draw nothing.
    src = {static_cast<int>(source->x * tw), static_cast<int>(source->y * th),
           std::max(1, static_cast<int>(std::lround(source->width * tw))),
           std::max(1, static_cast<int>(std::lround(source->height * th)))};
  }
  if (angleDegrees == 0)
    SDL_RenderCopyF(renderer_, texture, source ? &src : nullptr, &dst);
  else
    SDL_RenderCopyExF(renderer_, texture, source ? &src : nullptr, &dst, -angleDegrees, nullptr, SDL_FLIP_NONE);
  ++stats_.drawCalls;
  EndSdl();
}

void RenderContext::FillRect(const Rect& pixels, Color color) {
  BeginSdl();
  SDL_Color c = ToSdl(color);
  // Set on each fill so that a colour with alpha below 1 mixes with what is already there.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_FRect r{pixels.x, pixels.y, pixels.width, pixels.height};
  SDL_RenderFillRectF(renderer_, &r);
  ++stats_.drawCalls;
  EndSdl();
}

void RenderContext::DrawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                                 int indexCount) {
  if (vertexCount <= 0) return;
  BeginSdl();
  // White clears the modulation an earlier draw left on the texture; the colours come from the
  // vertices. A null texture draws them plain.
  if (texture) Tint(texture, Color::White());
  SDL_RenderGeometry(renderer_, texture, vertices, vertexCount, indices, indexCount);
  ++stats_.drawCalls;
  // Without indices each three vertices in a row form a triangle; six indices count as two.
  stats_.triangles += (indices ? indexCount : vertexCount) / 3;
  EndSdl();
}

void RenderContext::DrawGeometryRaw(SDL_Texture* texture, const float* xy, int xyStride, const uint8_t* rgba,
                                    int rgbaStride, const float* uv, int uvStride, int vertexCount, const int* indices,
                                    int indexCount) {
  if (vertexCount <= 0) return;
  BeginSdl();
  if (texture) Tint(texture, Color::White());
  // The 4 is the size of one int index in bytes, and `rgba` must hold four bytes per vertex in r,
  // g, b, a order to be read as SDL_Color.
  SDL_RenderGeometryRaw(renderer_, texture, xy, xyStride, reinterpret_cast<const SDL_Color*>(rgba), rgbaStride, uv,
                        uvStride, vertexCount, indices, indexCount, indices ? 4 : 0);
  ++stats_.drawCalls;
  stats_.triangles += (indices ? indexCount : vertexCount) / 3;
  EndSdl();
}

void RenderContext::SetClip(const Rect* pixels) {
  BeginSdl();
  if (!pixels) {
    SDL_RenderSetClipRect(renderer_, nullptr);
  } else {
    // SDL clips to whole pixels: x 10.6 and width 20.2 become 10 and 21. The clip stays on the
    // renderer until the next SetClip.
    SDL_Rect r{static_cast<int>(std::floor(pixels->x)), static_cast<int>(std::floor(pixels->y)),
               static_cast<int>(std::ceil(pixels->width)), static_cast<int>(std::ceil(pixels->height))};
    SDL_RenderSetClipRect(renderer_, &r);
  }
  EndSdl();
}

}  // namespace vt
