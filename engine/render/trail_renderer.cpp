/*
 * Keeps recent node positions in a ring and draws them as a strip of triangles whose width and
 * colour change with age. LateUpdate advances the trail's own clock, drops expired points and adds
 * one when the node has moved far enough; Draw joins them to the node's current position. head_
 * indexes the oldest point and count_ is the number in use.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/geometry_scratch.h"
#include "engine/render/render_context.h"

namespace vt {

void TrailRenderer::Awake() { points_.assign(static_cast<size_t>(std::max(2, maxPoints)), Point{}); }

void TrailRenderer::Clear() { head_ = count_ = 0; }

Vec3 TrailRenderer::GetPosition(int index) const { return index >= 0 && index < count_ ? At(index).position : Vec3{}; }

void TrailRenderer::Push(Vec3 p, float now) {
  if (points_.empty()) Awake();
  const int cap = static_cast<int>(points_.size());
  if (count_ == cap) {
    // A full ring gives up its oldest point: with 128 slots, head_ goes from 127 to 0 and the new
    // point takes the freed slot.
    head_ = (head_ + 1) % cap;
    --count_;
  }
  points_[static_cast<size_t>((head_ + count_) % cap)] = {p, now};
  ++count_;
}

void TrailRenderer::LateUpdate() {
  now_ += Time::deltaTime;
  // Points older than the trail's time fall off the tail.
  while (count_ > 0 && now_ - At(0).bornAt > time) {
    head_ = (head_ + 1) % static_cast<int>(points_.size());
    --count_;
  }
  // Ageing comes first, so a trail that stops emitting still runs out.
  if (!emitting) return;
  const Vec3 p = GetNode()->Position();
  if (count_ == 0 || (Vec2(At(count_ - 1).position) - Vec2(p)).Magnitude() >= minVertexDistance) Push(p, now_);
}

void TrailRenderer::Draw(RenderContext& ctx) {
  // Oldest point first; the node's current position is the head of the trail.
  const int total = count_ + (emitting ? 1 : 0);
  if (total < 2) return;
  auto& g = GeometryScratch::Shared();
  g.Clear();
  const float ppu = ctx.PixelsPerUnit();
  const Vec3 head = GetNode()->Position();
  auto pointAt = [&](int i) -> Vec2 { return i < count_ ? Vec2(At(i).position) : Vec2(head); };
  auto ageAt = [&](int i) { return i < count_ ? std::clamp((now_ - At(i).bornAt) / std::max(time, 1e-4f), 0.f, 1.f) : 0.f; };
  for (int i = 0; i < total; ++i) {
    const Vec2 p = pointAt(i);
    const Vec2 prev = i > 0 ? pointAt(i - 1) : p;
    const Vec2 next = i + 1 < total ? pointAt(i + 1) : p;
    Vec2 dir = (next - prev).Normalized();
    if (dir.SqrMagnitude() == 0) dir = {1, 0};
    const float age = ageAt(i);  // 0 at the head, 1 at the end of life
    const float half = (startWidth + (endWidth - startWidth) * age) * 0.5f;
    // At right angles to the path in pixels, where y runs down: a world direction of (1, 0) gives
    // an offset straight up.
    const Vec2 off{-dir.y * half * ppu, -dir.x * half * ppu};
    const Vec2 pix = ctx.WorldToPixel(p);
    const Color c = Color::Lerp(startColor, endColor, age);
    g.Add(pix + off, {}, c);
    g.Add(pix - off, {}, c);
  }
  for (int s = 0; s + 1 < total; ++s) {
    // Point s owns vertices 2s and 2s + 1, so segment 0 is the triangles 0, 1, 2 and 2, 1, 3.
    const int a = 2 * s, b = 2 * s + 2;
    g.indices.insert(g.indices.end(), {a, a + 1, b, b, a + 1, b + 1});
  }
  ctx.DrawGeometryRaw(nullptr, g.xy.data(), 8, g.rgba.data(), 4, nullptr, 0, g.VertexCount(), g.indices.data(),
                      static_cast<int>(g.indices.size()));
}

}  // namespace vt
