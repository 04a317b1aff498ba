// The low-end device rule: five 30-frame windows averaging below 27 fps.
#include "match_test_support.h"

namespace vt {
namespace {

// Feeds `windows` windows of 30 frames at `fps`. Frame times are floats: they aim a hair above
// the rate so that rounding 1/27 up cannot turn an even 27 into 26.99999.
void Feed(TankGame& game, float fps, int windows) {
  for (int i = 0; i < windows * 30; ++i) game.MeasureFrameRate(1.f / (fps + 1e-3f));
}

TEST(FrameRate, AnAverageOf26SetsLowEndAnd27ClearsIt) {
  test::BareMatch m;
  Feed(*m.game, 26, 5);
  EXPECT_FALSE(m.game->IsLowEndDevice()) << "the rule needs a sixth window before it judges";
  Feed(*m.game, 26, 1);
  EXPECT_TRUE(m.game->IsLowEndDevice());
  EXPECT_EQ(m.game->frameTimeHistory.size(), 5u);
  Feed(*m.game, 27, 5);
  EXPECT_FALSE(m.game->IsLowEndDevice());
}

TEST(FrameRate, OnlyTheLastFiveWindowsCount) {
  test::BareMatch m;
  Feed(*m.game, 60, 6);
  EXPECT_FALSE(m.game->IsLowEndDevice());
  // Four slow windows beside one fast one: (4 × 20 + 60) / 5 = 28, still fine.
  Feed(*m.game, 20, 4);
  EXPECT_FALSE(m.game->IsLowEndDevice());
  Feed(*m.game, 20, 1);
  EXPECT_TRUE(m.game->IsLowEndDevice());
}

}  // namespace
}  // namespace vt
