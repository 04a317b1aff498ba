#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "game/save/save_store.h"

namespace vt {

/// The two scrambling keys of the save files (126 printable ASCII characters each).
struct ScramblingKeys {
  std::string preSalt;
  std::string postSalt;
  bool Valid() const;
};

/// The save file format: compact JSON, scrambled over UTF-16 code units with the two keys,
/// encoded as UTF-8, written as Base64. The reader also takes the older and cloud forms.
namespace SaveCodec {
/// The store as one compact JSON object, entries in store order.
std::string ToJson(const SaveStore& store);
/// Walks the JSON's tokens: integers and strings are stored under the last member name,
/// everything else is skipped. None when the text is not a JSON object.
std::optional<SaveStore> ParseJson(std::string_view json);

/// XOR of every UTF-16 code unit with both keys (its own inverse); UTF-8 in, UTF-8 out.
std::string Scramble(std::string_view utf8, const ScramblingKeys& keys);
std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);
/// Whether the text (trimmed) has the shape of standard Base64 with padding.
bool LooksLikeBase64(std::string_view text);

/// The bytes of a save file holding the store.
std::string EncodeFile(const SaveStore& store, const ScramblingKeys& keys);
/// Reads a save file's bytes: the current form, Base64 JSON, scrambled text without
/// Base64, or plain JSON. None when nothing readable is in it.
std::optional<SaveStore> DecodeFile(std::string_view bytes, const ScramblingKeys& keys);

/// The cloud copy's text: the compact JSON, UTF-8, as Base64, not scrambled.
std::string EncodeCloudText(const SaveStore& store);
std::optional<SaveStore> DecodeCloudText(std::string_view text);
}  // namespace SaveCodec

}  // namespace vt
