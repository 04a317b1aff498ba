#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace vt {

/// The device-local settings store: ints and texts by key (sound on, language, sign-in
/// choices). One JSON file, "settings.json" in Paths::Persistent(), rewritten on every change
/// (written to a temporary file, then renamed, so a crash never leaves half a file).
/// Main thread only. If the persistent folder changes (tests, --data-dir) the store follows.
class DeviceSettings {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  /// Forgets what is held in memory; the next read loads the file again (as after a restart).
  static void Reload();
  static std::filesystem::path FilePath();
};

}  // namespace vt
