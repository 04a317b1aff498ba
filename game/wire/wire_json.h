#pragma once
// JSON forms of the wire records, shared by the game and the server. Include from .cpp files
// only: it pulls in nlohmann/json. Members are written in declaration order; reading
// overwrites only the members present with the expected type, so a partial answer keeps
// the record's defaults.
#include <nlohmann/json.hpp>

#include "game/wire/backend_records.h"

namespace vt::wire {

using Json = nlohmann::ordered_json;

inline Json ToJson(const BackendSessionToken& t) {
  Json j = Json::object();
  j["sequence"] = t.sequence;
  j["token"] = t.token;
  j["expirationTimeUtc"] = t.expirationTimeUtc;
  return j;
}

inline Json ToJson(const Challenge& c) {
  Json j = Json::object();
  j["name"] = c.name;
  j["facebookId"] = c.facebookId;
  j["tankId"] = c.tankId;
  j["skin"] = c.skin;
  j["gunLevel"] = c.gunLevel;
  j["engineLevel"] = c.engineLevel;
  j["armorLevel"] = c.armorLevel;
  j["tankLevel"] = c.tankLevel;
  j["boosterId"] = c.boosterId;
  j["boosterCount"] = c.boosterCount;
  j["boosterLevel"] = c.boosterLevel;
  j["rating"] = c.rating;
  j["actualRating"] = c.actualRating;
  j["countryCode"] = c.countryCode;
  j["isVip"] = c.isVip;
  return j;
}

template <class J>
void Read(const J& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it != j.end() && it->is_string()) out = it->template get<std::string>();
}
template <class J>
void Read(const J& j, const char* key, int& out) {
  auto it = j.find(key);
  if (it != j.end() && it->is_number_integer()) {
    auto v = it->template get<int64_t>();
    if (v >= INT32_MIN && v <= INT32_MAX) out = static_cast<int>(v);
  }
}
template <class J>
void Read(const J& j, const char* key, int64_t& out) {
  auto it = j.find(key);
  if (it != j.end() && it->is_number_integer()) out = it->template get<int64_t>();
}
template <class J>
void Read(const J& j, const char* key, bool& out) {
  auto it = j.find(key);
  if (it != j.end() && it->is_boolean()) out = it->template get<bool>();
}

template <class J>
void Read(const J& j, BackendSessionToken& t) {
  if (!j.is_object()) return;
  Read(j, "sequence", t.sequence);
  Read(j, "token", t.token);
  Read(j, "expirationTimeUtc", t.expirationTimeUtc);
}

template <class J>
void Read(const J& j, Challenge& c) {
  if (!j.is_object()) return;
  Read(j, "name", c.name);
  Read(j, "facebookId", c.facebookId);
  Read(j, "tankId", c.tankId);
  Read(j, "skin", c.skin);
  Read(j, "gunLevel", c.gunLevel);
  Read(j, "engineLevel", c.engineLevel);
  Read(j, "armorLevel", c.armorLevel);
  Read(j, "tankLevel", c.tankLevel);
  Read(j, "boosterId", c.boosterId);
  Read(j, "boosterCount", c.boosterCount);
  Read(j, "boosterLevel", c.boosterLevel);
  Read(j, "rating", c.rating);
  Read(j, "actualRating", c.actualRating);
  Read(j, "countryCode", c.countryCode);
  Read(j, "isVip", c.isVip);
}

}  // namespace vt::wire

namespace vt {
/// The JSON object a request writes into and a response reads from (opaque outside .cpp files).
struct JsonDoc {
  wire::Json j = wire::Json::object();
};
}  // namespace vt
