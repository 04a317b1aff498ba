#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vec2.h"

namespace vt {

/// Vertex arrays shared by the renderers while they draw (one at a time, on the main
/// thread), so drawing reuses memory instead of allocating each frame.
struct GeometryScratch {
  std::vector<float> xy;
  std::vector<float> uv;
  std::vector<uint8_t> rgba;
  std::vector<int> indices;

  void Clear() {
    xy.clear();
    uv.clear();
    rgba.clear();
    indices.clear();
  }
  int VertexCount() const { return static_cast<int>(xy.size() / 2); }
  void Add(Vec2 pixel, Vec2 texCoord, Color c) {
    xy.push_back(pixel.x);
    xy.push_back(pixel.y);
    uv.push_back(texCoord.x);
    uv.push_back(texCoord.y);
    auto b = [](float v) { return static_cast<uint8_t>((v < 0 ? 0 : v > 1 ? 1 : v) * 255.f + 0.5f); };
    rgba.push_back(b(c.r));
    rgba.push_back(b(c.g));
    rgba.push_back(b(c.b));
    rgba.push_back(b(c.a));
  }
  static GeometryScratch& Shared() {
    static GeometryScratch s;
    return s;
  }
};

}  // namespace vt
