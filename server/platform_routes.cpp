/*
 * Checks a request body member by member and turns storage results into JSON answers. Shared
 * helpers look up members and resolve leaderboard ids, and they leave through an exception on the
 * first bad value, so the code after them works with checked input. Both posting routes finish
 * their checks before they write. The player id comes as an argument and is not read from the
 * body.
 */
#include "server/platform_routes.h"

#include <algorithm>
#include <string>
#include <utility>

#include "game/wire/backend_records.h"
#include "server/storage.h"
#include "server/validation.h"

namespace vt::server::platform_routes {
namespace {

Json Reply(BackendError error, std::string_view message = {}) {
  Json j = Json::object();
  j["error"] = static_cast<int>(error);
  j["message"] = std::string(message);
  return j;
}

// The thrown type must stay exactly this pair, since a handler matches exceptions by type. Being
// noreturn, it lets callers go straight on after a failed check.
[[noreturn]] void Refuse(std::string_view why) {
  throw std::pair<int, Json>(400, Reply(BackendError::UnknownError, why));
}

// A body that is not an object finds nothing and is refused the same way. The result points into
// the body, and its type is still unchecked.
const nlohmann::json& Member(const nlohmann::json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end()) Refuse(std::string("\"") + key + "\" is missing");
  return *it;
}

// Writes scoreMax only once the board is known.
std::string LeaderboardOf(const nlohmann::json& body, const ServerSettings& s, int64_t* scoreMax = nullptr) {
  const auto& id = Member(body, "leaderboardId");
  if (!id.is_string()) Refuse("\"leaderboardId\" must be a text");
  auto known = s.leaderboardScoreMax.find(id.get<std::string>());
  if (known == s.leaderboardScoreMax.end()) Refuse("no such leaderboard");
  if (scoreMax) *scoreMax = known->second;
  return known->first;
}

Json RowJson(const ScoreRecord& r, int64_t playerId) {
  Json j = Json::object();
  j["rank"] = r.rank;
  j["name"] = r.name;
  j["score"] = r.score;
  j["own"] = r.playerId == playerId;
  return j;
}

}  // namespace

// The size limit counts repeats too. An id sent twice passes the checks but is listed once,
// because its second unlock reports nothing new.
Json PostAchievements(Storage& storage, const ServerSettings& s, const nlohmann::json& body, int64_t playerId) {
  const auto& ids = Member(body, "achievements");
  if (!ids.is_array() || ids.empty() || ids.size() > s.achievementIds.size())
    Refuse("\"achievements\" must list between one and every achievement");
  // All are checked before any is stored, so a refused request changes nothing.
  for (const auto& id : ids)
    if (!id.is_string() || std::find(s.achievementIds.begin(), s.achievementIds.end(), id.get<std::string>()) ==
                               s.achievementIds.end())
      Refuse("\"achievements\" names an achievement the game does not have");
  Json j = Reply(BackendError::Ok);
  j["unlocked"] = Json::array();
  for (const auto& id : ids)
    if (storage.UnlockAchievement(playerId, id.get<std::string>())) j["unlocked"].push_back(id.get<std::string>());
  return j;
}

Json FetchAchievements(Storage& storage, const ServerSettings&, const nlohmann::json&, int64_t playerId) {
  Json j = Reply(BackendError::Ok);
  j["achievements"] = Json::array();
  for (const auto& id : storage.ListAchievements(playerId)) j["achievements"].push_back(id);
  return j;
}

Json PostLeaderboardScore(Storage& storage, const ServerSettings& s, const nlohmann::json& body, int64_t playerId) {
  int64_t scoreMax = 0;
  const std::string board = LeaderboardOf(body, s, &scoreMax);
  const auto& score = Member(body, "score");
  if (!score.is_number_integer()) Refuse("\"score\" must be an integer");
  // An unsigned number above INT64_MAX reads as negative and is refused with the rest.
  const int64_t value = score.is_number_unsigned() && score.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                            ? -1
                            : score.get<int64_t>();
  // With a maximum of 5000, a score of 5000 is stored and 5001 is refused.
  if (value < 0 || value > scoreMax) Refuse("\"score\" is more than one match can earn");
  const auto& name = Member(body, "name");
  if (!name.is_string() || !IsValidDisplayName(name.get<std::string>(), s.nameLengthMin, s.nameLengthMax))
    Refuse("\"name\" is not acceptable");
  storage.PutScore(playerId, board, name.get<std::string>(), value);
  return Reply(BackendError::Ok);
}

Json FetchLeaderboard(Storage& storage, const ServerSettings& s, const nlohmann::json& body, int64_t playerId) {
  const std::string board = LeaderboardOf(body, s);
  int count = s.leaderboardRowsMax;
  if (auto it = body.find("count"); it != body.end()) {
    // The range is checked in 64 bits before narrowing: 4294967297 would become 1 as a 32-bit int.
    if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > s.leaderboardRowsMax)
      Refuse("\"count\" is out of range");
    count = it->get<int>();
  }
  Json j = Reply(BackendError::Ok);
  j["rows"] = Json::array();
  for (const auto& row : storage.TopScores(board, count)) j["rows"].push_back(RowJson(row, playerId));
  auto own = storage.PlayerScore(board, playerId);
  // Looked up separately, so players below the listed rows still see their own rank; without a
  // score this is null.
  j["player"] = own ? RowJson(*own, playerId) : Json();
  return j;
}

}  // namespace vt::server::platform_routes
