// Achievements and leaderboards kept by the backend, over real HTTP, on SQLite and PostgreSQL.
#include "tests/server/server_fixture.h"

namespace vt::testing {
namespace {

using nlohmann::json;

// Checks the achievement and leaderboard routes against a small fixed catalogue: three achievement
// ids, two boards with different score bounds, and lists of at most three rows. SetUp puts these
// into options_, and each test then calls StartServer and signs its players in. Results are read
// back through the fetch routes, so a refusal is checked both by its status and by what was left
// in storage.
class PlatformRoutesTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // A skip in the base SetUp leaves only that function, so these lines still run then. They fill
    // in options and need no server.
    options_.settings.achievementIds = {"GiantSlayer-id", "Score1000-id", "Corporal-id"};
    options_.settings.leaderboardScoreMax = {{"moon-board", 5000}, {"rush-board", 900}};
    options_.settings.leaderboardRowsMax = 3;
  }
  // The score is json rather than a number so that a test can also send text, fractions or values
  // out of range.
  Answer Score(const json& token, const std::string& board, const json& score, const std::string& name = "Ada") {
    return Post("postLeaderboardScore", {{"token", token}, {"leaderboardId", board}, {"score", score}, {"name", name}});
  }
};

INSTANTIATE_TEST_SUITE_P(Storage, PlatformRoutesTest, ::testing::Values("sqlite", "postgresql"), BackendName);

TEST_P(PlatformRoutesTest, AnAchievementIsStoredOnceHoweverOftenItIsReported) {
  StartServer();
  json token = SignIn("player-1", "secret-1");
  auto first = Post("postAchievements", {{"token", token}, {"achievements", {"GiantSlayer-id", "Corporal-id"}}});
  EXPECT_EQ(first.Error(), 0) << first.body.dump();
  // JSON arrays compare element by element, so the order of the ids matters here as well.
  EXPECT_EQ(first.body["unlocked"], json({"GiantSlayer-id", "Corporal-id"}));
  // The same report again (a queue sent twice after a lost answer) unlocks nothing new.
  auto again = Post("postAchievements", {{"token", token}, {"achievements", {"GiantSlayer-id"}}});
  EXPECT_EQ(again.Error(), 0);
  EXPECT_EQ(again.body["unlocked"], json::array());
  EXPECT_EQ(Post("fetchAchievements", {{"token", token}}).body["achievements"], json({"GiantSlayer-id", "Corporal-id"}));
  // Another player's list is their own.
  json other = SignIn("player-2", "secret-2");
  EXPECT_EQ(Post("fetchAchievements", {{"token", other}}).body["achievements"], json::array());
  // Without a session nothing is stored.
  EXPECT_EQ(Post("postAchievements", {{"achievements", {"Score1000-id"}}}).Error(), 2);
}

TEST_P(PlatformRoutesTest, RefusesUnknownAchievementsAndStoresNoneOfTheRequest) {
  StartServer();
  json token = SignIn("player-1", "secret-1");
  // The lists are, in turn: a known id beside an unknown one, an empty list, a bare string, a
  // number in place of an id, and four entries where only three ids exist.
  for (const json& list : {json({"Score1000-id", "made-up"}), json::array(), json("Score1000-id"), json({1}),
                           json({"Score1000-id", "Score1000-id", "Corporal-id", "GiantSlayer-id"})}) {
    auto a = Post("postAchievements", {{"token", token}, {"achievements", list}});
    EXPECT_EQ(a.status, 400) << list.dump();
  }
  // Some refused lists also held known ids. An empty result shows that no part of such a request
  // was kept.
  EXPECT_EQ(Post("fetchAchievements", {{"token", token}}).body["achievements"], json::array());
}

