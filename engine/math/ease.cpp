/*
 * Turns a progress value into an eased one and converts curve types to and from their text names.
 * EaseCurve::Evaluate passes its stored type and parameters to Ease::Evaluate, which settles both
 * ends and then runs one formula per type, with the longer bounce and elastic shapes in helpers.
 * FromName supplies the default parameters for the Back and Elastic types. The only shared data is
 * a constant name table, so calls may come in any order.
 */
#include "engine/math/ease.h"

#include <array>
#include <cmath>

namespace vt {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = kPi * 2;

// Four parabolas of equal steepness, each shifted to its own lowest point and lifted so that
// neighbours meet at 1. Since n = d * d, the first reaches n / (d * d) = 1 at t = 1 / d; the
// second dips to 0.75 at 1.5 / d and is back at 0.25 + 0.75 = 1 at 2 / d.
float BounceOut(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Penner's elastic: an amplitude below 1 is raised to 1 (the curve must reach 1 at the end).
float ElasticPhase(float amplitude, float period, float& a) {
  // Writes the amplitude in use to a and returns the phase shift that makes the sine term exactly
  // cancel at the curve's resting end. Amplitude 2 with period 0.3 gives asin(0.5) / 2π * 0.3 =
  // 0.025.
  a = amplitude;
  if (a < 1) {
    // Below 1, asin(1 / a) would be NaN; a quarter period is what the formula gives for a = 1.
    a = 1;
    return period / 4;
  }
  return period / kTwoPi * std::asin(1 / a);
}

float ElasticIn(float t, float amplitude, float period) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  float a;
  float s = ElasticPhase(amplitude, period, a);
  // Moves t to -1…0, so the swing grows from 2^-10 to full size at the end.
  t -= 1;
  return -(a * std::pow(2.f, 10 * t) * std::sin((t - s) * kTwoPi / period));
}

float ElasticOut(float t, float amplitude, float period) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  float a;
  float s = ElasticPhase(amplitude, period, a);
  return a * std::pow(2.f, -10 * t) * std::sin((t - s) * kTwoPi / period) + 1;
}

float ElasticInOut(float t, float amplitude, float period) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  float a;
  float s = ElasticPhase(amplitude, period, a);
  // Now -1…1, with the halves joining at 0, where the sine term is -1 and both branches give 0.5.
  t = t * 2 - 1;
  if (t < 0) return -0.5f * (a * std::pow(2.f, 10 * t) * std::sin((t - s) * kTwoPi / period));
  return a * std::pow(2.f, -10 * t) * std::sin((t - s) * kTwoPi / period) * 0.5f + 1;
}

// Indexed by the enum value, so the order must match EaseType exactly; a new type needs its name
// at the same position.
constexpr std::array<std::string_view, static_cast<size_t>(EaseType::Count)> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InElastic", "OutElastic", "InOutElastic",
    "InBack", "OutBack", "InOutBack",
    "InBounce", "OutBounce", "InOutBounce",
};

}  // namespace

