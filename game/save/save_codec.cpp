/*
 * Converts the save store to text and back, for the local file and for the cloud. For a file, the
 * store becomes JSON, its UTF-16 units are XORed with two repeating keys, and the UTF-8 result is
 * Base64-encoded. Reading reverses these steps but also accepts text without Base64 and plain
 * JSON. The cloud form is Base64 over JSON, with no keys. Parsing flattens the document into one
 * store, and a failure comes back as an empty optional. Nothing is kept between calls, so a
 * scrambled file needs the same keys for reading as for writing.
 */
#include "game/save/save_codec.h"

#include "engine/core/base64.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vt {

// The XOR of two printable ASCII characters is below 0x80, so scrambling changes only the low
// seven bits of a unit. A surrogate therefore stays in its own half, and pairs survive the trip
// through UTF-8. DecodeFile tries the scrambled form only when this holds.
bool ScramblingKeys::Valid() const {
  auto printable = [](const std::string& k) {
    return k.size() == 126 && std::all_of(k.begin(), k.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
  };
  return printable(preSalt) && printable(postSalt);
}

namespace SaveCodec {
namespace {

// Writes one code point as UTF-8 at `out`; returns the end.
char* PutUtf8(char* out, uint32_t cp) {
  // The ranges pick one to four bytes. U+20AC falls in the third and becomes E2 82 AC.
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// UTF-8 to UTF-16; malformed sequences become U+FFFD, as a lenient text decoder does.
std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out(s.size(), u'\0');  // never more units than bytes
  char16_t* o = out.data();
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      *o++ = static_cast<char16_t>(b0);
      ++i;
      continue;
    }
    // Zero marks a byte that cannot start a sequence: a continuation byte, C0 or C1, which could
    // only begin overlong forms, and anything above F4, which would pass U+10FFFF.
    int len = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 && b0 < 0xF0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    uint32_t cp = len == 4 ? (b0 & 0x07u) : len == 3 ? (b0 & 0x0Fu) : (b0 & 0x1Fu);
    int got = 1;
    bool ok = len > 0;
    for (; ok && got < len; ++got) {
      if (i + got >= n) { ok = false; break; }
      const auto b = static_cast<unsigned char>(s[i + got]);
      if ((b & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Well-formed bytes can still spell a forbidden value: an overlong form, a surrogate or a
    // number above U+10FFFF.
    if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
      ok = false;
    if (!ok) {
      *o++ = u'\uFFFD';
      // Skips the lead byte and the continuation bytes accepted so far, so the byte that broke the
      // sequence is read afresh: E2 82 41 gives one U+FFFD and then 'A'.
      i += static_cast<size_t>(std::max(1, got));
      continue;
    }
    // Values beyond 16 bits are split into a surrogate pair: U+1F600 becomes D83D DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
    i += static_cast<size_t>(len);
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out(s.size() * 3, '\0');  // at most three bytes per unit
  char* o = out.data();
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
      // The pair's second half is consumed here, or the next pass would see it as a lone
      // surrogate.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    o = PutUtf8(o, c);
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

// XOR undoes itself, so one routine serves both directions: 0x41 with key characters 0x20 and 0x31
// gives 0x50, and a second pass gives 0x41 again. Each key wraps at its own length, and an empty
// key leaves the text unchanged.
void XorInPlace(std::u16string& units, const ScramblingKeys& keys) {
  const size_t pre = keys.preSalt.size(), post = keys.postSalt.size();
  if (pre == 0 || post == 0) return;
  size_t a = 0, b = 0;
  for (char16_t& u : units) {
    u = static_cast<char16_t>(u ^ static_cast<unsigned char>(keys.preSalt[a]) ^ static_cast<unsigned char>(keys.postSalt[b]));
    if (++a == pre) a = 0;
    if (++b == post) b = 0;
  }
}

void AppendJsonString(std::string& out, std::string_view s) {
  static const char* kHex = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    // Made unsigned so that UTF-8 bytes from 0x80 up are copied as they are; as negative chars
    // they would pass the control-character test below.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// Out-of-range numbers saturate instead of wrapping: 3000000000 is stored as 2147483647.
int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The token walk: a member name sets the current key, integers and strings are stored under
// it, every other token is passed over.
class StoreReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  SaveStore store;
  bool rootIsObject = false;
  int depth = 0;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t v) override { return Put(ClampToInt32(v)); }
  bool number_unsigned(number_unsigned_t v) override {
    // Capped before the cast, because a larger value could turn negative and end up at the lower
    // limit.
    return Put(ClampToInt32(v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v)));
  }
  // Numbers with a fraction or exponent are dropped, so 1.0 is not stored as 1.
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t& v) override { return Put(std::move(v)); }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    if (depth++ == 0) rootIsObject = true;
    return true;
  }
  bool key(string_t& k) override {
    key_ = k;
    hasKey_ = true;
    return true;
  }
  bool end_object() override {
    --depth;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth;
    return true;
  }
  bool end_array() override {
    --depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool Put(SaveValue v) {
    // A bare value as the whole document returns false and stops the parse. Inside a root array it
    // is passed over, and ParseJson then rejects the document because its root is not an object.
    if (!hasKey_) return depth > 0;  // a value before any member name: nothing to store it under
    // The key stays set after use, and nesting leaves no trace: {"a":{"b":1}} stores 1 under "b",
    // while each element of an array is stored under the array's name.
    store.Set(key_, std::move(v));
    return true;
  }
  std::string key_;
  bool hasKey_ = false;
};

std::string_view Trim(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string ToJson(const SaveStore& store) {
  std::string out;
  out.reserve(store.Size() * 24 + 2);
  out += '{';
  bool first = true;
  for (const auto& [key, value] : store.Entries()) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, key);
    out += ':';
    if (const auto* i = std::get_if<int32_t>(&value))
      out += std::to_string(*i);
    else
      AppendJsonString(out, std::get<std::string>(value));
  }
  out += '}';
  return out;
}

// An empty object gives an empty store, which is different from no value. Exceptions thrown during
// the parse also end as no value.
std::optional<SaveStore> ParseJson(std::string_view json) {
  StoreReader reader;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(json.begin(), json.end(), &reader);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok || !reader.rootIsObject) return std::nullopt;
  return std::move(reader.store);
}

// Works on UTF-16 units, not bytes, so a two-byte letter such as é uses one key step. The same
// call unscrambles.
std::string Scramble(std::string_view utf8, const ScramblingKeys& keys) {
  std::u16string units = Utf8ToUtf16(utf8);
  XorInPlace(units, keys);
  return Utf16ToUtf8(units);
}

std::string Base64Encode(std::string_view bytes) { return Base64::Encode(bytes); }

// The shape only (up to three '='), so a damaged Base64 file is still told from raw text.
bool LooksLikeBase64(std::string_view text) {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  text = Trim(text);
  // Empty text passes this test as well. Plain JSON fails the alphabet test below, as its braces
  // are not Base64 characters.
  if (text.size() % 4 != 0) return false;
  size_t pad = 0;
  while (pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  return pad <= 3 && text.substr(0, text.size() - pad).find_first_not_of(kAlphabet) == std::string_view::npos;
}

std::optional<std::string> Base64Decode(std::string_view text) { return Base64::Decode(Trim(text)); }

std::string EncodeFile(const SaveStore& store, const ScramblingKeys& keys) {
  return Base64Encode(Scramble(ToJson(store), keys));
}

std::optional<SaveStore> DecodeFile(std::string_view bytes, const ScramblingKeys& keys) {
  // UTF-8 text, Base64-decoded when it has that shape.
  std::string text;
  if (LooksLikeBase64(bytes)) {
    auto decoded = Base64Decode(bytes);
    // Going to UTF-16 and back replaces malformed bytes with U+FFFD, since the JSON parser rejects
    // invalid UTF-8. Text that only looked like Base64 is used as it stands.
    text = decoded ? Utf16ToUtf8(Utf8ToUtf16(*decoded)) : Utf16ToUtf8(Utf8ToUtf16(bytes));
  } else {
    text = Utf16ToUtf8(Utf8ToUtf16(bytes));
  }
  // The scrambled form first, then the text as plain JSON.
  if (keys.Valid()) {
    // A plain JSON file normally turns to noise here and fails to parse; text itself is unchanged,
    // so the last attempt still reads it.
    if (auto store = ParseJson(Scramble(text, keys))) return store;
  }
  return ParseJson(text);
}

std::string EncodeCloudText(const SaveStore& store) { return Base64Encode(ToJson(store)); }

// Stricter than DecodeFile: text that is not Base64 is refused, with no attempt to read it as raw
// JSON.
std::optional<SaveStore> DecodeCloudText(std::string_view text) {
  auto decoded = Base64Decode(text);
  if (!decoded) return std::nullopt;
  return ParseJson(Utf16ToUtf8(Utf8ToUtf16(*decoded)));
}

}  // namespace SaveCodec
}  // namespace vt
