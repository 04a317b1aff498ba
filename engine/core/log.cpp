/*
 * Sends each message that reaches the minimum level to the live captures and then, while output is
 * enabled, to stderr and the log file. One LogState holds the loggers, settings and capture list
 * behind a single mutex. That mutex is not recursive, so code holding it must not log or call a
 * Log function that locks. Control characters are escaped before locking, so captures and sinks
 * get the same text.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <mutex>

namespace vt {
namespace {

struct LogState {
  std::mutex mutex;
  // spdlog registers this name globally and throws on a duplicate, so the state must be built only
  // once.
  std::shared_ptr<spdlog::logger> console = spdlog::stderr_color_mt("vantorra");
  std::shared_ptr<spdlog::logger> file;
  std::filesystem::path filePath;
  bool enabled = true;
  Log::Level minimum = Log::Level::Info;
  // Not owned: a LogCapture adds itself when built and takes itself out when destroyed.
  std::vector<LogCapture*> captures;
};

// Built on first use, so logging from another file's static initialiser works.
LogState& State() {
  static LogState state;
  return state;
}

spdlog::level::level_enum ToSpd(Log::Level l) {
  switch (l) {
    case Log::Level::Debug: return spdlog::level::debug;
    case Log::Level::Info: return spdlog::level::info;
    case Log::Level::Warn: return spdlog::level::warn;
    case Log::Level::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

// Messages often carry outside text (a request path, a server's answer): a line break or a
// terminal escape in it would forge log lines or repaint the operator's terminal.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::string EscapeControls(std::string_view message) {
  std::string out;
  // Each escape adds three characters, so five fit in the spare 16 before the string has to grow.
  out.reserve(message.size() + 16);
  for (unsigned char c : message) {
    if (IsControl(c)) {
      // A line feed becomes the four characters \x0a; bytes from 0x80 up pass unchanged, which
      // keeps UTF-8 text intact.
      fmt::format_to(std::back_inserter(out), "\\x{:02x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

void Log::Write(Level level, std::string_view message) {
  std::string escaped;
  if (std::any_of(message.begin(), message.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); })) {
    escaped = EscapeControls(message);
    message = escaped;
  }
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Relies on the enum being declared from least to most severe.
  if (level < s.minimum) return;
  for (LogCapture* c : s.captures) c->lines_.emplace_back(message);
  if (s.enabled) {
    // A spdlog logger starts at info and would drop Debug lines even after the minimum is lowered.
    // The message is passed as an argument because braces in it would otherwise be parsed as a
    // format.
    s.console->set_level(spdlog::level::trace);
    s.console->log(ToSpd(level), "{}", message);
    if (s.file) s.file->log(ToSpd(level), "{}", message);
  }
}

std::optional<Log::Level> Log::ParseLevel(std::string_view name) {
  std::string n(name);
  // std::tolower is undefined for negative values, which a plain char can hold.
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n == "debug") return Level::Debug;
  if (n == "info") return Level::Info;
  if (n == "warn" || n == "warning") return Level::Warn;
  if (n == "error") return Level::Error;
  return std::nullopt;
}

void Log::SetLevelFromEnvironment() {
  const char* env = std::getenv("VANTORRA_LOG_LEVEL");
  if (!env || !*env) return;
  if (auto level = ParseLevel(env)) {
    SetMinimumLevel(*level);
  } else {
    Warn("VANTORRA_LOG_LEVEL={} is not debug, info, warn or error; keeping the default", env);
  }
}

bool Log::OpenFile(const std::filesystem::path& path, std::size_t maxBytes, std::size_t keptFiles) {
  std::shared_ptr<spdlog::logger> file;
  try {
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path.string(), maxBytes, keptFiles);
    // Built directly, not through spdlog's factory, so the name is not registered and a later
    // OpenFile can use it again.
    file = std::make_shared<spdlog::logger>("vantorra-file", std::move(sink));
    file->set_level(spdlog::level::trace);
    file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    // Lines reach the disk as they are written, so a crash or a kill loses none of them.
    file->flush_on(spdlog::level::trace);
  } catch (const spdlog::spdlog_ex& e) {
    std::fprintf(stderr, "cannot open the log file %s: %s\n", path.c_str(), e.what());
    return false;
  }
  // Swapped in only after the new file has opened; a failure leaves the previous one in use.
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.file = std::move(file);
  s.filePath = path;
  return true;
}

std::filesystem::path Log::FilePath() {
  std::lock_guard lock(State().mutex);
  return State().filePath;
}

void Log::Flush() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.console->flush();
  if (s.file) s.file->flush();
}

void Log::SetEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().enabled = enabled;
}

bool Log::Enabled() {
  std::lock_guard lock(State().mutex);
  return State().enabled;
}

void Log::SetMinimumLevel(Level level) {
  std::lock_guard lock(State().mutex);
  State().minimum = level;
}

LogCapture::LogCapture() {
  std::lock_guard lock(State().mutex);
  State().captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(State().mutex);
  auto& c = State().captures;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

int LogCapture::Count(std::string_view text) const {
  // Write appends to lines_ under this mutex, possibly from another thread, so counting holds it
  // too.
  std::lock_guard lock(State().mutex);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

}  // namespace vt
