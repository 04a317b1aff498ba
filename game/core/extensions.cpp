#include "game/core/extensions.h"

#include "engine/core/base64.h"

#include <utf8.h>

#include <clocale>
#include <cmath>
#include <cwctype>
#include <locale.h>

namespace vt::Extensions {

std::string ToBase64(std::string_view text) { return Base64::Encode(text); }

std::optional<std::string> FromBase64(std::string_view base64) { return Base64::Decode(base64); }

}  // namespace vt::Extensions

namespace vt::Utilities {

double GetPercentage(double numerator, double denominator, int decimals) {
  if (denominator == 0) return 0;
  double scale = std::pow(10.0, decimals);
  double scaled = numerator / denominator * 100.0 * scale;
  // Snap away binary noise first, so 12.5 stays a half and rounds to even like decimals do.
  double snapped = std::round(scaled * 1e6) / 1e6;
  return std::nearbyint(snapped) / scale;
}

namespace {

// The general category of a code point, as far as the C library's Unicode tables tell it.
unsigned CategoryOf(char32_t cp) {
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (cp < 0x80) {
    if (cp >= 'A' && cp <= 'Z') return UppercaseLetter;
    if (cp >= 'a' && cp <= 'z') return LowercaseLetter;
    if (cp >= '0' && cp <= '9') return DecimalDigitNumber;
    if (cp == ' ') return SpaceSeparator;
    return 0;
  }
  if (!utf8) return 0;
  auto wc = static_cast<wint_t>(cp);
  bool upper = iswupper_l(wc, utf8), lower = iswlower_l(wc, utf8);
  if (upper && lower) return TitlecaseLetter;
  if (upper) return UppercaseLetter;
  if (lower) return LowercaseLetter;
  if (iswalpha_l(wc, utf8)) return OtherLetter;
  if (iswdigit_l(wc, utf8)) return DecimalDigitNumber;
  if (iswblank_l(wc, utf8)) return SpaceSeparator;
  return 0;
}

}  // namespace

std::string SanitizeInput(std::string_view text, std::string_view allowed, unsigned categories) {
  std::string out;
  out.reserve(text.size());
  // Valid stretches are read a code point at a time; each byte that starts no valid sequence
  // (malformed, overlong, a surrogate) is dropped on its own.
  for (auto it = text.begin(); it != text.end();) {
    const auto bad = utf8::find_invalid(it, text.end());
    while (it != bad) {
      const auto start = it;
      const char32_t cp = utf8::unchecked::next(it);
      const std::string_view bytes(&*start, static_cast<size_t>(it - start));
      if ((CategoryOf(cp) & categories) != 0 || allowed.find(bytes) != std::string_view::npos) out += bytes;
    }
    if (it != text.end()) ++it;
  }
  return out;
}

}  // namespace vt::Utilities
