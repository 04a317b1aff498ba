#include "engine/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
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

}  // namespace

void Log::Write(Level level, std::string_view message) {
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
