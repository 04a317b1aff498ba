/*
 * Turns the arena's JSON settings into a checked ArenaConfig. Load starts from the struct's
 * defaults, replaces those the file names and throws on the first bad value; Get keeps one loaded
 * copy for the process.
 */
#include "game/match/arena_config.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/platform/paths.h"

namespace vt {
namespace {
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("arena.json: " + what); }

// A missing key keeps the fallback; 0, a negative number or text is an error.
float PositiveSeconds(const nlohmann::json& j, const char* key, float fallback) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number() || j[key].get<float>() <= 0) Fail(std::string(key) + ": expected seconds above 0");
  return j[key].get<float>();
}
}  // namespace

ArenaConfig ArenaConfig::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) Fail("cannot read " + file.string());
  // Exceptions are off here: broken JSON comes back as a discarded value, which is no object and
  // so fails the next check.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) Fail("expected an object");
  // A new setting must be added to this list too, or files that use it are refused.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "opponentWaitSeconds" && it.key() != "profilePictureHost" && it.key() != "profilePictureMaxBytes" &&
        it.key() != "profilePictureTimeoutSeconds" && it.key() != "profilePlaceholder")
      Fail("unknown field \"" + it.key() + "\"");
  ArenaConfig c;
  c.opponentWaitSeconds = PositiveSeconds(j, "opponentWaitSeconds", c.opponentWaitSeconds);
  c.profilePictureTimeoutSeconds = PositiveSeconds(j, "profilePictureTimeoutSeconds", c.profilePictureTimeoutSeconds);
  if (j.contains("profilePictureHost")) {
    if (!j["profilePictureHost"].is_string()) Fail("profilePictureHost: expected text");
    c.profilePictureHost = j["profilePictureHost"];
  }
  if (j.contains("profilePlaceholder")) {
    if (!j["profilePlaceholder"].is_string()) Fail("profilePlaceholder: expected text");
    c.profilePlaceholder = j["profilePlaceholder"];
  }
  if (j.contains("profilePictureMaxBytes")) {
    if (!j["profilePictureMaxBytes"].is_number_integer() || j["profilePictureMaxBytes"].get<int>() <= 0)
      Fail("profilePictureMaxBytes: expected a byte count above 0");
    c.profilePictureMaxBytes = j["profilePictureMaxBytes"];
  }
  return c;
}

const ArenaConfig& ArenaConfig::Get() {
  // If Load throws, the static stays unset and the next call tries again.
  static const ArenaConfig config = Load(Paths::Assets() / "config" / "arena.json");
  return config;
}

}  // namespace vt
