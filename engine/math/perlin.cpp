#include "engine/math/perlin.h"

#include <algorithm>

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace vt {

float PerlinNoise(float x, float y) {
  // stb gives about −1…1; a fixed z plane keeps it two-dimensional.
  float n = stb_perlin_noise3(x, y, 0.f, 0, 0, 0);
  return std::clamp(0.5f * (n + 1.f), 0.f, 1.f);
}

}  // namespace vt