TEST_P(PlatformRoutesTest, AScoreAboveWhatOneMatchCanEarnIsRefused) {
  StartServer();
  json token = SignIn("player-1", "secret-1");
  // Only the first case is accepted. 901 would fit moon-board's 5000 but not rush-board's 900, so
  // the bound has to be looked up per board. 18446744073709551615 is the largest uint64_t and
  // would turn into -1 if narrowed to a signed 64-bit integer.
  struct Case {
    const char* what;
    std::string board;
    json score;
    std::string name;
    int status;
  } cases[] = {
      {"the most a match earns", "moon-board", 5000, "Ada", 200},
      {"one above it", "moon-board", 5001, "Ada", 400},
      {"another board's bound", "rush-board", 901, "Ada", 400},
      {"negative", "moon-board", -1, "Ada", 400},
      {"huge unsigned", "moon-board", json(uint64_t{18446744073709551615ull}), "Ada", 400},
      {"fractional", "moon-board", 12.5, "Ada", 400},
      {"text", "moon-board", "100", "Ada", 400},
      {"unknown board", "sun-board", 10, "Ada", 400},
      {"bad name", "moon-board", 10, "<script>", 400},
      {"empty name", "moon-board", 10, "", 400},
  };
  for (const auto& c : cases) EXPECT_EQ(Score(token, c.board, c.score, c.name).status, c.status) << c.what;
  auto board = Post("fetchLeaderboard", {{"token", token}, {"leaderboardId", "moon-board"}});
  // The single row is the accepted 5000; the refused scores and names left nothing behind.
  ASSERT_EQ(board.body["rows"].size(), 1u) << board.body.dump();
  EXPECT_EQ(board.body["rows"][0]["score"], 5000);
  EXPECT_EQ(Post("fetchLeaderboard", {{"token", token}, {"leaderboardId", "rush-board"}}).body["rows"], json::array());
}

TEST_P(PlatformRoutesTest, LeaderboardKeepsEachPlayersBestAndMarksTheAskersRow) {
  StartServer();
  json ada = SignIn("player-1", "s1"), bo = SignIn("player-2", "s2"), cy = SignIn("player-3", "s3"),
       di = SignIn("player-4", "s4");
  ASSERT_EQ(Score(ada, "moon-board", 300, "Ada").status, 200);
  ASSERT_EQ(Score(ada, "moon-board", 100, "Ada_2").status, 200);  // lower: the best stays, the name follows
  ASSERT_EQ(Score(bo, "moon-board", 700, "Bo").status, 200);
  ASSERT_EQ(Score(cy, "moon-board", 300, "Cy").status, 200);
  ASSERT_EQ(Score(di, "moon-board", 50, "Di").status, 200);
  // Di's 900 is higher than any score on moon-board, so Di would lead there if the two boards were
  // mixed.
  ASSERT_EQ(Score(di, "rush-board", 900, "Di").status, 200);

  auto board = Post("fetchLeaderboard", {{"token", di}, {"leaderboardId", "moon-board"}});
  ASSERT_EQ(board.Error(), 0) << board.body.dump();
  // Three rows at most (the setting); equal scores share a place, the earlier one listed first.
  json expected = json::array({{{"rank", 1}, {"name", "Bo"}, {"score", 700}, {"own", false}},
                               {{"rank", 2}, {"name", "Ada_2"}, {"score", 300}, {"own", false}},
                               {{"rank", 2}, {"name", "Cy"}, {"score", 300}, {"own", false}}});
  EXPECT_EQ(board.body["rows"], expected);
  // The asker's own row comes separately because it falls outside the three listed. Its rank is
  // one more than the number of better scores: 700, 300 and 300 come before 50, so it is 4 and not
  // 3 despite the shared second place.
  EXPECT_EQ(board.body["player"], (json{{"rank", 4}, {"name", "Di"}, {"score", 50}, {"own", true}}));

  auto mine = Post("fetchLeaderboard", {{"token", bo}, {"leaderboardId", "moon-board"}, {"count", 1}});
  ASSERT_EQ(mine.body["rows"].size(), 1u);
  EXPECT_EQ(mine.body["rows"][0]["own"], true);
  // Bo has posted nothing to rush-board, so there is no own row to return.
  EXPECT_TRUE(Post("fetchLeaderboard", {{"token", bo}, {"leaderboardId", "rush-board"}}).body["player"].is_null());
  // A count of 4 is over the configured three rows and is refused rather than cut down to 3.
  EXPECT_EQ(Post("fetchLeaderboard", {{"token", bo}, {"leaderboardId", "moon-board"}, {"count", 4}}).status, 400);
}

}  // namespace
}  // namespace vt::testing
