/*
 * Stores a list of points and draws them as a coloured ribbon of quads. Drawing hands accessors
 * for position, width and colour to a strip builder, which fills the shared scratch arrays and
 * submits them untextured in one call. The geometry is rebuilt on each draw, so changes to points
 * or fields need no notification.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/render/geometry_scratch.h"
#include "engine/render/render_context.h"

namespace vt {

void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<size_t>(std::max(0, count))); }

void LineRenderer::SetPosition(int index, Vec3 position) {
  if (index >= 0 && index < PositionCount()) positions_[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < PositionCount() ? positions_[static_cast<size_t>(index)] : Vec3{};
}

void LineRenderer::SetPositions(const std::vector<Vec3>& positions) { positions_.assign(positions.begin(), positions.end()); }

namespace {
// A strip of quads through the points, each point's width and colour given by its share t.
template <class PointAt, class WidthAt, class ColorAt>
void BuildStrip(RenderContext& ctx, int count, bool loop, PointAt pointAt, WidthAt widthAt, ColorAt colorAt) {
  auto& g = GeometryScratch::Shared();
  g.Clear();
  if (count < 2) return;
  const float ppu = ctx.PixelsPerUnit();
  for (int i = 0; i < count; ++i) {
    const Vec2 p = pointAt(i);
    Vec2 prev = i > 0 ? pointAt(i - 1) : (loop ? pointAt(count - 1) : p);
    Vec2 next = i + 1 < count ? pointAt(i + 1) : (loop ? pointAt(0) : p);
    // Running from the previous point to the next gives a corner the direction between its two
    // segments; an open end uses its single segment.
    Vec2 dir = (next - prev).Normalized();
    // When both neighbours coincide there is no direction, and a fixed one keeps the strip from
    // collapsing to zero width.
    if (dir.SqrMagnitude() == 0) dir = {1, 0};
    const Vec2 normal{-dir.y, dir.x};
    // The share counts points, not distance: five points get 0, 0.25, 0.5, 0.75 and 1 however they
    // are spaced.
    const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.f;
    const float half = widthAt(t) * 0.5f;
    const Vec2 pix = ctx.WorldToPixel(p);
    // A width of 0.1 at 72 pixels per unit offsets each side by 3.6 pixels. y is negated because
    // pixel rows run downwards.
    const Vec2 off{normal.x * half * ppu, -normal.y * half * ppu};
    const Color c = colorAt(t);
    g.Add(pix + off, {}, c);
    g.Add(pix - off, {}, c);
  }
  const int segments = loop ? count : count - 1;
  for (int s = 0; s < segments; ++s) {
    // Point i owns vertices 2i and 2i + 1. In a loop of four, the last segment joins 6 and 7 to 0
    // and 1, blending the end width and colour back to the start.
    const int a = 2 * s, b = 2 * ((s + 1) % count);
    g.indices.insert(g.indices.end(), {a, a + 1, b, b, a + 1, b + 1});
  }
  ctx.DrawGeometryRaw(nullptr, g.xy.data(), 8, g.rgba.data(), 4, nullptr, 0, g.VertexCount(), g.indices.data(),
                      static_cast<int>(g.indices.size()));
}
}  // namespace

void LineRenderer::Draw(RenderContext& ctx) {
  const Node* n = GetNode();
  BuildStrip(
      ctx, PositionCount(), loop,
      [&](int i) -> Vec2 {
        const Vec3 p = positions_[static_cast<size_t>(i)];
        return useWorldSpace ? Vec2{p.x, p.y} : Vec2(n->TransformPoint(p));
      },
      [&](float t) { return startWidth + (endWidth - startWidth) * t; },
      [&](float t) { return Color::Lerp(startColor, endColor, t); });
}

}  // namespace vt
