// The game says what is wrong when it cannot start, in one line, and exits 1.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/apps/program_run.h"

namespace {

using vt::test::BuiltProgram;
using vt::test::RunProgram;

// Gives an empty folder of this process's own: the pid keeps parallel runs apart, and leftovers of
// an earlier process with the same pid are removed first.
std::filesystem::path TempDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("vt-start-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(Startup, WithoutADisplayTheGameSaysSoAndExitsOne) {
  const auto exe = BuiltProgram("vantorra");
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << exe << " is not built";
  const auto data = TempDir("nodisplay");
  // The empty values unset these variables in the child, so a desktop session the test was started
  // from cannot give the game a display.
  const auto run = RunProgram(exe, {"--data-dir", data.string(), "--backend", "none"},
                              {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}, 30);
  EXPECT_FALSE(run.timedOut) << "it must not run on invisibly";
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("neither DISPLAY nor WAYLAND_DISPLAY is set"), std::string::npos) << run.err;
  // The same line is in the log file a player can send.
  std::ifstream log(data / "vantorra.log");
  // Reads the whole log; if the file was not written, the text is empty and the check below fails.
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("neither DISPLAY nor WAYLAND_DISPLAY is set"), std::string::npos) << text;
  std::filesystem::remove_all(data);
}

TEST(Startup, WithTheAssetsGoneEachProgramNamesThePathAndExitsOne) {
  const auto data = TempDir("noassets");
  // Never created, and the folder around it was emptied just now, so the path is sure to be
  // missing.
  const auto gone = data / "assets-that-are-not-there";
  for (const char* program : {"vantorra", "vantorra-sim"}) {
    const auto exe = BuiltProgram(program);
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << exe << " is not built";
    // The offscreen video driver takes away the need for a display, which leaves the assets as the
    // missing part.
    const auto run = RunProgram(exe, {"--data-dir", data.string()},
                                {{"VANTORRA_ASSETS_DIR", gone.string()}, {"SDL_VIDEODRIVER", "offscreen"}}, 30);
    EXPECT_FALSE(run.timedOut) << program << " waited instead of saying what is missing";
    EXPECT_EQ(run.exitCode, 1) << program << ": " << run.err;
    EXPECT_NE(run.err.find(gone.string()), std::string::npos) << program << ": " << run.err;
  }
  std::filesystem::remove_all(data);
}

}  // namespace
