#include "game/core/extensions.h"

#include "engine/core/base64.h"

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

// Decodes one UTF-8 code point; returns the byte length, 0 for an invalid sequence.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc >> 6) != 0x2) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  return len;
}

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
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {
      ++i;
      continue;
    }
    std::string_view bytes = text.substr(i, len);
    i += len;
    if ((CategoryOf(cp) & categories) != 0 || allowed.find(bytes) != std::string_view::npos) out += bytes;
  }
  return out;
}

}  // namespace vt::Utilities
