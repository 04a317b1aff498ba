#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>

#include "server/server_settings.h"

namespace vt::server {

class Storage;

/// The game-services routes (achievements, leaderboards) for a signed-in player. Each returns
/// the answer's record; a request they refuse throws std::pair<int, ordered_json> with the
/// HTTP status and the answer.
namespace platform_routes {
using Json = nlohmann::ordered_json;
Json PostAchievements(Storage& storage, const ServerSettings& s, const nlohmann::json& body, int64_t playerId);
Json FetchAchievements(Storage& storage, const ServerSettings& s, const nlohmann::json& body, int64_t playerId);
Json PostLeaderboardScore(Storage& storage, const ServerSettings& s, const nlohmann::json& body, int64_t playerId);
Json FetchLeaderboard(Storage& storage, const ServerSettings& s, const nlohmann::json& body, int64_t playerId);
}  // namespace platform_routes

}  // namespace vt::server
