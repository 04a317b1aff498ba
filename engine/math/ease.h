#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vt {

/// Robert Penner's easing curves, by type.
enum class EaseType : uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  Count
};

/// One easing curve: maps progress 0…1 to eased progress (0 at 0 and 1 at 1; Back and
/// Elastic overshoot in between). `a` is the Back overshoot or the Elastic amplitude, `b`
/// the Elastic period.
struct EaseCurve {
  EaseType type = EaseType::Linear;
  float a = 0, b = 0;

  constexpr EaseCurve() = default;
  constexpr EaseCurve(EaseType t, float a_ = 0, float b_ = 0) : type(t), a(a_), b(b_) {}
  float Evaluate(float t) const;
  /// from + (to − from) × Evaluate(t): "ease-out-expo(0, 3, t)".
  float Interpolate(float from, float to, float t) const { return from + (to - from) * Evaluate(t); }
  constexpr bool operator==(const EaseCurve&) const = default;
};

namespace Ease {

inline constexpr float kBackOvershoot = 1.70158f;
inline constexpr float kElasticAmplitude = 1.f;
inline constexpr float kElasticPeriod = 0.3f;

/// `Ease::OutBack` is the curve with the default overshoot, `Ease::OutBack(2.5f)` another one.
struct BackEase {
  EaseType type;
  constexpr operator EaseCurve() const { return {type, kBackOvershoot, 0}; }
  constexpr EaseCurve operator()(float overshoot) const { return {type, overshoot, 0}; }
  float Evaluate(float t) const { return EaseCurve(*this).Evaluate(t); }
};
/// `Ease::OutElastic` (amplitude 1, period 0.3) or `Ease::OutElastic(amplitude, period)`.
struct ElasticEase {
  EaseType type;
  constexpr operator EaseCurve() const { return {type, kElasticAmplitude, kElasticPeriod}; }
  constexpr EaseCurve operator()(float amplitude, float period = kElasticPeriod) const {
    return {type, amplitude, period};
  }
  float Evaluate(float t) const { return EaseCurve(*this).Evaluate(t); }
};

inline constexpr EaseCurve Linear{EaseType::Linear};
inline constexpr EaseCurve InSine{EaseType::InSine}, OutSine{EaseType::OutSine}, InOutSine{EaseType::InOutSine};
inline constexpr EaseCurve InQuad{EaseType::InQuad}, OutQuad{EaseType::OutQuad}, InOutQuad{EaseType::InOutQuad};
inline constexpr EaseCurve InCubic{EaseType::InCubic}, OutCubic{EaseType::OutCubic}, InOutCubic{EaseType::InOutCubic};
inline constexpr EaseCurve InQuart{EaseType::InQuart}, OutQuart{EaseType::OutQuart}, InOutQuart{EaseType::InOutQuart};
inline constexpr EaseCurve InQuint{EaseType::InQuint}, OutQuint{EaseType::OutQuint}, InOutQuint{EaseType::InOutQuint};
inline constexpr EaseCurve InExpo{EaseType::InExpo}, OutExpo{EaseType::OutExpo}, InOutExpo{EaseType::InOutExpo};
inline constexpr EaseCurve InCirc{EaseType::InCirc}, OutCirc{EaseType::OutCirc}, InOutCirc{EaseType::InOutCirc};
inline constexpr ElasticEase InElastic{EaseType::InElastic}, OutElastic{EaseType::OutElastic}, InOutElastic{EaseType::InOutElastic};
inline constexpr BackEase InBack{EaseType::InBack}, OutBack{EaseType::OutBack}, InOutBack{EaseType::InOutBack};
inline constexpr EaseCurve InBounce{EaseType::InBounce}, OutBounce{EaseType::OutBounce}, InOutBounce{EaseType::InOutBounce};

/// The curve's name as authored in data ("OutBack"), and back; default parameters.
std::string_view Name(EaseType type);
std::optional<EaseCurve> FromName(std::string_view name);
/// The raw curve with explicit parameters (a, b as in EaseCurve).
float Evaluate(EaseType type, float t, float a = 0, float b = 0);

}  // namespace Ease
}  // namespace vt
