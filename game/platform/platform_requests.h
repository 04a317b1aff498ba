/*
 * Each request names its route and, where it has parameters, writes them in WriteFields, while
 * each response fills its members in ReadFields. PlatformManager builds the requests and hands
 * them to BackendManager, naming the response type it expects.
 */
#pragma once
// The request and response records of the game-services routes.
#include <optional>
#include <string>
#include <vector>

#include "game/online/backend_requests.h"
#include "game/wire/platform_records.h"

namespace vt {

struct PostAchievementsRequest : BackendRequest {
  std::vector<std::string> achievements;
  std::string_view Route() const override { return PlatformRoute::PostAchievements; }

 protected:
  void WriteFields(JsonDoc& doc) const override;
};
struct PostAchievementsResponse : BackendResponse {
  std::vector<std::string> unlocked;

 protected:
  void ReadFields(const JsonDoc& doc) override;
};

// Has no fields of its own to write, so WriteFields is not overridden.
struct FetchAchievementsRequest : BackendRequest {
  std::string_view Route() const override { return PlatformRoute::FetchAchievements; }
};
struct FetchAchievementsResponse : BackendResponse {
  std::vector<std::string> achievements;

 protected:
  void ReadFields(const JsonDoc& doc) override;
};

// Carries one leaderboard's score, so several waiting scores need several requests.
struct PostLeaderboardScoreRequest : BackendRequest {
  std::string leaderboardId;
  int score = 0;
  std::string name;
  std::string_view Route() const override { return PlatformRoute::PostLeaderboardScore; }

 protected:
  void WriteFields(JsonDoc& doc) const override;
};

struct FetchLeaderboardRequest : BackendRequest {
  std::string leaderboardId;
  int count = 10;
  std::string_view Route() const override { return PlatformRoute::FetchLeaderboard; }

 protected:
  void WriteFields(JsonDoc& doc) const override;
};
// `player` is separate from `rows` and stays empty when the answer holds no row for the player.
struct FetchLeaderboardResponse : BackendResponse {
  std::vector<LeaderboardRow> rows;
  std::optional<LeaderboardRow> player;

 protected:
  void ReadFields(const JsonDoc& doc) override;
};

}  // namespace vt
