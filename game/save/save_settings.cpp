/*
 * Reads config/save.json under the assets folder on the first Get and keeps the result in one
 * process-wide slot, which Reload overwrites. A missing or malformed file is logged rather than
 * thrown, so callers still get an object and must check keys.Valid() themselves.
 */
#include "game/save/save_settings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>

#include "engine/core/log.h"
#include "engine/platform/paths.h"

namespace vt {
namespace {
std::optional<SaveSettings> gSettings;

// One part of the wrong type empties the whole result, so a partly joined key is not returned.
std::string JoinHalves(const nlohmann::json& j, const char* name) {
  if (!j.contains(name) || !j[name].is_array()) return {};
  std::string out;
  for (const auto& half : j[name]) {
    if (!half.is_string()) return {};
    out += half.get<std::string>();
  }
  return out;
}

SaveSettings Load() {
  SaveSettings s;
  const auto path = Paths::Assets() / "config" / "save.json";
  std::ifstream in(path);
  if (!in) {
    Log::Error("save settings missing: {}", path.string());
    return s;
  }
  try {
    // Fields assigned before a throw survive: if timeServerPort holds a text, the keys and host
    // stay loaded while the port and timeout keep 123 and 5000.
    const auto j = nlohmann::json::parse(in);
    s.keys.preSalt = JoinHalves(j, "xorHashPreSalt");
    s.keys.postSalt = JoinHalves(j, "xorHashPostSalt");
    s.timeServerHost = j.value("timeServerHost", std::string{});
    s.timeServerPort = j.value("timeServerPort", 123);
    s.timeServerTimeoutMs = j.value("timeServerTimeoutMs", 5000);
  } catch (const std::exception& e) {
    Log::Error("save settings unreadable: {}", e.what());
  }
  if (!s.keys.Valid()) Log::Error("save settings: the scrambling keys must be 126 printable characters each");
  return s;
}
}  // namespace

const SaveSettings& SaveSettings::Get() {
  if (!gSettings) gSettings = Load();
  return *gSettings;
}

void SaveSettings::Reload() { gSettings = Load(); }

}  // namespace vt
