#pragma once
#include <optional>
#include <string>
#include <string_view>

/// Standard Base64 (RFC 4648 alphabet, '=' padding) over OpenSSL, the one codec the game, its
/// save files and the backend share.
namespace vt::Base64 {

std::string Encode(std::string_view bytes);
/// Standard form only: a multiple of four characters of the alphabet, at most two '=' at the
/// end and nowhere else, no whitespace.
bool IsWellFormed(std::string_view text);
/// The bytes of a well-formed text; nullopt for anything else.
std::optional<std::string> Decode(std::string_view text);

}  // namespace vt::Base64
