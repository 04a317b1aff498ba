/*
 * Turns the AI's JSON configuration into an AISettings value and refuses anything incomplete or
 * out of range. Load parses the text, checks the top-level keys, then hands each field to a small
 * reader along with its path, so that an error can name the exact place. Every failure leaves as a
 * std::runtime_error and no partly filled settings are returned. A successful load guarantees a
 * profile for each of the five behaviours, which Profile can then find.
 */
#include "game/ai/ai_settings.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/platform/paths.h"

namespace vt::AI {
namespace {

using nlohmann::json;

// Throws a plain runtime_error, which the json handlers in Load do not catch, so the message
// reaches the caller unchanged. Being noreturn also lets ReadBehaviour end without a return value.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw std::runtime_error(fmt::format("ai.json: {}: {}", path, what));
}

float ReadFloat(const json& j, const std::string& path) {
  // Accepts whole numbers as well as fractions; a number written as a string is refused.
  if (!j.is_number()) Fail(path, "expected a number");
  return j.get<float>();
}

// Both ends are inclusive: [3, 3] is a valid range and a minimum equal to lowest passes, while [5,
// 2] fails.
MinMaxFloat ReadRange(const json& j, const std::string& path, float lowest) {
  if (!j.is_array() || j.size() != 2) Fail(path, "expected [min, max]");
  MinMaxFloat r{ReadFloat(j[0], path + "[0]"), ReadFloat(j[1], path + "[1]")};
  if (r.min > r.max) Fail(path, "min above max");
  if (r.min < lowest) Fail(path, fmt::format("below {}", lowest));
  return r;
}

// [[t, v], …] with rising times and values in 0…1 (the curves map difficulty to a share).
Curve ReadCurve(const json& j, const std::string& path) {
  // An empty list is refused, but a single point is enough, and the points need not start at 0 or
  // end at 1.
  if (!j.is_array() || j.empty()) Fail(path, "expected [[difficulty, value], …]");
  std::vector<std::pair<float, float>> points;
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string p = fmt::format("{}[{}]", path, i);
    if (!j[i].is_array() || j[i].size() != 2) Fail(p, "expected [difficulty, value]");
    float t = ReadFloat(j[i][0], p), v = ReadFloat(j[i][1], p);
    if (v < 0 || v > 1 || t < 0 || t > 1) Fail(p, "outside 0…1");
    // Times must rise strictly, so each difficulty has one value. In [[0, 0.2], [0.5, 0.6], [0.5,
    // 1]] the third point fails, and the error names index 2.
    if (!points.empty() && t <= points.back().first) Fail(p, "times must rise");
    points.emplace_back(t, v);
  }
  return Curve::Linear(points);
}

Behaviour ReadBehaviour(const json& j, const std::string& path) {
  // The position in this list is cast to the enum, so the order has to match the values of
  // Behaviour: "Casual" at index 2 becomes Behaviour::Casual. Spelling and case must match
  // exactly.
  static const char* names[] = {"Aggressive", "Defensive", "Casual", "Leader", "Follower"};
  if (j.is_string())
    for (int i = 0; i < 5; ++i)
      if (j.get<std::string>() == names[i]) return static_cast<Behaviour>(i);
  Fail(path, "expected Aggressive, Defensive, Casual, Leader or Follower");
}

// Every key must be known, so a misspelt field is refused instead of silently defaulted.
void CheckKeys(const json& j, const std::string& path, std::initializer_list<const char*> known) {
  // Looks only for extra keys. A missing one surfaces later, when at() throws out_of_range and
  // Load reports it.
  if (!j.is_object()) Fail(path, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) Fail(path, "unknown field \"" + it.key() + "\"");
  }
}

