#include "engine/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <mutex>

namespace vt {
namespace {

struct LogState {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> console = spdlog::stderr_color_mt("vantorra");
  bool enabled = true;
  Log::Level minimum = Log::Level::Info;
  std::vector<LogCapture*> captures;
};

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
  out.reserve(message.size() + 16);
  for (unsigned char c : message) {
    if (IsControl(c)) {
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
  if (level < s.minimum) return;
  for (LogCapture* c : s.captures) c->lines_.emplace_back(message);
  if (s.enabled) {
    s.console->set_level(spdlog::level::trace);
    s.console->log(ToSpd(level), "{}", message);
  }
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
  std::lock_guard lock(State().mutex);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

}  // namespace vt
