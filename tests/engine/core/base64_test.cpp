/*
 * Checks Base64 in both directions with short known texts, malformed input and texts of several
 * megabytes.
 */
#include "engine/core/base64.h"

#include <gtest/gtest.h>

#include <random>

namespace vt {
namespace {

TEST(Base64, KnownTextsAndEveryPaddingLength) {
  struct Case {
    std::string bytes, text;
  };
  // The text with a zero byte needs its explicit length, because a plain literal would end at that
  // byte.
  const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                        {std::string("\0\xff\x10", 3), "AP8Q"}, {"Jürgen", "SsO8cmdlbg=="}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64::Encode(c.bytes), c.text);
    EXPECT_EQ(Base64::Decode(c.text), c.bytes) << c.text;
  }
}

TEST(Base64, OnlyTheStandardFormDecodes) {
  // Covers incomplete groups, foreign characters, misplaced padding, white space and the URL
  // alphabet.
  for (const char* bad : {"A", "Zm9", "Zm9*", "Zg==Zg==", "Zg=A", "Z===", "====", "Zm 9v", "Zm9v\n", "ab-_"}) {
    EXPECT_FALSE(Base64::IsWellFormed(bad)) << bad;
    EXPECT_EQ(Base64::Decode(bad), std::nullopt) << bad;
  }
}

// Long texts go through OpenSSL in slices: the joins must not show.
TEST(Base64, LongTextsRoundTripAcrossSlices) {
  std::mt19937 rng(7);
  // The sizes leave remainders of 0, 1 and 2 when divided by 3, so each padding length occurs.
  for (size_t size : {size_t{3u << 20}, size_t{(3u << 20) + 1}, size_t{(6u << 20) + 2}}) {
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng());
    const std::string text = Base64::Encode(bytes);
    EXPECT_EQ(text.size(), (size + 2) / 3 * 4);
    EXPECT_EQ(Base64::Decode(text), bytes) << size;
  }
}

}  // namespace
}  // namespace vt
