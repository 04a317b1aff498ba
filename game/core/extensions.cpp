#include "game/core/extensions.h"

#include <clocale>
#include <cmath>
#include <cwctype>
#include <locale.h>

namespace vt::Extensions {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DecodeChar(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string ToBase64(std::string_view text) {
  std::string out;
  out.reserve((text.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < text.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(text[i]) << 16) | (static_cast<unsigned char>(text[i + 1]) << 8) |
                 static_cast<unsigned char>(text[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = text.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(text[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(text[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> FromBase64(std::string_view base64) {
  if (base64.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(base64.size() / 4 * 3);
  for (size_t i = 0; i < base64.size(); i += 4) {
    int pad = 0;
    unsigned v = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = base64[i + k];
      int d;
      if (c == '=' && i + 4 == base64.size() && k >= 2) {
        ++pad;
        d = 0;
      } else {
        if (pad > 0) return std::nullopt;  // data after padding
        d = DecodeChar(c);
        if (d < 0) return std::nullopt;
      }
      v = (v << 6) | static_cast<unsigned>(d);
    }
    out += static_cast<char>((v >> 16) & 255);
    if (pad < 2) out += static_cast<char>((v >> 8) & 255);
    if (pad < 1) out += static_cast<char>(v & 255);
  }
  return out;
}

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
