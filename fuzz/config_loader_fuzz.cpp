// Any text as the game's variables.json: loading either gives a configuration or throws the
// loader's own ConfigError, never crashes or throws anything else.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/paths.h"
#include "game/data/variables.h"

namespace fs = std::filesystem;

namespace {
// A config folder in memory-backed /dev/shm (else /tmp) whose other files are the shipped ones.
fs::path ConfigDir() {
  static const fs::path dir = [] {
    vt::Log::SetEnabled(false);
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("vt-fuzz-config-" + std::to_string(getpid())) / "config";
    fs::create_directories(d);
    const fs::path shipped = vt::Paths::Assets() / "config";
    for (const char* name : {"flags.json", "gameservices.json"})
      fs::copy_file(shipped / name, d / name, fs::copy_options::overwrite_existing);
    return d;
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path dir = ConfigDir();
  {
    std::ofstream out(dir / "variables.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    vt::Variables v = vt::Variables::Load(dir);
    (void)v;
  } catch (const vt::ConfigError&) {
  }
  return 0;
}
