#include "server/validation.h"

#include "engine/core/base64.h"

#include <utf8.h>

#include <algorithm>

namespace vt::server {
namespace {

// Letters and decimal digits outside ASCII. Without a full Unicode table we refuse the blocks
// that hold punctuation, symbols, spaces, controls, marks and private use, and accept the rest.
bool IsNonAsciiLetterOrDigit(char32_t cp) {
  if (cp < 0xC0) return cp == 0xAA || cp == 0xB5 || cp == 0xBA;
  if (cp == 0xD7 || cp == 0xF7) return false;  // × ÷
  struct Range {
    char32_t lo, hi;
  };
  static constexpr Range kRefused[] = {
      {0x02B0, 0x036F},   // modifier letters, combining marks
      {0x0600, 0x0605},   // Arabic number signs (format characters)
      {0x061C, 0x061C},   // Arabic letter mark (bidi)
      {0x06DD, 0x06DD},   // Arabic end of ayah
      {0x070F, 0x070F},   // Syriac abbreviation mark
      {0x08E2, 0x08E2},   // Arabic disputed end of ayah
      {0x115F, 0x1160},   // Hangul choseong and jungseong fillers (blank)
      {0x17B4, 0x17B5},   // Khmer inherent vowels (invisible)
      {0x180B, 0x180F},   // Mongolian variation selectors and vowel separator
      {0x3164, 0x3164},   // Hangul filler (blank)
      {0xFFA0, 0xFFA0},   // half-width Hangul filler (blank)
      {0x110BD, 0x110BD}, // Kaithi number sign
      {0x110CD, 0x110CD},
      {0x13430, 0x1343F}, // Egyptian hieroglyph format controls
      {0x1BCA0, 0x1BCA3}, // shorthand format controls
      {0x1D173, 0x1D17A}, // musical symbol format controls
      {0x2000, 0x2BFF},   // punctuation, symbols, arrows, box drawing, dingbats
      {0x2E00, 0x2E7F},   // supplemental punctuation
      {0x3000, 0x303F},   // CJK symbols and punctuation
      {0xD800, 0xF8FF},   // surrogates, private use
      {0xFE00, 0xFE6F},   // variation selectors, small and vertical forms
      {0xFEFF, 0xFEFF},   // byte order mark
      {0xFF00, 0xFF0F},   // full-width punctuation
      {0xFF1A, 0xFF20},
      {0xFF3B, 0xFF40},
      {0xFF5B, 0xFF65},
      {0xFFF0, 0xFFFF},   // specials
      {0x1F000, 0x1FAFF}, // emoji and pictographs
      {0xE0000, 0x10FFFF},
  };
  for (const auto& r : kRefused)
    if (cp >= r.lo && cp <= r.hi) return false;
  return true;
}

// Marks that only decorate the letter before them: a name of nothing else shows nothing.
bool IsCombiningMark(char32_t cp) {
  struct Range {
    char32_t lo, hi;
  };
  static constexpr Range kMarks[] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F},
      {0x0670, 0x0670}, {0x06D6, 0x06ED}, {0x0900, 0x0903}, {0x093A, 0x094F}, {0x0E31, 0x0E3A},
      {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F},
  };
  for (const auto& r : kMarks)
    if (cp >= r.lo && cp <= r.hi) return true;
  return false;
}

bool IsAsciiIdChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

}  // namespace

bool IsValidDisplayName(std::string_view s, int minLength, int maxLength) {
  // Malformed, overlong and surrogate encodings are refused whole.
  if (!utf8::is_valid(s.begin(), s.end())) return false;
  int count = 0;
  bool visible = false;
  for (auto it = s.begin(); it != s.end();) {
    const char32_t cp = utf8::unchecked::next(it);
    bool ok = cp < 0x80 ? IsAsciiIdChar(static_cast<char>(cp)) : IsNonAsciiLetterOrDigit(cp);
    if (!ok || ++count > maxLength) return false;
    visible = visible || !IsCombiningMark(cp);
  }
  return count >= minLength && visible;
}

bool IsPlainId(std::string_view text, size_t maxLength) {
  return !text.empty() && text.size() <= maxLength && std::all_of(text.begin(), text.end(), IsAsciiIdChar);
}

bool IsPrintableToken(std::string_view text, size_t maxLength) {
  return !text.empty() && text.size() <= maxLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

bool IsBase64(std::string_view t) { return Base64::IsWellFormed(t); }

bool IsKnownCountryCode(std::string_view code) {
  if (code.empty()) return true;
  const auto& names = EnumInfo<CountryCode>::names;
  return std::find(names.begin(), names.end(), code) != names.end();
}

bool ValidateChallenge(const Challenge& c, const ServerSettings& s, std::string& why) {
  auto fail = [&](const char* member) {
    why = member;
    return false;
  };
  auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  if (!IsValidDisplayName(c.name, s.nameLengthMin, s.nameLengthMax)) return fail("name");
  if (!c.facebookId.empty() &&
      (c.facebookId.size() > 32 || !std::all_of(c.facebookId.begin(), c.facebookId.end(), [](char d) { return d >= '0' && d <= '9'; })))
    return fail("facebookId");
  if (std::find(s.tankIds.begin(), s.tankIds.end(), c.tankId) == s.tankIds.end()) return fail("tankId");
  if (!in(c.skin, 0, s.skinMax)) return fail("skin");
  if (!in(c.gunLevel, 0, s.levelMax)) return fail("gunLevel");
  if (!in(c.engineLevel, 0, s.levelMax)) return fail("engineLevel");
  if (!in(c.armorLevel, 0, s.levelMax)) return fail("armorLevel");
  if (!in(c.tankLevel, -1, s.levelMax)) return fail("tankLevel");
  if (!c.boosterId.empty() && !IsPlainId(c.boosterId, static_cast<size_t>(s.boosterIdLengthMax)))
    return fail("boosterId");
  if (!in(c.boosterCount, 0, s.cardCountMax)) return fail("boosterCount");
  if (!in(c.boosterLevel, 0, s.levelMax)) return fail("boosterLevel");
  if (!in(c.rating, 0, kMaxChallengeRating)) return fail("rating");
  if (!in(c.actualRating, 0, s.actualRatingMax)) return fail("actualRating");
  if (!IsKnownCountryCode(c.countryCode)) return fail("countryCode");
  return true;
}

}  // namespace vt::server
