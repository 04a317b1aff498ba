#pragma once
#include <fmt/core.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

/// The engine's log (spdlog underneath). Messages go to stderr, to the log file once one is
/// opened, and to any live LogCapture.
class Log {
 public:
  enum class Level { Debug, Info, Warn, Error };

  template <class... Args>
  static void Debug(fmt::format_string<Args...> f, Args&&... args) { Write(Level::Debug, fmt::format(f, std::forward<Args>(args)...)); }
  template <class... Args>
  static void Info(fmt::format_string<Args...> f, Args&&... args) { Write(Level::Info, fmt::format(f, std::forward<Args>(args)...)); }
  template <class... Args>
  static void Warn(fmt::format_string<Args...> f, Args&&... args) { Write(Level::Warn, fmt::format(f, std::forward<Args>(args)...)); }
  template <class... Args>
  static void Error(fmt::format_string<Args...> f, Args&&... args) { Write(Level::Error, fmt::format(f, std::forward<Args>(args)...)); }

  static void Write(Level level, std::string_view message);
  /// Console output on or off (captures always receive messages).
  static void SetEnabled(bool enabled);
  static bool Enabled();
  /// Messages below this level are dropped everywhere.
  static void SetMinimumLevel(Level level);
  /// "debug", "info", "warn"/"warning" or "error" (any case); empty for anything else.
  static std::optional<Level> ParseLevel(std::string_view name);
  /// Sets the minimum level from VANTORRA_LOG_LEVEL when it names one; a value that names
  /// none is reported and ignored.
  static void SetLevelFromEnvironment();
  /// Also writes every message to `path`, rotated: at `maxBytes` it becomes path.1 (the older
  /// ones shift up) and at most `keptFiles` old files are kept. False (and said on stderr)
  /// when the file cannot be opened.
  static bool OpenFile(const std::filesystem::path& path, std::size_t maxBytes = 1 << 20, std::size_t keptFiles = 3);
  /// The file OpenFile opened, or empty.
  static std::filesystem::path FilePath();
  static void Flush();
};

/// Records every log line while it lives; tests use it to check what was logged.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return lines_; }
  /// How many lines contain the text.
  int Count(std::string_view text) const;
  bool Contains(std::string_view text) const { return Count(text) > 0; }
  void Clear() { lines_.clear(); }

 private:
  friend class Log;
  std::vector<std::string> lines_;
};

}  // namespace vt
