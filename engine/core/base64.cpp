#include "engine/core/base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace vt::Base64 {
namespace {
// OpenSSL counts in int: long texts go through in slices (a multiple of 3 bytes / 4 chars).
constexpr size_t kSliceBytes = 3u << 20;
constexpr size_t kSliceChars = kSliceBytes / 3 * 4;

bool InAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

size_t Padding(std::string_view text) {
  size_t pad = 0;
  while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  return pad;
}
}  // namespace

std::string Encode(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  for (size_t at = 0; at < bytes.size(); at += kSliceBytes) {
    const size_t n = std::min(kSliceBytes, bytes.size() - at);
    // EVP_EncodeBlock ends with a NUL: written into the next slice's room, or the string's own.
    o += EVP_EncodeBlock(o, reinterpret_cast<const unsigned char*>(bytes.data() + at), static_cast<int>(n));
  }
  return out;
}

bool IsWellFormed(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  const size_t pad = Padding(text);
  return std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(pad), InAlphabet);
}

std::optional<std::string> Decode(std::string_view text) {
  if (!IsWellFormed(text)) return std::nullopt;
  std::string out(text.size() / 4 * 3 + 1, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  size_t written = 0;
  for (size_t at = 0; at < text.size(); at += kSliceChars) {
    const size_t n = std::min(kSliceChars, text.size() - at);
    const int got = EVP_DecodeBlock(o + written, reinterpret_cast<const unsigned char*>(text.data() + at),
                                    static_cast<int>(n));
    if (got < 0) return std::nullopt;
    written += static_cast<size_t>(got);
  }
  out.resize(written - Padding(text));  // OpenSSL counts the padding's zero bytes too
  return out;
}

}  // namespace vt::Base64
