// The log a player can send: a bounded, rotating file, its level from the environment, and
// the stack of a crash written into it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/crash_handler.h"
#include "engine/core/log.h"

namespace vt {

// Outside the anonymous namespace: an exported symbol, so the trace can name it.
[[gnu::noinline]] void CrashInANamedPlace() { __builtin_trap(); }

namespace {

// Returns an empty folder of its own for each name and process, removing whatever an earlier run
// left there.
std::filesystem::path FreshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("vt-log-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A file that cannot be opened reads as an empty string, so the searches in its result fail
// instead of throwing.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LogFile, KeepsLinesAndRotatesWithinItsBound) {
  const auto dir = FreshDir("rotate");
  const auto path = dir / "game.log";
  ASSERT_TRUE(Log::OpenFile(path, 4096, 2));
  Log::Info("first line of the session");
  EXPECT_NE(ReadAll(path).find("first line of the session"), std::string::npos) << "lines reach the file at once";
  // The 400 lines come to more than 18,000 bytes. That is over four times the 4096 byte bound, so
  // more files are started than may be kept.
  for (int i = 0; i < 400; ++i) Log::Info("filler line {} to fill the log past its bound", i);
  Log::Info("last line of the session");
  EXPECT_NE(ReadAll(path).find("last line of the session"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "game.1.log"));
  EXPECT_TRUE(std::filesystem::exists(dir / "game.2.log"));
  EXPECT_FALSE(std::filesystem::exists(dir / "game.3.log")) << "only the kept files stay";
  std::uintmax_t total = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) total += e.file_size();
  // The current file and two kept ones may hold 4096 bytes each, with 512 bytes of slack in total.
  EXPECT_LE(total, 3u * 4096u + 512u);
  std::filesystem::remove_all(dir);
}

TEST(LogFile, ReportsAFileItCannotOpen) {
  EXPECT_FALSE(Log::OpenFile("/dev/null/game.log")) << "a file cannot be a folder";
}

TEST(LogLevel, ComesFromTheEnvironmentAndIgnoresNonsense) {
  struct Case {
    const char* value;
    bool debugShown, infoShown;
  };
  for (const Case& c : {Case{"debug", true, true}, Case{"WARN", false, false}, Case{"error", false, false},
                        Case{"chatty", false, true}}) {
    // Starting from Info each time keeps the level of the previous case out, and shows that an
    // unknown word leaves the level as it was.
    Log::SetMinimumLevel(Log::Level::Info);
    setenv("VANTORRA_LOG_LEVEL", c.value, 1);
    Log::SetLevelFromEnvironment();
    LogCapture capture;
    Log::Debug("a debug line");
    Log::Info("an info line");
    EXPECT_EQ(capture.Contains("a debug line"), c.debugShown) << c.value;
    EXPECT_EQ(capture.Contains("an info line"), c.infoShown) << c.value;
  }
  // The environment and the level belong to the whole process, so both are put back for the tests
  // that follow.
  unsetenv("VANTORRA_LOG_LEVEL");
  Log::SetMinimumLevel(Log::Level::Info);
}

TEST(CrashHandler, WritesTheStackToStderrAndTheLogThenDiesOfTheSignal) {
  const auto dir = FreshDir("crash");
  const auto log = dir / "game.log";
  const auto err = dir / "stderr.txt";
  // The crash happens in a child process, so the test itself survives to read the exit status and
  // the files.
  const pid_t pid = fork();
  if (pid == 0) {
    freopen(err.c_str(), "w", stderr);
    CrashHandler::Install(log);
    CrashInANamedPlace();
    // Reached only if the trap did not end the process. A normal exit then fails the signal check
    // in the parent.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the process ends as the crash would have ended it";
  // SIGILL is signal 4 on Linux, the number looked for in both texts below.
  EXPECT_EQ(WTERMSIG(status), SIGILL);
  for (const auto& file : {log, err}) {
    const std::string text = ReadAll(file);
    EXPECT_NE(text.find("fatal signal 4"), std::string::npos) << file << ":\n" << text;
    EXPECT_NE(text.find("CrashInANamedPlace"), std::string::npos) << file << ":\n" << text;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vt
