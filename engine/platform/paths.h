#pragma once
#include <filesystem>
#include <string>

namespace vt {

/// Where files live. The persistent data folder is the SDL preference path, unless
/// VANTORRA_DATA_DIR (or SetPersistent, for --data-dir) points elsewhere; tests always
/// point it at a temporary folder.
class Paths {
 public:
  /// The persistent data folder, created if missing; ends without a separator.
  static std::filesystem::path Persistent();
  static void SetPersistent(std::filesystem::path dir);
  /// The assets folder: SetAssets, else VANTORRA_ASSETS_DIR, else for a program in a bin
  /// folder the installed share/vantorra/assets beside it, else the source tree's.
  static std::filesystem::path Assets();
  static void SetAssets(std::filesystem::path dir);
  /// The first file or folder the game cannot start without that is missing under Assets(),
  /// or empty when all are there.
  static std::filesystem::path MissingAsset();
};

}  // namespace vt
