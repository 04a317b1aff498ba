/*
 * Places a sprite in the world and draws it through the render context. Draw splits the node's
 * transform into a mirror, a scale and an angle, drops what is too small or out of view, and
 * passes on a size in pixels. Unrotated sprites marked pixelExact try DrawExact first and fall
 * back to the scaled texture when it declines. Size and pivot come from the same two helpers for
 * drawing and for bounds.
 */
#include "engine/render/sprite_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/math/mathf.h"
#include "engine/render/render_context.h"
#include "engine/render/sprite.h"

namespace vt {

Vec2 SpriteRenderer::DrawSize() const {
  if (size.x > 0 || size.y > 0) return size;
  return sprite ? sprite->WorldSize() : Vec2{1, 1};
}

Vec2 SpriteRenderer::DrawPivot() const {
  // A negative x means no override, so the sprite's own pivot applies.
  if (pivot.x >= 0) return pivot;
  return sprite ? sprite->pivot : Vec2{0.5f, 0.5f};
}

Rect SpriteRenderer::LocalBounds() const {
  const Vec2 s = DrawSize(), p = DrawPivot();
  Rect r{-p.x * s.x, -p.y * s.y, s.x, s.y};
  // Mirrors about the node, not the rectangle's centre: 2 wide with pivot 0.25 spans -0.5 to 1.5,
  // and flipped -1.5 to 0.5.
  if (flipX) r.x = -(r.x + r.width);
  if (flipY) r.y = -(r.y + r.height);
  return r;
}

Rect SpriteRenderer::WorldBounds() const {
  const Rect l = LocalBounds();
  const Node* n = GetNode();
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  // All four corners are needed, since under rotation any of them can be the outermost.
  const Vec2 corners[4] = {l.Min(), {l.x + l.width, l.y}, l.Max(), {l.x, l.y + l.height}};
  for (Vec2 c : corners) {
    Vec3 w = n->TransformPoint(Vec3{c, 0});
    minX = std::min(minX, w.x);
    minY = std::min(minY, w.y);
    maxX = std::max(maxX, w.x);
    maxY = std::max(maxY, w.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

// True means the sprite is dealt with, even if nothing was drawn; false asks the caller to draw it
// scaled.
bool SpriteRenderer::DrawExact(RenderContext& ctx, Vec2 at, Vec2 px, bool fx, bool fy, Vec2 p) {
  SDL_Texture* t = ctx.ExactSpriteTexture(sprite, static_cast<int>(std::lround(px.x)));
  if (!t) return true;  // not rasterised (yet): nothing to draw at any size
  int w = 0, h = 0;
  // The texture was requested by width alone, so a stretched sprite shows up as a height that is
  // off by more than 1.5 pixels.
  if (SDL_QueryTexture(t, nullptr, nullptr, &w, &h) != 0 || std::fabs(static_cast<float>(h) - px.y) > 1.5f) return false;
  // The top-left corner on a whole pixel, so the copy needs no resampling.
  const Vec2 size{static_cast<float>(w), static_cast<float>(h)};
  // Pixel y points down here, hence 1 - p.y: at.y 100.3, height 40 and pivot 0.25 put the top at
  // 70.3, rounded to 70.
  const Vec2 topLeft{std::round(at.x - p.x * size.x), std::round(at.y - (1 - p.y) * size.y)};
  ctx.DrawTexture(t, {topLeft.x + p.x * size.x, topLeft.y + (1 - p.y) * size.y}, size, 0, fx, fy, color, p);
  return true;
}

void SpriteRenderer::Draw(RenderContext& ctx) {
  if (color.a <= 0) return;
  const Node* n = GetNode();
  const Mat3& L = n->WorldLinear();
  Vec3 ex3 = L * Vec3{1, 0, 0}, ey3 = L * Vec3{0, 1, 0};
  Vec2 ex{ex3.x, ex3.y}, ey{ey3.x, ey3.y};
  bool fx = flipX, fy = flipY;
  // A mirrored transform (a node turned 180° about y) draws as a horizontal flip.
  if (ex.x * ey.y - ex.y * ey.x < 0) {
    // Without negating the axis too, a node turned 180° about y would get an angle of 180 as well
    // as the flip.
    ex = -ex;
    fx = !fx;
  }
  const float sx = ex.Magnitude(), sy = ey.Magnitude();
  const Vec2 s = DrawSize();
  const float ppu = ctx.PixelsPerUnit();
  const Vec2 px{s.x * sx * ppu, s.y * sy * ppu};
  if (px.x < 0.25f || px.y < 0.25f) return;
  const Vec3 pos = n->Position();
  // Cull against the view with the sprite's largest reach around its node.
  const float reach = (std::fabs(s.x * sx) + std::fabs(s.y * sy));
  const Rect& v = ctx.WorldView();
  if (pos.x + reach < v.x || pos.x - reach > v.x + v.width || pos.y + reach < v.y || pos.y - reach > v.y + v.height)
    return;
  Vec2 p = DrawPivot();
  // The pivot is mirrored with the picture so that the same point of it stays on the node: 0.25
  // becomes 0.75.
  if (fx) p.x = 1 - p.x;
  if (fy) p.y = 1 - p.y;
  const float angle = std::atan2(ex.y, ex.x) * Mathf::Rad2Deg;
  ++ctx.Stats().sprites;
  if (pixelExact && std::fabs(angle) < 1e-3f && DrawExact(ctx, ctx.WorldToPixel(pos), px, fx, fy, p)) return;
  ctx.DrawTexture(ctx.SpriteTexture(sprite, px.x, px.y), ctx.WorldToPixel(pos), px, angle, fx, fy, color, p);
}

}  // namespace vt