float Ease::Evaluate(EaseType type, float t, float a, float b) {
  // The ends are exact, which the formulas alone don't ensure: InExpo would give 2^-10, about
  // 0.001, at 0. Inside the range the Circ roots also stay non-negative.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (type) {
    case EaseType::Linear: return t;
    case EaseType::InSine: return 1 - std::cos(t * kHalfPi);
    case EaseType::OutSine: return std::sin(t * kHalfPi);
    case EaseType::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
    case EaseType::InQuad: return t * t;
    case EaseType::OutQuad: return -t * (t - 2);
    case EaseType::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case EaseType::InCubic: return t * t * t;
    case EaseType::OutCubic: { float u = t - 1; return u * u * u + 1; }
    case EaseType::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      // Runs from -1 to 0 over the second half, so it starts at 0.5 * -1 + 1 = 0.5, where the
      // first half ended.
      float u = 2 * t - 2;
      return 0.5f * u * u * u + 1;
    }
    case EaseType::InQuart: return t * t * t * t;
    case EaseType::OutQuart: { float u = t - 1; return 1 - u * u * u * u; }
    case EaseType::InOutQuart: {
      if (t < 0.5f) return 8 * t * t * t * t;
      float u = t - 1;
      return 1 - 8 * u * u * u * u;
    }
    case EaseType::InQuint: return t * t * t * t * t;
    case EaseType::OutQuint: { float u = t - 1; return u * u * u * u * u + 1; }
    case EaseType::InOutQuint: {
      if (t < 0.5f) return 16 * t * t * t * t * t;
      float u = 2 * t - 2;
      return 0.5f * u * u * u * u * u + 1;
    }
    case EaseType::InExpo: return std::pow(2.f, 10 * (t - 1));
    case EaseType::OutExpo: return 1 - std::pow(2.f, -10 * t);
    case EaseType::InOutExpo:
      if (t < 0.5f) return 0.5f * std::pow(2.f, 20 * t - 10);
      return 1 - 0.5f * std::pow(2.f, -20 * t + 10);
    case EaseType::InCirc: return 1 - std::sqrt(1 - t * t);
    case EaseType::OutCirc: { float u = t - 1; return std::sqrt(1 - u * u); }
    case EaseType::InOutCirc: {
      if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
      float u = 2 * t - 2;
      return 0.5f * (std::sqrt(1 - u * u) + 1);
    }
    // The period is a divisor, so zero or less is replaced by the default. A zero amplitude needs
    // no such step, because ElasticPhase raises it to 1.
    case EaseType::InElastic: return ElasticIn(t, a, b > 0 ? b : kElasticPeriod);
    case EaseType::OutElastic: return ElasticOut(t, a, b > 0 ? b : kElasticPeriod);
    case EaseType::InOutElastic: return ElasticInOut(t, a, b > 0 ? b : kElasticPeriod);
    // Dips below 0 while t < a / (a + 1). With a = 0, the default argument, it is plain t * t * t
    // without overshoot.
    case EaseType::InBack: return t * t * ((a + 1) * t - a);
    case EaseType::OutBack: { float u = t - 1; return u * u * ((a + 1) * u + a) + 1; }
    case EaseType::InOutBack: {
      // Whatever s is, both halves give 0.5 at the middle, because the s terms cancel at u = 1 and
      // u = -1.
      float s = a * 1.525f;
      float u = t * 2;
      if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
      u -= 2;
      return 0.5f * (u * u * ((s + 1) * u + s) + 2);
    }
    // The bounce-out curve turned round in both time and value.
    case EaseType::InBounce: return 1 - BounceOut(1 - t);
    case EaseType::OutBounce: return BounceOut(t);
    case EaseType::InOutBounce:
      if (t < 0.5f) return 0.5f * (1 - BounceOut(1 - 2 * t));
      return 0.5f * BounceOut(2 * t - 1) + 0.5f;
    case EaseType::Count: break;
  }
  // Count and values outside the enum end up here and behave as Linear.
  return t;
}

float EaseCurve::Evaluate(float t) const { return Ease::Evaluate(type, t, a, b); }

std::string_view Ease::Name(EaseType type) {
  auto i = static_cast<size_t>(type);
  // Falls back to the same curve that Evaluate uses for an unknown type.
  return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

// Matches the whole name with case; an unknown or empty name gives nullopt.
std::optional<EaseCurve> Ease::FromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] != name) continue;
    auto type = static_cast<EaseType>(i);
    switch (type) {
      case EaseType::InBack: case EaseType::OutBack: case EaseType::InOutBack:
        // The parameters must be set here, since EaseCurve(type) alone leaves a at 0 and Back
        // would lose its overshoot.
        return EaseCurve(type, kBackOvershoot, 0);
      case EaseType::InElastic: case EaseType::OutElastic: case EaseType::InOutElastic:
        return EaseCurve(type, kElasticAmplitude, kElasticPeriod);
      default: return EaseCurve(type);
    }
  }
  return std::nullopt;
}

}  // namespace vt
