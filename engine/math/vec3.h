/*
 * Extends the 2D vector with z and converts implicitly both ways, so planar and spatial code can
 * pass values to each other. Going to Vec2 drops z, and coming back sets it to 0 unless it is
 * given.
 */
#pragma once
#include "engine/math/vec2.h"

namespace vt {

/// A 3D vector: positions carry depth in z (it orders drawing), rotations are Euler degrees.
struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}

  constexpr Vec2 xy() const { return {x, y}; }
  // Implicit, so a Vec3 passed where a Vec2 is expected loses its depth silently; xy() does the
  // same visibly.
  constexpr operator Vec2() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;

  // Includes z, so two points at different depths are apart even with equal x and y. Use xy()
  // first for a planar length.
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Blends z too, and t isn't clamped.
  static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
};

}  // namespace vt
