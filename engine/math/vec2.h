/*
 * A plain value type with component-wise arithmetic, on which Vec3 and the collider code build.
 * Angles are degrees at the interface and radians only inside the trigonometric calls.
 */
#pragma once
#include <cmath>

namespace vt {

/// A 2D vector in world units (or pixels in UI space).
struct Vec2 {
  float x = 0, y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // The divisor isn't checked, so callers rule out zero first, as Normalized does.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison without tolerance; setters use it to skip unchanged values.
  constexpr bool operator==(const Vec2&) const = default;

  float Magnitude() const { return std::sqrt(x * x + y * y); }
  // Avoids the square root; compare it with a squared limit.
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  Vec2 Normalized() const {
    float m = Magnitude();
    // A vector too short to have a reliable direction gives zero, so the result isn't always of
    // unit length.
    return m > 1e-6f ? Vec2{x / m, y / m} : Vec2{};
  }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Magnitude(); }
  // Unlike Mathf::Lerp, t isn't clamped, so values outside 0…1 extrapolate.
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
  /// Signed angle from a to b in degrees, counter-clockwise positive.
  static float SignedAngle(Vec2 a, Vec2 b) {
    // Cross and dot products carry the same length factor, so the inputs needn't be normalized.
    // Right to Up gives atan2(1, 0), which is 90.
    return std::atan2(a.x * b.y - a.y * b.x, Dot(a, b)) * 57.29577951308232f;
  }
  /// The unit vector at an angle in degrees from +x, counter-clockwise.
  static Vec2 FromAngle(float degrees) {
    float r = degrees * 0.017453292519943295f;
    return {std::cos(r), std::sin(r)};
  }
  static constexpr Vec2 Zero() { return {0, 0}; }
  static constexpr Vec2 One() { return {1, 1}; }
  static constexpr Vec2 Right() { return {1, 0}; }
  static constexpr Vec2 Up() { return {0, 1}; }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

}  // namespace vt
