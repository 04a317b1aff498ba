// The backend's settings hold what the game's configuration allows: every achievement the
// game reports, and per leaderboard the most one match can score.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/paths.h"
#include "game/data/variables.h"
#include "game/enemies/match_score_bound.h"
#include "server/server_settings.h"

namespace vt {
namespace {

ScoreBoundRules ShippedRules() {
  std::ifstream in(Paths::Assets() / "config" / "platform.json");
  auto j = nlohmann::json::parse(in);
  return {j.at("matchStagesMax").get<int>(), j.at("killsPerStageFactor").get<int>()};
}

TEST(ScoreBound, TheBackendRefusesExactlyWhatNoMatchCanScore) {
  const Variables& v = Variables::instance();
  const auto settings = server::ServerSettings::Load(server::ServerSettings::DefaultPath());
  const ScoreBoundRules rules = ShippedRules();
  nlohmann::json expected = nlohmann::json::object();
  for (int i = 0; i < static_cast<int>(EnumInfo<LeaderboardID>::names.size()); ++i) {
    const auto id = static_cast<LeaderboardID>(i);
    expected[TankLeaderboard::GetLeaderboard(id)] = MatchScoreBound(v, id, rules);
  }
  EXPECT_EQ(nlohmann::json(settings.leaderboardScoreMax), expected)
      << "assets/config/backend.json \"leaderboardScoreMax\" should be " << expected.dump();

  std::vector<std::string> reported;
  for (int i = 1; i < static_cast<int>(EnumInfo<AchievementID>::names.size()); ++i)
    reported.push_back(TankAchievement::GetAchievement(static_cast<AchievementID>(i)));
  EXPECT_EQ(settings.achievementIds, reported);
}

TEST(ScoreBound, GrowsWithTheStagesAMatchMayReachAndTheBestRewards) {
  Variables v;
  v.enemies.resize(3);
  v.enemies[0].scoreReward = 10;   // a regular enemy
  v.enemies[1].scoreReward = 100;  // the level's boss
  v.enemies[2].scoreReward = 300;  // the boss-rush boss
  v.levels.resize(1);
  v.levels[0].bosses = {1};
  v.bossSpawnOrder = {2};
  const ScoreBoundRules one{1, 1}, two{2, 1};
  // Classic stage 0: 10 kills of 10 and the boss once.
  EXPECT_EQ(MatchScoreBound(v, LeaderboardID::MidsummerSiege, one), 10 * 10 + 100);
  EXPECT_EQ(MatchScoreBound(v, LeaderboardID::MidsummerSiege, two), 10 * 10 + 100 + 25 * 10 + 200);
  // Boss rush: the best reward times the stage, each stage.
  EXPECT_EQ(MatchScoreBound(v, LeaderboardID::BossRush, two), 300 * 1 + 300 * 2);
  // Adventure at the saved stage 2: up to 9 kills and the best boss, all times 3.
  EXPECT_EQ(MatchScoreBound(v, LeaderboardID::Adventure, two), (9 * 10 + 300) * 3);
}

}  // namespace
}  // namespace vt
