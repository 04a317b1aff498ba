#pragma once
// The backend routes of the game-services account: achievements and leaderboards, kept by the
// game's own backend for the desktop, where no platform game service exists.
#include <cstdint>
#include <string>
#include <string_view>

namespace vt {

namespace PlatformRoute {
/// {"achievements": [id…]} → {"unlocked": [ids that were new]}; unlocking again changes nothing.
inline constexpr std::string_view PostAchievements = "postAchievements";
/// {} → {"achievements": [id…]}
inline constexpr std::string_view FetchAchievements = "fetchAchievements";
/// {"leaderboardId", "score", "name"} → the best score is kept; a score above what one match
/// can earn is refused.
inline constexpr std::string_view PostLeaderboardScore = "postLeaderboardScore";
/// {"leaderboardId", "count"} → {"rows": [row…], "player": row or null}
inline constexpr std::string_view FetchLeaderboard = "fetchLeaderboard";
}  // namespace PlatformRoute

/// One line of a leaderboard as the backend answers it.
struct LeaderboardRow {
  int rank = 0;  ///< 1 is the best; players with equal scores share a rank
  std::string name;
  int64_t score = 0;
  bool own = false;  ///< the asking player's row
};

}  // namespace vt
