#pragma once
#include <string>
#include <string_view>

namespace vt::server {

/// `bytes` bytes from the operating system's CSPRNG (OpenSSL), as lowercase hex.
std::string RandomHex(int bytes);
/// SHA-256 of the bytes, as lowercase hex.
std::string Sha256Hex(std::string_view data);
/// Equality in time independent of where the texts differ (secrets, credential hashes).
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace vt::server
