// The display-name rules the backend applies to uploaded challenges.
#include "server/validation.h"

namespace vt::server {
namespace {

TEST(DisplayNames, LettersOfAnyScriptDigitsAndThreeMarksOnly) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {
      {"Tank_Ace-7.", true},   {"Jürgen", true},     {"Łukasz", true},          {"坦克手", true},
      {"Ярослав", true},       {"ªº", true},         {"", false},               {"two words", false},
      {"x');--", false},       {"<b>", false},       {"tank😀", false},         {"a\tb", false},
      {"\xff\xfe", false},     {"\xc3\x28", false},  {"\xed\xa0\x80", false},   {"×÷", false},
      {"ok\xe2\x80\x8b", false},  // zero-width space
      // Blank fillers and format or bidi controls: invisible, or reorder what follows.
      {"\xe3\x85\xa4", false},        // U+3164 Hangul filler
      {"\xe1\x85\x9f", false},        // U+115F Hangul choseong filler
      {"\xef\xbe\xa0", false},        // U+FFA0 half-width Hangul filler
      {"ab\xd8\x9c", false},           // U+061C Arabic letter mark
      {"ab\xe1\xa0\x8e", false},      // U+180E Mongolian vowel separator
      {"\xd8\x80" "12", false},        // U+0600 Arabic number sign
      {"a\xe2\x80\xae" "b", false},   // U+202E right-to-left override
      {"\xd9\x8b\xd9\x8b", false},   // combining marks with nothing to sit on
      {"\xd8\xa8\xd9\x8e", true},    // a letter with its mark: بَ
      {"\xed\x95\x9c\xea\xb8\x80", true},  // 한글
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidDisplayName(c.name, 1, 32), c.ok) << c.name;
  EXPECT_TRUE(IsValidDisplayName("ÄÄÄÄ", 1, 4));   // counted in characters, not bytes
  EXPECT_FALSE(IsValidDisplayName("ÄÄÄÄÄ", 1, 4));
}

TEST(DisplayNames, SaveTextMustBeStandardBase64) {
  for (const char* ok : {"", "AAAA", "QUI=", "QQ==", "ab+/"}) EXPECT_TRUE(IsBase64(ok)) << ok;
  for (const char* bad : {"A", "AAA=A", "QQ=A", "ab-_", "QQ===", "AA AA"}) EXPECT_FALSE(IsBase64(bad)) << bad;
}

}  // namespace
}  // namespace vt::server
