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
