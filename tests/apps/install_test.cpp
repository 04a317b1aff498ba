// An install into a fresh prefix runs on its own: programs, assets, desktop entry and service
// unit in their places, valid by their own tools, and the installed game reading only them.
#include <gtest/gtest.h>

#include "tests/apps/program_run.h"

namespace {

using vt::test::RunProgram;

TEST(Install, APrefixRunsOnItsOwnWithAValidDesktopEntryAndServiceUnit) {
  const char* build = std::getenv("VT_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const auto prefix = std::filesystem::temp_directory_path() / ("vt-install-" + std::to_string(getpid()));
  std::filesystem::remove_all(prefix);
  // The prefix holds copies of the programs: it goes however the test ends.
  struct RemoveAfter {
    std::filesystem::path dir;
    ~RemoveAfter() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } removeAfter{prefix};
  const auto installed = RunProgram(VT_TEST_CMAKE, {"--install", build, "--prefix", prefix.string()}, {}, 240);
  ASSERT_EQ(installed.exitCode, 0) << installed.err;

  for (const char* file : {"bin/vantorra", "bin/vantorra-sim", "bin/vantorra-server", "share/vantorra/assets/config/variables.json",
                           "share/vantorra/assets/i18n/en.json", "share/applications/vantorra.desktop",
                           "share/icons/hicolor/scalable/apps/vantorra.svg", "etc/vantorra/backend.json",
                           "lib/systemd/system/vantorra-server.service"})
    EXPECT_TRUE(std::filesystem::exists(prefix / file)) << file;

  if (std::filesystem::exists("/usr/bin/desktop-file-validate")) {
    const auto run = RunProgram("/usr/bin/desktop-file-validate", {(prefix / "share/applications/vantorra.desktop").string()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "") << "no warnings either";
  } else {
    std::printf("desktop-file-validate is not installed: the desktop entry is not validated\n");
  }
  const auto unit = prefix / "lib/systemd/system/vantorra-server.service";
  if (std::filesystem::exists("/usr/bin/systemd-analyze")) {
    const auto run = RunProgram("/usr/bin/systemd-analyze", {"verify", unit.string()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  } else {
    std::printf("systemd-analyze is not installed: the service unit is not verified\n");
  }

  // The installed simulator plays and draws from the installed assets.
  const auto data = prefix / "data";
  const auto shot = prefix / "shot.png";
  const std::map<std::string, std::string> env = {{"VANTORRA_ASSETS_DIR", ""}, {"SDL_VIDEODRIVER", "offscreen"}};
  const auto played = RunProgram(prefix / "bin/vantorra-sim",
                                 {"--seconds", "1", "--data-dir", data.string(), "--screenshot", shot.string()}, env, 120);
  EXPECT_EQ(played.exitCode, 0) << played.err;
  EXPECT_TRUE(std::filesystem::exists(shot));

  // Without them it names the installed folder: the source tree it was built from is never read.
  std::filesystem::remove_all(prefix / "share/vantorra/assets");
  const auto lost = RunProgram(prefix / "bin/vantorra-sim", {"--seconds", "1", "--data-dir", data.string()}, env, 60);
  EXPECT_EQ(lost.exitCode, 1);
  EXPECT_NE(lost.err.find((prefix / "share/vantorra/assets").string()), std::string::npos) << lost.err;
}

}  // namespace
