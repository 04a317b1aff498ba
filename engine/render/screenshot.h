#pragma once
#include <filesystem>

namespace vt {

/// Saves what the game shows as a PNG, through the current RenderSystem (on a headless run
/// it draws the current world into an offscreen surface first). False, and logged, when
/// there is no render system or the file cannot be written.
class Screenshot {
 public:
  static bool Save(const std::filesystem::path& path);
};

}  // namespace vt
