/*
 * Keeps string entries in one JSON object, cached in memory and backed by an owner-only file.
 * Every read or change goes through Loaded, which fills the cache when needed, and each change
 * then writes the whole object back.
 */
#include "engine/platform/secure_store.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/json_file.h"
#include "engine/platform/paths.h"

namespace vt {
namespace {

constexpr unsigned kOwnerOnly = 0600;

struct Store {
  std::filesystem::path path;
  bool loaded = false;
  nlohmann::json values = nlohmann::json::object();
};

Store& S() {
  static Store s;
  return s;
}

// The cache belongs to one path, so moving the persistent folder makes the next access load the
// file there.
Store& Loaded() {
  Store& s = S();
  std::filesystem::path path = SecureStore::FilePath();
  if (s.loaded && s.path == path) return s;
  s.path = path;
  // Set before reading, so a missing file counts as loaded and empty and is not tried again on
  // each access.
  s.loaded = true;
  s.values = nlohmann::json::object();
  std::string text;
  if (!detail::ReadWholeFile(path, text)) return s;
  // A file others can read was not written by us: tighten it rather than trust the mode.
  struct stat st {};
  // Mode 0644 masked with 077 leaves 044, so it is tightened; 0600 leaves 0.
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) {
    Log::Warn("secure store {} was readable by others; restricting it to its owner", path.string());
    ::chmod(path.c_str(), kOwnerOnly);
  }
  // With exceptions off, bad JSON yields a discarded value, which fails is_object just as a valid
  // array does.
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_object()) {
    s.values = std::move(parsed);
  } else {
    Log::Warn("secure store {} is unreadable; starting empty", path.string());
  }
  return s;
}

bool Write(Store& s, std::string_view key) {
  if (detail::WriteFileAtomically(s.path, s.values.dump(), kOwnerOnly)) return true;
  Log::Error("could not write secure store entry \"{}\" to {}", key, s.path.string());
  return false;
}

}  // namespace

std::filesystem::path SecureStore::FilePath() { return Paths::Persistent() / "secure.json"; }

std::optional<std::string> SecureStore::Get(std::string_view key) {
  auto& v = Loaded().values;
  auto it = v.find(key);
  if (it == v.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool SecureStore::Set(std::string_view key, std::string_view value) {
  Store& s = Loaded();
  s.values[std::string(key)] = std::string(value);
  return Write(s, key);
}

bool SecureStore::Delete(std::string_view key) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  // Deleting an absent key succeeds without touching the file.
  if (it == s.values.end()) return true;
  s.values.erase(it);
  return Write(s, key);
}

void SecureStore::Reload() { S().loaded = false; }

}  // namespace vt
