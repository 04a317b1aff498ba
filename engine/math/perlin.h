#pragma once

namespace vt {

/// Smooth two-dimensional gradient noise mapped to 0…1, the same for the same x and y.
/// Whole-number coordinates give 0.5.
float PerlinNoise(float x, float y);

}  // namespace vt
