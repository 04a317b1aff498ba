#include <gtest/gtest.h>

#include "engine/math/ease.h"

namespace vt {
namespace {

// Values at t = 0.5 worked out by hand from Penner's curves (defaults: overshoot 1.70158,
// elastic amplitude 1 and period 0.3).
TEST(Ease, EveryCurveByNameStartsAtZeroEndsAtOneAndPassesItsMiddle) {
  struct Case {
    const char* name;
    float middle;
  };
  const Case cases[] = {
      {"Linear", 0.5f},
      {"InSine", 0.2928932f},     {"OutSine", 0.7071068f},    {"InOutSine", 0.5f},
      {"InQuad", 0.25f},          {"OutQuad", 0.75f},         {"InOutQuad", 0.5f},
      {"InCubic", 0.125f},        {"OutCubic", 0.875f},       {"InOutCubic", 0.5f},
      {"InQuart", 0.0625f},       {"OutQuart", 0.9375f},      {"InOutQuart", 0.5f},
      {"InQuint", 0.03125f},      {"OutQuint", 0.96875f},     {"InOutQuint", 0.5f},
      {"InExpo", 0.03125f},       {"OutExpo", 0.96875f},      {"InOutExpo", 0.5f},
      {"InCirc", 0.1339746f},     {"OutCirc", 0.8660254f},    {"InOutCirc", 0.5f},
      {"InElastic", -0.015625f},  {"OutElastic", 1.015625f},  {"InOutElastic", 0.5f},
      {"InBack", -0.0876975f},    {"OutBack", 1.0876975f},    {"InOutBack", 0.5f},
      {"InBounce", 0.234375f},    {"OutBounce", 0.765625f},   {"InOutBounce", 0.5f},
  };
  ASSERT_EQ(std::size(cases), static_cast<size_t>(EaseType::Count));
  for (const auto& c : cases) {
    auto curve = Ease::FromName(c.name);
    ASSERT_TRUE(curve.has_value()) << c.name;
    EXPECT_EQ(Ease::Name(curve->type), c.name);
    EXPECT_NEAR(curve->Evaluate(0), 0, 1e-6f) << c.name;
    EXPECT_NEAR(curve->Evaluate(1), 1, 1e-6f) << c.name;
    EXPECT_NEAR(curve->Evaluate(0.5f), c.middle, 2e-5f) << c.name;
    // Outside 0…1 the progress clamps.
    EXPECT_EQ(curve->Evaluate(-1), 0) << c.name;
    EXPECT_EQ(curve->Evaluate(2), 1) << c.name;
  }
  EXPECT_FALSE(Ease::FromName("outback").has_value());
  EXPECT_FALSE(Ease::FromName("").has_value());
}

TEST(Ease, ParametersShapeBackAndElasticCurves) {
  EaseCurve byName = *Ease::FromName("OutBack");
  EXPECT_EQ(byName, EaseCurve(Ease::OutBack));
  // More overshoot rises higher above 1 near the end.
  EXPECT_GT(Ease::OutBack(3.f).Evaluate(0.7f), Ease::OutBack.Evaluate(0.7f));
  EXPECT_GT(Ease::OutBack.Evaluate(0.7f), 1.f);
  // The defaults of OutElastic are amplitude 1, period 0.3 (the mine's arming curve).
  EXPECT_EQ(EaseCurve(Ease::OutElastic), Ease::OutElastic(1, 0.3f));
  // A bigger amplitude swings further past 1 on the first overshoot.
  EXPECT_GT(Ease::OutElastic(2.f, 0.3f).Evaluate(0.1f), Ease::OutElastic(1.f, 0.3f).Evaluate(0.1f));
  // "ease-out-expo(0, 3, t)"
  EXPECT_NEAR(Ease::OutExpo.Interpolate(0, 3, 0.5f), 3 * 0.96875f, 1e-5f);
}

}  // namespace
}  // namespace vt
