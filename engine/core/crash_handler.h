#pragma once
#include <filesystem>

namespace vt {

/// On a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) writes the stack to stderr and
/// appends it to the log file, then lets the signal end the process as it would have.
class CrashHandler {
 public:
  /// `logFile` may be empty: stderr only.
  static void Install(const std::filesystem::path& logFile);
};

}  // namespace vt
