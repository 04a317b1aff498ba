/*
 * Exercises small helpers for lists, Base64, vectors, percentages, text cleaning and coin tosses.
 * The tests that draw random numbers seed the shared generator first, so a run can be repeated.
 * Unusable input comes back as a value instead of an exception: an empty list from Shift, nullopt
 * from FromBase64 and infinity from the closest-point search.
 */
#include "game/core/extensions.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "engine/core/log.h"

namespace vt {
namespace {

TEST(Extensions, ShuffleLeavesShortListsAloneAndKeepsTheElements) {
  Random::Seed(3);
  // Repeated because a single shuffle of two items could keep their order by luck.
  for (int i = 0; i < 50; ++i) {
    std::vector<int> two{1, 2};
    Extensions::Shuffle(two);
    ASSERT_EQ(two, (std::vector<int>{1, 2}));
  }
  std::vector<int> many{1, 2, 3, 4, 5, 6, 7, 8};
  bool moved = false;
  for (int i = 0; i < 20; ++i) {
    auto copy = many;
    Extensions::Shuffle(copy);
    // One shuffle may happen to restore the original order, so it is enough that one of the twenty
    // differs.
    moved |= copy != many;
    // Multisets ignore order but count duplicates, so a lost or doubled element shows up.
    EXPECT_EQ(std::multiset<int>(copy.begin(), copy.end()), std::multiset<int>(many.begin(), many.end()));
  }
  EXPECT_TRUE(moved);
}

TEST(Extensions, RandomAndRemoveRandomStayInside) {
  Random::Seed(11);
  std::vector<int> items{4, 5, 6};
  std::set<int> drawn;
  for (int i = 0; i < 200; ++i) drawn.insert(Extensions::Random(items));
  EXPECT_EQ(drawn, (std::set<int>{4, 5, 6}));

  // RemoveRandom takes the drawn element out of the pool, and this is what ends the loop below.
  std::set<int> pool{1, 2, 3};
  std::set<int> removed;
  while (!pool.empty()) removed.insert(Extensions::RemoveRandom(pool));
  EXPECT_EQ(removed, (std::set<int>{1, 2, 3}));
}

TEST(Extensions, ShiftMovesForwardAndRefusesTheOtherWay) {
  // Elements move towards the front and the freed places at the end become 0. The length stays the
  // same, so shifting two elements by 5 leaves two zeros.
  EXPECT_EQ(Extensions::Shift(std::vector<int>{1, 2, 3, 4}, 1), (std::vector<int>{2, 3, 4, 0}));
  EXPECT_EQ(Extensions::Shift(std::vector<int>{1, 2}, 5), (std::vector<int>{0, 0}));
  // The capture has to exist before the call whose message it collects. A shift of 0 counts as
  // refused: it logs and returns an empty list.
  LogCapture log;
  EXPECT_TRUE(Extensions::Shift(std::vector<int>{1, 2}, 0).empty());
  EXPECT_TRUE(log.Contains("Implement Array.UnShift() and use that instead."));
}

TEST(Extensions, Base64RoundTripsUtf8AndRefusesGarbage) {
  struct Case {
    std::string text, base64;
  };
  for (const Case& c : std::vector<Case>{{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                                         {"Panzer über Höhen", "UGFuemVyIMO8YmVyIEjDtmhlbg=="}}) {
    EXPECT_EQ(Extensions::ToBase64(c.text), c.base64);
    EXPECT_EQ(Extensions::FromBase64(c.base64), c.text);
  }
  // Three kinds of bad text: a length that is not a multiple of four, a character outside the
  // alphabet, and padding before the end.
  EXPECT_EQ(Extensions::FromBase64("Zm9"), std::nullopt);
  EXPECT_EQ(Extensions::FromBase64("Zm9*"), std::nullopt);
  EXPECT_EQ(Extensions::FromBase64("Zg==Zg=="), std::nullopt);
}

TEST(Extensions, VectorHelpers) {
  // The angle is in degrees and turns counter-clockwise, so (1, 0) becomes (0, 1) apart from
  // rounding.
  Vec2 r = Extensions::Rotate({1, 0}, 90);
  EXPECT_NEAR(r.x, 0, 1e-6);
  EXPECT_NEAR(r.y, 1, 1e-6);
  // nullopt leaves that component as it was.
  EXPECT_EQ(Extensions::Replace(Vec2{1, 2}, std::nullopt, 5.f), (Vec2{1, 5}));
  // The two flags choose the axes. x is raised from -5 to 0, while y keeps its 9 although the
  // upper bound is 1.
  EXPECT_EQ(Extensions::Clamp({-5, 9}, true, false, {0, 0}, {1, 1}), (Vec2{0, 9}));
  constexpr float inf = std::numeric_limits<float>::infinity();
  // One infinite component is enough, but its sign has to match.
  EXPECT_TRUE(Extensions::IsPositiveInfinity({1, inf}));
  EXPECT_FALSE(Extensions::IsPositiveInfinity({1, -inf}));
  EXPECT_TRUE(Extensions::IsNegativeInfinity({-inf, 0}));
  EXPECT_TRUE(Extensions::Contains(std::vector<int>{1, 2}, 2));
}

TEST(Utilities, ClosestPointTakesTheFirstOnATieAndInfinityForNone) {
  std::vector<Vec2> points{{3, 0}, {-1, 0}, {1, 0}};
  // (-1, 0) and (1, 0) are both 1 away; the earlier one in the list wins.
  EXPECT_EQ(Utilities::GetClosestToVectorFromList(points, {0, 0}), (Vec2{-1, 0}));
  EXPECT_TRUE(Extensions::IsPositiveInfinity(Utilities::GetClosestToVectorFromList({}, {0, 0})));
}

TEST(Utilities, PercentageRoundsHalvesToEven) {
  EXPECT_DOUBLE_EQ(Utilities::GetPercentage(1, 8, 0), 12);   // 12.5
  EXPECT_DOUBLE_EQ(Utilities::GetPercentage(27, 200, 0), 14);  // 13.5
  EXPECT_DOUBLE_EQ(Utilities::GetPercentage(1, 3, 2), 33.33);
  // A total of zero yields 0 instead of a division by zero.
  EXPECT_DOUBLE_EQ(Utilities::GetPercentage(1, 0, 2), 0);
}

TEST(Utilities, SanitizeKeepsLettersDigitsAndTheAllowedMarks) {
  EXPECT_EQ(Utilities::SanitizeInput("Tank_Ace-1.0!"), "Tank_Ace-1.0");
  EXPECT_EQ(Utilities::SanitizeInput("Jürgen <script>"), "Jürgenscript");
  EXPECT_EQ(Utilities::SanitizeInput("a b", "", Utilities::LowercaseLetter), "ab");
  EXPECT_EQ(Utilities::SanitizeInput("戦車 1"), "戦車1");
  EXPECT_EQ(Utilities::SanitizeInput(std::string("ok\xff\xfe", 4)), "ok");
  // Overlong, surrogate and cut-off encodings are dropped, not decoded into letters.
  EXPECT_EQ(Utilities::SanitizeInput("a\xc1\x81" "b"), "ab");          // overlong 'A'
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape before it.
  EXPECT_EQ(Utilities::SanitizeInput("a\xed\xa0\x80" "b"), "ab");      // a lone surrogate
  EXPECT_EQ(Utilities::SanitizeInput("\xc3\xa4\xc3"), "\xc3\xa4");  // ä, then half of another
}

TEST(Utilities, RandomBoolIsAFairCoin) {
  Random::Seed(5);
  int heads = 0;
  for (int i = 0; i < 2000; ++i) heads += Utilities::GetRandomBool();
  // 1000 heads are expected with a standard deviation of about 22, so a margin of 150 on either
  // side does not fail a fair coin by chance.
  EXPECT_GT(heads, 850);
  EXPECT_LT(heads, 1150);
}

}  // namespace
}  // namespace vt
