#pragma once
#include <filesystem>
#include <string>

namespace vt {

/// The arena's settings outside the AI (assets/config/arena.json), checked when loaded.
struct ArenaConfig {
  /// Seconds of real time the loading pass waits for opponents before it gives up.
  float opponentWaitSeconds = 15;
  /// Where the social network's public profile pictures are asked for ("<host>/<id>/picture?type=square").
  std::string profilePictureHost;
  /// A picture larger than this is refused before it is decoded.
  int profilePictureMaxBytes = 262144;
  /// Seconds a picture download may take before the placeholder stays.
  float profilePictureTimeoutSeconds = 5;
  /// The card's picture when a challenge names none or its download fails (under assets/art).
  std::string profilePlaceholder = "arena/profile_placeholder";

  /// Reads and checks the file; throws std::runtime_error naming the field at fault.
  static ArenaConfig Load(const std::filesystem::path& file);
  /// The file under the assets folder, read once per process.
  static const ArenaConfig& Get();
};

}  // namespace vt
