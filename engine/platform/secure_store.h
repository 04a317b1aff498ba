#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vt {

/// The device's credential storage (the backend session token). One file, "secure.json" in
/// Paths::Persistent(), readable by the user only (mode 0600, created so, and re-asserted on
/// every write). Values are never logged: errors name the key, never the value.
/// Main thread only.
class SecureStore {
 public:
  static std::optional<std::string> Get(std::string_view key);
  /// False (and logged) when the file cannot be written.
  static bool Set(std::string_view key, std::string_view value);
  static bool Delete(std::string_view key);
  static bool Has(std::string_view key) { return Get(key).has_value(); }
  /// Forgets what is held in memory; the next read loads the file again.
  static void Reload();
  static std::filesystem::path FilePath();
};

}  // namespace vt
