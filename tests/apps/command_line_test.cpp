// Each program refuses a bad command line with exit 2 and CLI11's message naming what was wrong,
// tells its version, and fails loudly when it cannot write what it was asked to write.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/apps/program_run.h"

namespace {

using vt::test::BuiltProgram;
using vt::test::RunProgram;

// One refused command line. `named` is matched as a plain substring of stderr, so a row fixes
// which fault is reported but not the wording around it.
struct BadCommandLine {
  const char* program;
  std::vector<std::string> args;
  const char* named;  // what the message must mention
};

class CommandLine : public testing::TestWithParam<BadCommandLine> {};

// Each row runs as a test of its own, so a program that is not built skips only its own rows. The
// exit code is compared exactly: a program that accepted the arguments and ran on would be killed
// after 30 seconds and come back as 137, not 2.
TEST_P(CommandLine, RefusesWithExitTwoAndNamesTheFault) {
  const auto& c = GetParam();
  const auto exe = BuiltProgram(c.program);
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << exe << " is not built";
  const auto run = RunProgram(exe, c.args, {}, 30);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find(c.named), std::string::npos) << "stderr: " << run.err;
}

// The last member is not the given option in each row: `--tank tank99` must be answered with the
// value, and `--at 3` and `--tls-cert c.pem` with the option missing beside them, `--screenshot`
// and `--tls-key`.
INSTANTIATE_TEST_SUITE_P(
    BadValues, CommandLine,
    testing::Values(
        BadCommandLine{"vantorra-sim", {"--seconds", "-5"}, "--seconds"},
        BadCommandLine{"vantorra-sim", {"--seconds", "1e9"}, "--seconds"},
        BadCommandLine{"vantorra-sim", {"--level", "0"}, "--level"},
        BadCommandLine{"vantorra-sim", {"--level", "6"}, "--level"},
        BadCommandLine{"vantorra-sim", {"--matches", "0"}, "--matches"},
        BadCommandLine{"vantorra-sim", {"--mode", "deathmatch"}, "--mode"},
        BadCommandLine{"vantorra-sim", {"--tank", "tank99"}, "tank99"},
        BadCommandLine{"vantorra-sim", {"--at", "3"}, "--screenshot"},
        BadCommandLine{"vantorra-sim", {"--no-such-flag"}, "--no-such-flag"},
        BadCommandLine{"vantorra-server", {"--port", "99999"}, "--port"},
        BadCommandLine{"vantorra-server", {"--port", "-1"}, "--port"},
        BadCommandLine{"vantorra-server", {"--seed-bots", "-5"}, "--seed-bots"},
        BadCommandLine{"vantorra-server", {"--db", "mysql://db"}, "mysql://db"},
        BadCommandLine{"vantorra-server", {"--tls-cert", "c.pem"}, "--tls-key"},
        BadCommandLine{"vantorra", {"--backend", "notaurl"}, "notaurl"},
        BadCommandLine{"vantorra", {"--backend", "ftp://example.com"}, "ftp://example.com"},
        BadCommandLine{"vantorra", {"--lang", "xx"}, "xx"},
        BadCommandLine{"vantorra", {"--windowed", "--fullscreen"}, "--windowed"},
        BadCommandLine{"vantorra", {"stray"}, "stray"}));

TEST(CommandLine, EveryProgramTellsItsVersion) {
  for (const char* program : {"vantorra", "vantorra-sim", "vantorra-server"}) {
    const auto exe = BuiltProgram(program);
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << exe << " is not built";
    const auto run = RunProgram(exe, {"--version"}, {}, 30);
    EXPECT_EQ(run.exitCode, 0) << program << ": " << run.err;
    // The version must come on stdout; stderr is only printed above to explain a failure.
    EXPECT_NE(run.out.find(VT_TEST_VERSION), std::string::npos) << program << ": " << run.out;
  }
}

TEST(CommandLine, SimulatorFailsWhenItCannotWriteItsScreenshotOrReport) {
  const auto exe = BuiltProgram("vantorra-sim");
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << exe << " is not built";
  const auto data = std::filesystem::temp_directory_path() / ("vt-cli-" + std::to_string(getpid()));
  std::filesystem::create_directories(data);
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  // /dev/null is a device and not a folder, so no file can be created below it, whatever rights
  // the test runs with.
  for (const Case& c : {Case{{"--screenshot", "/dev/null/shot.png"}, "/dev/null/shot.png"},
                        Case{{"--report", "/dev/null/report.json"}, "/dev/null/report.json"}}) {
    std::vector<std::string> args{"--seconds", "0.5", "--data-dir", data.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunProgram(exe, args, {}, 120);
    // A run killed at the deadline is non-zero too (137), so it takes the path in stderr to show
    // that the write failed.
    EXPECT_NE(run.exitCode, 0) << c.said;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
  std::filesystem::remove_all(data);
}

TEST(CommandLine, ServerRefusesASettingsFileWithAnUnknownMember) {
  const auto exe = BuiltProgram("vantorra-server");
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << exe << " is not built";
  const auto file = std::filesystem::temp_directory_path() / ("vt-cli-settings-" + std::to_string(getpid()) + ".json");
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the
  // server finds the whole file.
  std::ofstream(file) << R"({"threads": 4, "sessionLifetimeSecnds": 60})";
  const auto run = RunProgram(exe, {"--config", file.string(), "--port", "0", "--db", "sqlite::memory:"}, {}, 30);
  // Exit 1, not the 2 of a bad command line: the fault lies in the file the arguments point to.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("sessionLifetimeSecnds"), std::string::npos) << run.err;
  std::filesystem::remove(file);
}

}  // namespace
