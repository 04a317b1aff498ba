/*
 * Builds, combines and inverts 3×3 matrices that act on column vectors, so A * B applies B first.
 * FromEuler and ToEuler share one axis order and must change together. Each operation returns a
 * new value and leaves its operands alone.
 */
#pragma once
#include <cmath>

#include "engine/math/vec3.h"

namespace vt {

/// A 3×3 matrix (row-major): rotations from Euler degrees and the linear part of transforms.
struct Mat3 {
  // Starts as identity, which Scale relies on when it writes just the diagonal, and Inverse when
  // it returns {}.
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  static Mat3 Identity() { return {}; }
  static Mat3 Scale(Vec3 s) {
    Mat3 r;
    r.m[0][0] = s.x; r.m[1][1] = s.y; r.m[2][2] = s.z;
    return r;
  }
  /// Euler degrees applied z first, then x, then y (R = Ry·Rx·Rz): z is the 2D angle,
  /// y = 180 mirrors, x tilts.
  static Mat3 FromEuler(Vec3 e) {
    constexpr float k = 0.017453292519943295f;
    // The pairs a, b and c belong to x, y and z. With z = 90 alone, (1, 0, 0) goes to (0, 1, 0).
    float ca = std::cos(e.x * k), sa = std::sin(e.x * k);
    float cb = std::cos(e.y * k), sb = std::sin(e.y * k);
    float cc = std::cos(e.z * k), sc = std::sin(e.z * k);
    Mat3 r;
    r.m[0][0] = cb * cc + sb * sa * sc; r.m[0][1] = -cb * sc + sb * sa * cc; r.m[0][2] = sb * ca;
    r.m[1][0] = ca * sc;                r.m[1][1] = ca * cc;                 r.m[1][2] = -sa;
    r.m[2][0] = -sb * cc + cb * sa * sc; r.m[2][1] = sb * sc + cb * sa * cc; r.m[2][2] = cb * ca;
    return r;
  }
  /// The Euler degrees (each in [0, 360)) of a pure rotation built as FromEuler does.
  Vec3 ToEuler() const {
    constexpr float k = 57.29577951308232f;
    // This element is -sin(x) alone, so x is read first. Rounding can push it slightly past 1,
    // where asin gives NaN, hence the clamp.
    float sa = -m[1][2];
    sa = sa > 1 ? 1 : (sa < -1 ? -1 : sa);
    float a = std::asin(sa), b, c;
    // Near x = ±90, cos(x) vanishes from all four elements read here, and y and z turn about the
    // same axis. The other branch therefore sets z to 0 and gives y the whole turn. Since asin
    // yields x within ±90, (120, 0, 0) comes back as (60, 180, 180), the same rotation.
    if (std::fabs(sa) < 0.99999f) {
      b = std::atan2(m[0][2], m[2][2]);
      c = std::atan2(m[1][0], m[1][1]);
    } else {
      b = std::atan2(-m[2][0], m[0][0]);
      c = 0;
    }
    auto wrap = [](float d) {
      // fmod keeps the sign, so -90 becomes 270. Values just under 360 snap to 0, so that noise
      // such as -0.0001 doesn't read as a full turn.
      d = std::fmod(d, 360.f);
      if (d < 0) d += 360.f;
      if (d >= 359.9995f) d = 0;
      return d;
    };
    return {wrap(a * k), wrap(b * k), wrap(c * k)};
  }
  Mat3 operator*(const Mat3& o) const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    return r;
  }
  Vec3 operator*(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  // For a pure rotation this equals the inverse, at less cost.
  Mat3 Transposed() const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
    return r;
  }
  float Determinant() const {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  }
  /// General inverse; a singular matrix (zero scale) inverts to identity.
  Mat3 Inverse() const {
    float d = Determinant();
    // Also catches very small scales: a uniform 0.0001 has a determinant of about 1e-12.
    if (std::fabs(d) < 1e-12f) return {};
    float id = 1.f / d;
    Mat3 r;
    // Cofactors in transposed position, divided by the determinant.
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * id;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * id;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * id;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * id;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * id;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * id;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * id;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * id;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * id;
    return r;
  }
};

}  // namespace vt
