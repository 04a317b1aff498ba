// The ground height function, its cache and the cache shift.
#include <cmath>

#include "match_test_support.h"

namespace vt {
namespace {

Hill SineHill(float frequency, float amplitude, float pow = 1, float offset = 0) {
  Hill h;
  h.mode = Hill::Mode::Sin;
  h.frequency = frequency;
  h.amplitude = amplitude;
  h.pow = pow;
  h.offset = offset;
  return h;
}

TEST(Terrain, SineLayerGivesTheWorkedHeights) {
  test::BareMatch m({SineHill(1, 2)}, 10);
  // The phase is s = frequency × (x + W / 2) with W = 10, and the height is amplitude × sin(π s).
  // At x = 1.5, s is 6.5 and the sine 1, giving 2; at x = 2.5, s is 7.5 and the sine −1, giving
  // −2; at x = 1, s is 6 and the height 0.
  struct Case {
    float x, expected;
  } cases[] = {{1, 0}, {1.5f, 2}, {1.25f, 2 * std::sin(3.14159265f * 6.25f)}, {2.5f, -2}};
  for (auto c : cases) EXPECT_NEAR(m.game->GetGroundHeight(c.x, false), c.expected, 1e-4f) << "x = " << c.x;
}

TEST(Terrain, EveryLayerIsFlatLeftOfHalfOverFrequency) {
  Hill perlin;
  perlin.mode = Hill::Mode::PerlinNoise;
  perlin.frequency = 0.25f;
  perlin.amplitude = 3;
  perlin.pow = 1;
  for (const Hill& hill : {SineHill(0.5f, 2), SineHill(2, 1.5f), perlin}) {
    test::BareMatch m({hill}, 10);
    // The edges are at x = 1, 0.25 and 2 for frequencies 0.5, 2 and 0.25. Left of its edge a layer
    // holds the edge's height.
    const float edge = 0.5f / hill.frequency;
    const float flat = m.game->GetGroundHeight(edge, false);
    for (float x : {edge - 0.01f, 0.f, -5.f, -40.f}) EXPECT_FLOAT_EQ(m.game->GetGroundHeight(x, false), flat) << x;
    // ...and it equals the value at s = frequency * W / 2 + 0.5.
    Hill h = hill;
    const float s = h.frequency * 5 + 0.5f;
    const float raw = h.mode == Hill::Mode::Sin ? std::sin(3.14159265f * s) : Variables::GetPerlinNoise(s, 0);
    EXPECT_NEAR(flat, raw * h.amplitude, 1e-4f);
    // Going 0.6 / frequency past the edge adds 0.6 to s whatever the frequency, enough to leave
    // the flat value in these three layers.
    EXPECT_NE(m.game->GetGroundHeight(edge + 0.6f / hill.frequency, false), flat);
  }
}

TEST(Terrain, DisabledSubtractiveAndUnknownLayers) {
  Hill off = SineHill(1, 5);
  off.disabled = true;
  Hill minus = SineHill(1, 2);
  minus.subtractive = true;
  Hill unknown = SineHill(1, 9);
  unknown.mode = static_cast<Hill::Mode>(7);
  // At x = 1.5 each sine would be at its peak, so the disabled layer would add 5 and the unknown
  // mode 9. A result of −2 shows that only the subtractive layer counted.
  test::BareMatch m({off, minus, unknown}, 10);
  EXPECT_NEAR(m.game->GetGroundHeight(1.5f, false), -2, 1e-4f);
}

TEST(Terrain, ApproximateBeforeTheTankExistsComputesExactly) {
  test::BareMatch m({SineHill(1, 2)}, 10);
  // Plant a wrong value in the cache cell of x = 1.5.
  const int i = static_cast<int>(std::floor(15.f)) - m.game->groundHeightCacheOffset;
  // Cells are a tenth of a unit wide, so x = 1.5 is cell 15 less the offset. The offset starts at
  // −100, which makes it index 115.
  m.game->groundHeightCache[i] = 99.f;
  EXPECT_NEAR(m.game->GetGroundHeight(1.5f, true), 2, 1e-4f);
  // The exact answer overwrote the cell.
  ASSERT_TRUE(m.game->groundHeightCache[i].has_value());
  EXPECT_NEAR(*m.game->groundHeightCache[i], 2, 1e-4f);
}

}  // namespace
}  // namespace vt
