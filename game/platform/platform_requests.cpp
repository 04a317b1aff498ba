/*
 * Turns the platform requests into JSON fields and reads the answers back. The readers check the
 * shape of what they get and skip entries of the wrong kind, so one bad entry does not cost the
 * rest of the list.
 */
#include "game/platform/platform_requests.h"

#include "game/wire/wire_json.h"

namespace vt {
namespace {

// A missing key or a value that is no array leaves `out` as it was; an array replaces its
// contents, so ["a", 7, "b"] gives "a" and "b".
void ReadTexts(const JsonDoc& doc, const char* key, std::vector<std::string>& out) {
  auto it = doc.j.find(key);
  if (it == doc.j.end() || !it->is_array()) return;
  out.clear();
  for (const auto& one : *it)
    if (one.is_string()) out.push_back(one.get<std::string>());
}

std::optional<LeaderboardRow> ReadRow(const wire::Json& j) {
  if (!j.is_object()) return std::nullopt;
  LeaderboardRow r;
  wire::Read(j, "rank", r.rank);
  wire::Read(j, "name", r.name);
  wire::Read(j, "score", r.score);
  wire::Read(j, "own", r.own);
  return r;
}

}  // namespace

void PostAchievementsRequest::WriteFields(JsonDoc& doc) const { doc.j["achievements"] = achievements; }
void PostAchievementsResponse::ReadFields(const JsonDoc& doc) { ReadTexts(doc, "unlocked", unlocked); }
void FetchAchievementsResponse::ReadFields(const JsonDoc& doc) { ReadTexts(doc, "achievements", achievements); }

void PostLeaderboardScoreRequest::WriteFields(JsonDoc& doc) const {
  doc.j["leaderboardId"] = leaderboardId;
  doc.j["score"] = score;
  doc.j["name"] = name;
}

void FetchLeaderboardRequest::WriteFields(JsonDoc& doc) const {
  doc.j["leaderboardId"] = leaderboardId;
  doc.j["count"] = count;
}

void FetchLeaderboardResponse::ReadFields(const JsonDoc& doc) {
  // An entry that is no object yields no row and is skipped, so the list may be shorter than the
  // array sent. A `player` that is no object, such as null, leaves the player empty.
  if (auto it = doc.j.find("rows"); it != doc.j.end() && it->is_array()) {
    rows.clear();
    for (const auto& one : *it)
      if (auto row = ReadRow(one)) rows.push_back(*row);
  }
  if (auto it = doc.j.find("player"); it != doc.j.end()) player = ReadRow(*it);
}

}  // namespace vt
