/*
 * Builds the marker settings by laying the JSON file's values over the struct's defaults, field by
 * field. Get runs Load on its first call and keeps the result for the life of the process, so
 * later edits to the file have no effect. Errors surface as exceptions inside Load and end in one
 * log line.
 */
#include "game/vehicles/match_markers.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/paths.h"

namespace vt {

namespace {

using json = nlohmann::json;

Color ReadColor(const json& j, const char* key, Color fallback, const char* alphaKey = nullptr) {
  if (!j.contains(key) || !j[key].is_string()) return fallback;
  const std::string s = j[key].get<std::string>();
  if (s.size() != 7 || s[0] != '#') return fallback;
  // Reads two hex digits at i, so "#FF8000" gives 255, 128 and 0. A pair in which stoi finds no
  // number throws, and Load catches it.
  auto hex = [&](size_t i) { return static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)); };
  Color c = Color::Bytes(hex(1), hex(3), hex(5));
  if (alphaKey && j.contains(alphaKey)) c.a = j[alphaKey].get<float>();
  return c;
}

Vec2 ReadVec2(const json& j, const char* key, Vec2 fallback) {
  if (!j.contains(key) || !j[key].is_array() || j[key].size() != 2) return fallback;
  return {j[key][0].get<float>(), j[key][1].get<float>()};
}

MatchMarkers Load() {
  MatchMarkers m;
  const auto file = Paths::Assets() / "ui" / "match_markers.json";
  try {
    std::ifstream in(file);
    const json doc = json::parse(in);
    const json empty = json::object();
    // The contains check comes first because a const json must not be indexed with an absent key.
    const json& hb = doc.contains("healthBar") ? doc["healthBar"] : empty;
    auto& h = m.healthBar;
    // An absent key yields the default, but a value of the wrong type throws: fields already read
    // keep the file's values and the rest stay default.
    h.width = hb.value("width", h.width);
    h.height = hb.value("height", h.height);
    h.border = hb.value("border", h.border);
    h.groundClearance = hb.value("groundClearance", h.groundClearance);
    h.full = ReadColor(hb, "full", h.full);
    h.half = ReadColor(hb, "half", h.half);
    h.low = ReadColor(hb, "low", h.low);
    h.blink = ReadColor(hb, "blink", h.blink);
    h.back = ReadColor(hb, "back", h.back, "backAlpha");
    const json& pm = doc.contains("playerMarker") ? doc["playerMarker"] : empty;
    auto& p = m.playerMarker;
    p.art = pm.value("art", p.art);
    p.size = ReadVec2(pm, "size", p.size);
    p.above = pm.value("above", p.above);
    p.color = ReadColor(pm, "color", p.color);
    const json& ei = doc.contains("edgeIndicator") ? doc["edgeIndicator"] : empty;
    auto& e = m.edgeIndicator;
    e.art = ei.value("art", e.art);
    e.size = ReadVec2(ei, "size", e.size);
    e.inset = ei.value("inset", e.inset);
    e.reach = ei.value("reach", e.reach);
    e.count = ei.value("count", e.count);
    e.enemyColor = ReadColor(ei, "enemyColor", e.enemyColor, "alpha");
    e.shotColor = ReadColor(ei, "shotColor", e.shotColor, "alpha");
  } catch (const std::exception& ex) {
    Log::Error("{} cannot be read: {}", file.string(), ex.what());
  }
  return m;
}

}  // namespace

const MatchMarkers& MatchMarkers::Get() {
  static const MatchMarkers markers = Load();
  return markers;
}

}  // namespace vt
