/*
 * Draws an image's sprite, rounded colour panel or plain rectangle, and can size its rectangle to
 * the sprite. DrawUI works out the colour and target rectangle, narrows the clip for a partial
 * fill, draws one of the three kinds, then puts the mask's clip back.
 */
#include "engine/ui/image.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/render/render_context.h"
#include "engine/render/sprite.h"
#include "engine/ui/rect_transform.h"

namespace vt {
namespace {
// Rectangles that do not overlap give a zero-sized one, as the width and height are held at 0 or
// more.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// A rounded rectangle as a triangle fan around its centre.
void DrawRounded(RenderContext& ctx, const Rect& r, float radius, Color c) {
  // Kept between calls to reuse their memory, so both must be cleared first.
  static std::vector<SDL_Vertex> verts;
  static std::vector<int> idx;
  verts.clear();
  idx.clear();
  // Beyond half the shorter side the corner arcs would cross: a 100 by 40 panel gets at most 20.
  radius = std::min({radius, r.width * 0.5f, r.height * 0.5f});
  const SDL_Color col{static_cast<Uint8>(Mathf::Clamp01(c.r) * 255), static_cast<Uint8>(Mathf::Clamp01(c.g) * 255),
                      static_cast<Uint8>(Mathf::Clamp01(c.b) * 255), static_cast<Uint8>(Mathf::Clamp01(c.a) * 255)};
  verts.push_back({{r.x + r.width * 0.5f, r.y + r.height * 0.5f}, col, {0, 0}});
  constexpr int kSteps = 8;
  const float cx[4] = {r.x + r.width - radius, r.x + radius, r.x + radius, r.x + r.width - radius};
  const float cy[4] = {r.y + radius, r.y + radius, r.y + r.height - radius, r.y + r.height - radius};
  for (int corner = 0; corner < 4; ++corner)
    for (int s = 0; s <= kSteps; ++s) {
      // Corners in SDL's y-down space: top-right, top-left, bottom-left, bottom-right.
      const float a = (-90.f * static_cast<float>(corner) - 90.f * static_cast<float>(s) / kSteps) * Mathf::Deg2Rad;
      verts.push_back({{cx[corner] + std::cos(a) * radius, cy[corner] + std::sin(a) * radius}, col, {0, 0}});
    }
  // Four corners of 9 points make a ring of 36 around the centre at index 0.
  const int ring = static_cast<int>(verts.size()) - 1;
  // The modulo closes the fan: the last triangle is 0, 36, 1.
  for (int i = 0; i < ring; ++i) idx.insert(idx.end(), {0, 1 + i, 1 + (i + 1) % ring});
  ctx.DrawGeometry(nullptr, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
}
}  // namespace

void Image::SetNativeSize() {
  if (!sprite) return;
  if (auto* rt = GetRectTransform()) {
    const Vec2 native = sprite->PixelSize();
    // Keep the anchors' span: only the extra size changes.
    const Vec2 span = rt->Size() - rt->sizeDelta;
    rt->sizeDelta = native - span;
  }
}

void Image::DrawUI(RenderContext& ctx, const UIDrawState& state) {
  const Color c = Effective(state.alpha);
  if (c.a <= 0 || state.pixels.width <= 0 || state.pixels.height <= 0) return;
  Rect r = state.pixels;
  if (sprite && preserveAspect) {
    const Vec2 n = sprite->PixelSize();
    // The smaller ratio fits both sides: a 200 by 100 sprite in 100 by 100 scales by 0.5 to 100 by
    // 50, centred 25 down.
    const float s = std::min(r.width / std::max(n.x, 1.f), r.height / std::max(n.y, 1.f));
    const Rect fit{r.x + (r.width - n.x * s) * 0.5f, r.y + (r.height - n.y * s) * 0.5f, n.x * s, n.y * s};
    r = fit;
  }
  const float fill = Mathf::Clamp01(fillAmount);
  if (fill <= 0) return;
  Rect clip;
  const bool clipped = fill < 1;
  if (clipped) {
    // The fill cuts the drawn picture rather than squeezing it, as a bar fills.
    clip = r;
    clip.width = r.width * fill;
    if (fillOrigin == FillOrigin::Right) clip.x = r.x + r.width - clip.width;
    // Without this the fill's clip would replace the mask's and draw outside it.
    if (state.clip) clip = Intersect(clip, *state.clip);
    ctx.SetClip(&clip);
  }
  if (sprite) {
    ctx.DrawTextureRect(ctx.SpriteTexture(sprite, r.width, r.height), r, c, nullptr, state.rotation);
  } else if (cornerRadius > 0) {
    DrawRounded(ctx, r, cornerRadius * state.scale, c);
  } else {
    ctx.DrawTextureRect(ctx.WhiteTexture(), r, c, nullptr, state.rotation);
  }
  // The fill's clip would otherwise cut whatever is drawn next.
  if (clipped) ctx.SetClip(state.clip);
}

}  // namespace vt
