#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vt {

/// Country flags for "flags/<code>" sprites: the system's flag set (Debian's famfamfam-flag-png,
/// found at run time like the fonts, never copied in) redrawn as one square per pixel, so a flag
/// stays crisp at any size; a code the set lacks, and "flags/unknown", get a lettered badge.
class FlagArt {
 public:
  /// The folder of the system's 16×11 flag pictures, if one is installed.
  static std::optional<std::filesystem::path> SystemFolder();
  /// The SVG of a flag by its lower-case code ("de"); the badge when no picture exists.
  static std::string Svg(std::string_view code);
  /// The lettered badge drawn for a code without a picture ("?" for the unknown flag).
  static std::string Badge(std::string_view code);
  /// Has Sprite::Load draw "flags/<code>" names this way (once).
  static void Install();
};

}  // namespace vt
