/*
 * Small stateless helpers for scalars and for angles in degrees. DeltaAngle and LerpAngle both
 * rest on WrapAngle to take the short way round.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace vt::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;

// Expects lo <= hi; otherwise the result is one of the two limits.
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends give 0 instead of a division by zero. Reversed ends work: (10, 0, 7.5) gives 0.25.
constexpr float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
inline float MoveTowards(float current, float target, float maxDelta) {
  // Returns the target itself within reach, so repeated steps arrive exactly and don't swing
  // around it.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
/// Wraps an angle in degrees to (-180, 180].
inline float WrapAngle(float a) {
  // The remainder lies within ±360, so one correction is enough: 270 becomes -90 and -180 becomes
  // 180.
  a = std::fmod(a, 360.f);
  if (a > 180.f) a -= 360.f;
  if (a <= -180.f) a += 360.f;
  return a;
}
/// Shortest difference between two angles in degrees.
inline float DeltaAngle(float current, float target) { return WrapAngle(target - current); }
// The result isn't wrapped: halfway from 350 to 20 is 365.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
// Zero counts as positive.
inline float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }
inline bool Approximately(float a, float b) {
  // The tolerance grows with the larger value, about 0.001 at 1000, but is at least 1e-6.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
/// Ping-pongs t between 0 and length.
inline float PingPong(float t, float length) {
  // One cycle is twice the length: with length 2, t = 3 gives 2 - |3 - 2| = 1.
  float m = std::fmod(std::fabs(t), length * 2.f);
  return length - std::fabs(m - length);
}
// floor keeps negative t in range: Repeat(-1, 3) is 2.
inline float Repeat(float t, float length) { return t - std::floor(t / length) * length; }
/// Rounds half to even, as banker's rounding.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace vt::Mathf
