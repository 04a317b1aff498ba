#pragma once
#include <string>

#include "game/save/save_codec.h"

namespace vt {

/// The persistence settings of assets/config/save.json: the scrambling keys (each joined from
/// its two 63-character halves) and the network time server.
struct SaveSettings {
  ScramblingKeys keys;
  std::string timeServerHost;
  int timeServerPort = 123;
  int timeServerTimeoutMs = 5000;

  /// Loaded once from the assets folder; an unreadable file leaves the keys empty (saving
  /// then refuses, loading still reads unscrambled files) and is logged.
  static const SaveSettings& Get();
  /// Reads the file again (tests that point the assets folder elsewhere).
  static void Reload();
};

}  // namespace vt
