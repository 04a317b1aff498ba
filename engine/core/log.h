#pragma once
#include <fmt/core.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

/// The engine's log (spdlog underneath). Messages go to stderr and to any live LogCapture.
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
