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
  /// The assets folder: VANTORRA_ASSETS_DIR, else "assets" beside the executable's source tree.
  static std::filesystem::path Assets();
  static void SetAssets(std::filesystem::path dir);
};

}  // namespace vt
