/*
 * Samples curves, colour gradients and Perlin noise at their keys, between them and beyond their
 * ends. The tests build their own values and share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "engine/math/curve.h"
#include "engine/math/gradient.h"
#include "engine/math/perlin.h"

namespace vt {
namespace {

TEST(Curve, LinearKeysInterpolateAndClampOutside) {
  Curve c = Curve::Linear({{0, 1}, {1, 3}, {2, 0}});
  struct Case {
    float t, value;
  };
  for (Case k : std::vector<Case>{{-5, 1}, {0, 1}, {0.5f, 2}, {1, 3}, {1.5f, 1.5f}, {2, 0}, {9, 0}})
    EXPECT_NEAR(c.Evaluate(k.t), k.value, 1e-5) << k.t;
  // A curve without keys evaluates to 0 instead of failing.
  EXPECT_EQ(Curve().Evaluate(3), 0);
  EXPECT_EQ(Curve::Constant(0.4f).Evaluate(-1), 0.4f);
}

TEST(Curve, HermiteTangentsShapeTheSegment) {
  // Flat tangents: an ease in and out, symmetric about the middle.
  Curve c({{0, 0, 0, 0}, {1, 1, 0, 0}});
  // With flat tangents the cubic is 3t² - 2t³, which gives 0.5 at the middle but about 0.156 at
  // 0.25, below the straight line.
  EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-6);
  EXPECT_LT(c.Evaluate(0.25f), 0.25f);
  EXPECT_GT(c.Evaluate(0.75f), 0.75f);
  // Smooth tangents pass through every key.
  Curve s = Curve::Smooth({{0, 0}, {1, 2}, {3, 1}});
  EXPECT_NEAR(s.Evaluate(1), 2, 1e-6);
  EXPECT_NEAR(s.Evaluate(3), 1, 1e-6);
}

TEST(Gradient, BlendsAndHoldsTheEnds) {
  Gradient g = Gradient::TwoColors(Color::Black(), Color::White());
  EXPECT_NEAR(g.Evaluate(0.5f).r, 0.5f, 1e-6);
  EXPECT_EQ(g.Evaluate(-1), Color::Black());
  EXPECT_EQ(g.Evaluate(2), Color::White());
  Gradient fixed({{0, Color::Red()}, {0.5f, Color::Green()}, {1, Color::Black()}}, Gradient::Mode::Fixed);
  // Fixed mode does not blend: between red at 0 and green at 0.5 it takes the colour of the next
  // key.
  EXPECT_EQ(fixed.Evaluate(0.25f), Color::Green());
}

TEST(Perlin, StaysInZeroToOneIsSmoothAndRepeatable) {
  float lo = 1, hi = 0;
  // The samples run from x = 0 to about 185, across many noise cells.
  for (int i = 0; i < 5000; ++i) {
    float x = i * 0.037f;
    float n = PerlinNoise(x, 0);
    lo = std::min(lo, n);
    hi = std::max(hi, n);
    ASSERT_EQ(n, PerlinNoise(x, 0));
    ASSERT_LT(std::fabs(PerlinNoise(x + 0.001f, 0) - n), 0.01f);  // no jumps
  }
  EXPECT_GE(lo, 0.f);
  EXPECT_LE(hi, 1.f);
  EXPECT_LT(lo, 0.35f);  // it actually varies
  EXPECT_GT(hi, 0.65f);
  // Gradient noise is zero at whole coordinates, which becomes 0.5 once it is mapped to the range
  // 0 to 1.
  EXPECT_FLOAT_EQ(PerlinNoise(3, 0), 0.5f);
}

}  // namespace
}  // namespace vt
