/*
 * Keeps one JSON object in memory as a copy of the settings file and serves typed lookups and
 * changes by key. Lookups and changes first go through Loaded, which reads the file when the copy
 * is absent or belongs to another path. Setters and deletions alter the copy and then write the
 * whole object back at once.
 */
#include "engine/platform/device_settings.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/json_file.h"
#include "engine/platform/paths.h"

namespace vt {
namespace {

struct Store {
  std::filesystem::path path;  // the file the values came from
  bool loaded = false;
  nlohmann::json values = nlohmann::json::object();
};

Store& S() {
  static Store s;
  return s;
}

// Loads on first use and whenever the persistent folder moved.
Store& Loaded() {
  Store& s = S();
  std::filesystem::path path = DeviceSettings::FilePath();
  if (s.loaded && s.path == path) return s;
  s.path = path;
  // Set before reading, so a missing or malformed file counts as loaded and is not parsed again on
  // the next lookup.
  s.loaded = true;
  s.values = nlohmann::json::object();
  std::string text;
  if (!detail::ReadWholeFile(path, text)) return s;
  // With exceptions turned off, a parse failure gives a discarded value, which the object test
  // rejects along with valid JSON such as an array.
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_object()) {
    s.values = std::move(parsed);
  } else {
    Log::Warn("device settings in {} are unreadable; starting with defaults", path.string());
  }
  return s;
}

void Write(Store& s) {
  if (!detail::WriteFileAtomically(s.path, s.values.dump(2), 0644))
    Log::Error("could not write device settings to {}", s.path.string());
}

}  // namespace

std::filesystem::path DeviceSettings::FilePath() { return Paths::Persistent() / "settings.json"; }

int DeviceSettings::GetInt(std::string_view key, int defaultValue) {
  auto& v = Loaded().values;
  auto it = v.find(key);
  if (it == v.end()) return defaultValue;
  if (it->is_number_integer()) return it->get<int>();
  // A fraction is cut toward zero: a stored 2.9 reads as 2.
  if (it->is_number()) return static_cast<int>(it->get<double>());
  return defaultValue;
}

void DeviceSettings::SetInt(std::string_view key, int value) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  // An unchanged value skips the file rewrite.
  if (it != s.values.end() && it->is_number_integer() && it->get<int>() == value) return;
  s.values[std::string(key)] = value;
  Write(s);
}

std::string DeviceSettings::GetString(std::string_view key, std::string_view defaultValue) {
  auto& v = Loaded().values;
  auto it = v.find(key);
  if (it == v.end() || !it->is_string()) return std::string(defaultValue);
  return it->get<std::string>();
}

void DeviceSettings::SetString(std::string_view key, std::string_view value) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  if (it != s.values.end() && it->is_string() && it->get_ref<const std::string&>() == value) return;
  s.values[std::string(key)] = std::string(value);
  Write(s);
}

bool DeviceSettings::HasKey(std::string_view key) {
  auto& v = Loaded().values;
  return v.find(key) != v.end();
}

void DeviceSettings::DeleteKey(std::string_view key) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) return;
  s.values.erase(it);
  Write(s);
}

void DeviceSettings::DeleteAll() {
  // Loading first matters even though the values are dropped: it sets the path that Write uses.
  Store& s = Loaded();
  s.values = nlohmann::json::object();
  Write(s);
}

void DeviceSettings::Reload() { S().loaded = false; }

}  // namespace vt
