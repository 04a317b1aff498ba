#pragma once
#include <string>
#include <string_view>

#include "game/wire/backend_records.h"
#include "server/server_settings.h"

namespace vt::server {

/// A display name the game's name rules allow: letters of any script, decimal digits and
/// '.', '_', '-', between the configured lengths in characters (not bytes).
bool IsValidDisplayName(std::string_view utf8, int minLength, int maxLength);
/// Text of letters, digits and '.', '_', '-' only (ASCII), 1 to maxLength long.
bool IsPlainId(std::string_view text, size_t maxLength);
/// Printable ASCII without blanks, 1 to maxLength long (player ids, credentials).
bool IsPrintableToken(std::string_view text, size_t maxLength);
/// Standard Base64 (the cloud save text).
bool IsBase64(std::string_view text);
/// An empty text or a two-letter code the game knows.
bool IsKnownCountryCode(std::string_view code);

/// Checks a challenge record against the settings; on refusal `why` says which member.
bool ValidateChallenge(const Challenge& c, const ServerSettings& s, std::string& why);

}  // namespace vt::server