// Fields read through at() are required. Only changeBehaviourByTime and changeBehaviourTime may be
// left out, and then keep the defaults of AIProfileSettings.
AIProfileSettings ReadProfile(const json& j, const std::string& path) {
  CheckKeys(j, path,
            {"type", "stationaryCheckTime", "stationaryDistanceMax", "targetReachedRadius", "preferDistance",
             "changeBehaviourByTime", "changeBehaviourTime", "useBoosterTime", "useRepairKitAtHealth",
             "useForceFieldAtHealth", "useAirstrikeDistance"});
  AIProfileSettings p;
  p.type = ReadBehaviour(j.at("type"), path + ".type");
  p.stationaryCheckTime = ReadFloat(j.at("stationaryCheckTime"), path + ".stationaryCheckTime");
  // Zero is excluded because TankData would then close its stationary window on every update
  // instead of gathering travel over time.
  if (p.stationaryCheckTime <= 0) Fail(path + ".stationaryCheckTime", "must be above 0");
  p.stationaryDistanceMax = ReadFloat(j.at("stationaryDistanceMax"), path + ".stationaryDistanceMax");
  // Zero is allowed and strict: a tank then counts as stationary only if it did not move at all
  // during the window.
  if (p.stationaryDistanceMax < 0) Fail(path + ".stationaryDistanceMax", "below 0");
  p.targetReachedRadius = ReadFloat(j.at("targetReachedRadius"), path + ".targetReachedRadius");
  if (p.targetReachedRadius <= 0) Fail(path + ".targetReachedRadius", "must be above 0");
  p.preferDistance = ReadRange(j.at("preferDistance"), path + ".preferDistance", 0);
  if (j.contains("changeBehaviourByTime")) {
    if (!j["changeBehaviourByTime"].is_boolean()) Fail(path + ".changeBehaviourByTime", "expected true or false");
    p.changeBehaviourByTime = j["changeBehaviourByTime"].get<bool>();
  }
  if (j.contains("changeBehaviourTime"))
    p.changeBehaviourTime = ReadRange(j["changeBehaviourTime"], path + ".changeBehaviourTime", 0);
  p.useBoosterTime = ReadRange(j.at("useBoosterTime"), path + ".useBoosterTime", 0);
  p.useRepairKitAtHealth = ReadFloat(j.at("useRepairKitAtHealth"), path + ".useRepairKitAtHealth");
  p.useForceFieldAtHealth = ReadFloat(j.at("useForceFieldAtHealth"), path + ".useForceFieldAtHealth");
  // One check covers both thresholds, so the error names the profile and not the single field.
  for (float h : {p.useRepairKitAtHealth, p.useForceFieldAtHealth})
    if (h < 0 || h > 1) Fail(path, "booster health thresholds are fractions 0…1");
  p.useAirstrikeDistance = ReadRange(j.at("useAirstrikeDistance"), path + ".useAirstrikeDistance", 0);
  return p;
}

}  // namespace

// The pointer leads into the profiles vector and stays valid only while that vector is unchanged.
// Settings that were built by hand may lack a type, so callers need to handle null.
const AIProfileSettings* AISettings::Profile(Behaviour type) const {
  for (const auto& p : profiles)
    if (p.type == type) return &p;
  return nullptr;
}

AISettings AISettings::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("ai.json: cannot read " + file.string());
  json j;
  try {
    j = json::parse(in);
  } catch (const json::exception& e) {
    // Parse errors are rethrown as runtime_error, so callers have a single exception type to
    // handle for a bad file.
    throw std::runtime_error(std::string("ai.json: ") + e.what());
  }
  try {
    // Runs before any field is read, so a misspelt key is reported as unknown and not as a missing
    // field.
    CheckKeys(j, "", {"startAsRandomProfile", "startAsProfile", "profiles", "curveVarianceMax",
                      "shootReactionCurve", "shootReactionDelay", "afterShootDelayCurve", "afterShootDelay",
                      "boosterLocationPrecisionCurve", "useBoosterTargetRadius"});
    AISettings s;
    if (!j.at("startAsRandomProfile").is_boolean()) Fail("startAsRandomProfile", "expected true or false");
    s.startAsRandomProfile = j["startAsRandomProfile"].get<bool>();
    s.startAsProfile = ReadBehaviour(j.at("startAsProfile"), "startAsProfile");
    const json& profiles = j.at("profiles");
    if (!profiles.is_array()) Fail("profiles", "expected a list");
    for (size_t i = 0; i < profiles.size(); ++i) s.profiles.push_back(ReadProfile(profiles[i], fmt::format("profiles[{}]", i)));
    // Every behaviour needs a profile, since a tank may be switched to any of them. Duplicates are
    // not refused; Profile uses the first.
    for (int b = 0; b < 5; ++b)
      if (!s.Profile(static_cast<Behaviour>(b))) Fail("profiles", fmt::format("no profile for behaviour {}", b));
    s.curveVarianceMax = ReadFloat(j.at("curveVarianceMax"), "curveVarianceMax");
    if (s.curveVarianceMax < 0 || s.curveVarianceMax > 1) Fail("curveVarianceMax", "outside 0…1");
    s.shootReactionCurve = ReadCurve(j.at("shootReactionCurve"), "shootReactionCurve");
    s.shootReactionDelay = ReadRange(j.at("shootReactionDelay"), "shootReactionDelay", 0);
    s.afterShootDelayCurve = ReadCurve(j.at("afterShootDelayCurve"), "afterShootDelayCurve");
    s.afterShootDelay = ReadRange(j.at("afterShootDelay"), "afterShootDelay", 0);
    s.boosterLocationPrecisionCurve = ReadCurve(j.at("boosterLocationPrecisionCurve"), "boosterLocationPrecisionCurve");
    s.useBoosterTargetRadius = ReadRange(j.at("useBoosterTargetRadius"), "useBoosterTargetRadius", 0);
    return s;
  } catch (const json::out_of_range& e) {
    // Raised by at() for an absent key, at the top level as well as inside a profile. The
    // library's text supplies the name of the key.
    throw std::runtime_error(std::string("ai.json: missing field: ") + e.what());
  }
}

AISettings AISettings::LoadFromAssets() { return Load(Paths::Assets() / "config" / "ai.json"); }

}  // namespace vt::AI
