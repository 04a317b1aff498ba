/*
 * Derives corners and centre from one stored corner plus extents, and tests points and other
 * rectangles against them.
 */
#pragma once
#include "engine/math/vec2.h"

namespace vt {

/// An axis-aligned rectangle: position is the bottom-left (min) corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr Vec2 Min() const { return {x, y}; }
  constexpr Vec2 Max() const { return {x + width, y + height}; }
  constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges count as inside; a negative width or height contains nothing.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  constexpr bool Overlaps(const Rect& o) const {
    // Strict, so rectangles that only share an edge (x 0 to 1 and 1 to 2) do not overlap.
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace vt
