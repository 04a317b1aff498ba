#pragma once
#include <filesystem>
#include <random>
#include <string>

#include "engine/platform/paths.h"

namespace vt::test {

/// A fresh folder under the system temp dir, made the persistent data folder while it lives.
struct TempDataDir {
  std::filesystem::path path;
  TempDataDir() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("vt-platform-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path);
    Paths::SetPersistent(path);
  }
  ~TempDataDir() {
    Paths::SetPersistent({});
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace vt::test
