// The backend over real HTTP on 127.0.0.1, on SQLite and on PostgreSQL.
#include <set>
#include <thread>

#include "engine/core/log.h"
#include "tests/server/checking_verifier.h"
#include "tests/server/server_fixture.h"

namespace vt::testing {
namespace {

using nlohmann::json;

// Each TEST_P below runs once for each of the two storage names, so its expectations have to hold
// on both databases. The plain TEST at the end takes no parameter and runs once.
INSTANTIATE_TEST_SUITE_P(Storage, BackendTest, ::testing::Values("sqlite", "postgresql"), BackendName);

// A token issued by the first server is still accepted after the second StartServer, so sessions
// have to outlive a restart and cannot live only in the server object.
TEST_P(BackendTest, SignInIssuesSessionsThatEveryOtherRouteChecks) {
  StartServer();
  bool newUser = false;
  json token = SignIn("player-1", "install-secret-1", &newUser);
  EXPECT_TRUE(newUser);
  ASSERT_EQ(token["token"].get<std::string>().size(), 64u);
  EXPECT_GT(token["sequence"].get<int64_t>(), 0);
  EXPECT_EQ(token["expirationTimeUtc"].get<std::string>().back(), 'Z');

  // The same id and credential reach the existing player, but each sign-in issues its own token.
  json again = SignIn("player-1", "install-secret-1", &newUser);
  EXPECT_FALSE(newUser);
  EXPECT_NE(again["token"], token["token"]);

  EXPECT_EQ(Post("fetchCountryCode", {{"token", token}}).body["countryCode"], "US");
  // Straight from a client the header is anyone's say-so; it counts only from a named proxy.
  EXPECT_EQ(Post("fetchCountryCode", {{"token", token}}, {{"CF-IPCountry", "FI"}}).body["countryCode"], "US");
  options_.settings.trustedProxies = {"127.0.0.1"};
  StartServer();
  EXPECT_EQ(Post("fetchCountryCode", {{"token", token}}, {{"CF-IPCountry", "FI"}}).body["countryCode"], "FI");

  // An empty token string counts as not signed in (error 2), while a filled-in token that does not
  // match a session is an invalid one (error 3).
  json noToken = {{"sequence", 0}, {"token", ""}, {"expirationTimeUtc", ""}};
  json unknown = token;
  // As long as a real token, so it is refused for being unknown and not for its length.
  unknown["token"] = std::string(64, 'a');
  json wrongSequence = token;
  // The token string stays genuine here, which shows that the sequence is compared as well.
  wrongSequence["sequence"] = token["sequence"].get<int64_t>() + 100;
  struct Case {
    const char* what;
    json token;
    int error;
  } cases[] = {{"no token", noToken, 2}, {"unknown token", unknown, 3}, {"wrong sequence", wrongSequence, 3}};
  for (const auto& c : cases) {
    // One body serves all four routes. It carries the rating and save data that some of them need,
    // so the session is the only thing left to refuse.
    for (const char* route : {"fetchSaveGame", "challenge", "postSaveGame", "disconnectFromFacebook"})
      EXPECT_EQ(Post(route, {{"token", c.token}, {"rating", 1}, {"saveData", "AAAA"}}).Error(), c.error)
          << c.what << " on " << route;
  }
}

TEST_P(BackendTest, ExpiredSessionAnswersInvalidToken) {
  // With a lifetime of zero the session has run out by the next request, so no waiting is needed.
  // The answer is the same error 3 that an unknown token gets.
  options_.settings.sessionLifetimeSeconds = 0;
  StartServer();
  json token = SignIn("player-1", "secret");
  EXPECT_EQ(Post("fetchSaveGame", {{"token", token}}).Error(), 3);
}

TEST_P(BackendTest, CloudSaveRoundTripKeepsNonAsciiText) {
  StartServer();
  json token = SignIn("player-1", "secret");
  // Error 6 is the answer for a player who has no save yet, which differs from a refused session.
  EXPECT_EQ(Post("fetchSaveGame", {{"token", token}}).Error(), 6);
  // Base64 of {"challengeName":"Jürgen 坦克"} — what the game uploads is Base64 of UTF-8 JSON.
  std::string save = "eyJjaGFsbGVuZ2VOYW1lIjoiSsO8cmdlbiDlnablhYsifQ==";
  EXPECT_EQ(Post("postSaveGame", {{"token", token}, {"saveData", save}}).Error(), 0);
  auto fetched = Post("fetchSaveGame", {{"token", token}});
  EXPECT_EQ(fetched.Error(), 0);
  EXPECT_EQ(fetched.body["saveData"], save);
  // Another player's store is theirs alone.
  json other = SignIn("player-2", "secret-2");
  EXPECT_EQ(Post("fetchSaveGame", {{"token", other}}).Error(), 6);
}

TEST_P(BackendTest, ChallengesComeFromTheNearestWindowAndNeverFromTheRequester) {
  StartServer();
  json me = SignIn("player-1", "secret");
  // Alone in the database: my own upload is not an opponent.
  EXPECT_EQ(Post("postChallenge", {{"token", me}, {"payload", ChallengeJson("Me", 500)}, {"versusMode", 1}}).Error(), 0);
  // Error 4 means there are not enough opponents. The only row has exactly the requested rating,
  // so it can only have been left out because it belongs to the requester.
  EXPECT_EQ(Post("challenge", {{"token", me}, {"rating", 500}}).Error(), 4);

  // Seen from 500 these lie 400, 20, 30 and 400 away, so R480 is the nearest and R530 the second.
  // My own upload at distance 0 would win if it were not excluded.
  for (int rating : {100, 480, 530, 900}) ASSERT_EQ(AdminInsert(ChallengeJson("R" + std::to_string(rating), rating)).Error(), 0);
  auto one = Post("challenge", {{"token", me}, {"rating", 500}});
  ASSERT_EQ(one.Error(), 0);
  EXPECT_EQ(one.body["payload"]["name"], "R480");
  // Compared with a JSON boolean: a 1 passed on from a database column would not be equal to true.
  EXPECT_EQ(one.body["payload"]["isVip"], true);

  auto two = Post("challengeMulti", {{"token", me}, {"rating", 500}, {"count", 2}});
  ASSERT_EQ(two.Error(), 0);
  std::set<std::string> names;
  // Collected in a set because the order of the answers is not part of what is checked. A repeated
  // opponent would also show, as the set would then hold one name.
  for (const auto& c : two.body["payload"]) names.insert(c["name"]);
  EXPECT_EQ(names, (std::set<std::string>{"R480", "R530"}));

  // Far from everything: the nearest still answers.
  auto far = Post("challengeMulti", {{"token", me}, {"rating", 999}, {"count", 1}});
  EXPECT_EQ(far.body["payload"][0]["name"], "R900");
  // Asking for more than exist (others' four) is not enough.
  EXPECT_EQ(Post("challengeMulti", {{"token", me}, {"rating", 500}, {"count", 5}}).Error(), 4);

  // Someone else does get my set-up.
  json other = SignIn("player-2", "secret-2");
  // For player-2 the nearest rows are Me at distance 0 and R480 at 20. Either may be picked, but
  // R530 and the two at distance 400 may not.
  auto theirs = Post("challenge", {{"token", other}, {"rating", 500}});
  EXPECT_TRUE(theirs.body["payload"]["name"] == "Me" || theirs.body["payload"]["name"] == "R480");
}

TEST_P(BackendTest, AnUploadReplacesThePlayersPreviousOneOfThatMode) {
  StartServer();
  json me = SignIn("player-1", "secret");
  auto& storage = server_->GetStorage();
  auto upload = ChallengeJson("Me", 999);
  // The rating used for matching and the actual rating are separate: 1200 has to come back
  // unchanged although the matching rating is 999.
  upload["actualRating"] = 1200;
  EXPECT_EQ(Post("postChallenge", {{"token", me}, {"payload", upload}, {"versusMode", 1}}).Error(), 0);
  EXPECT_EQ(Post("postChallenge", {{"token", me}, {"payload", ChallengeJson("Me", 300)}, {"versusMode", 1}}).Error(), 0);
  EXPECT_EQ(Post("postChallenge", {{"token", me}, {"payload", upload}, {"versusMode", 2}}).Error(), 0);
  // Three uploads leave two rows: in mode 1 the 300 replaced the 999, and the 999 of mode 2 stands
  // beside it.
  EXPECT_EQ(storage.CountChallenges(), 2);
  // Asks for up to five and gets the two that exist, nearest first: 999 at distance 0, then 300 at
  // distance 699. With 0 as the last argument the player's own uploads are included.
  auto stored = storage.FindNearestChallenges(999, 5, 0);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].rating, 999);
  EXPECT_EQ(stored[0].actualRating, 1200);
  EXPECT_EQ(stored[1].rating, 300);
}

TEST_P(BackendTest, RefusesAbuseAndStoresNothing) {
  // A small limit lets the oversized upload further down stay at a few kilobytes.
  options_.settings.maxBodyBytes = 4096;
  StartServer();
  json token = SignIn("player-1", "secret");
  auto& storage = server_->GetStorage();
  // Starts from an acceptable challenge and changes a single member, so a refusal can only be due
  // to that member.
  auto withMember = [&](const char* key, json value) {
    auto c = ChallengeJson("Fine", 500);
    c[key] = value;
    return json{{"token", token}, {"payload", c}, {"versusMode", 1}};
  };
  // Each row breaks one rule. Malformed input has to give 400 and a lack of permission 403. Some
  // values have the right type but lie out of range, such as a rating of 1500 or a level of 2 to
  // the power of 40, which does not fit in 32 bits.
  struct Case {
    const char* what;
    const char* route;
    json body;
    int status;
  } cases[] = {
      {"rating as text", "challenge", {{"token", token}, {"rating", "500"}}, 400},
      {"rating above the cap", "challenge", {{"token", token}, {"rating", 1500}}, 400},
      {"count too large", "challengeMulti", {{"token", token}, {"rating", 5}, {"count", 1000}}, 400},
      {"payload as text", "postChallenge", {{"token", token}, {"payload", "tank"}, {"versusMode", 1}}, 400},
      {"isVip as text", "postChallenge", withMember("isVip", "yes"), 400},
      {"unknown tank", "postChallenge", withMember("tankId", "tank9"), 400},
      {"negative skin", "postChallenge", withMember("skin", -1), 400},
      {"huge level", "postChallenge", withMember("tankLevel", 1LL << 40), 400},
      {"bad country", "postChallenge", withMember("countryCode", "XX"), 400},
      {"SQL in the name", "postChallenge", withMember("name", "x'); DROP TABLE challenges;--"), 400},
      {"blank in the name", "postChallenge", withMember("name", "two words"), 400},
      {"versus mode 3", "postChallenge", {{"token", token}, {"payload", ChallengeJson("Fine", 5)}, {"versusMode", 3}}, 400},
      {"saveData as number", "postSaveGame", {{"token", token}, {"saveData", 12}}, 400},
      {"saveData not Base64", "postSaveGame", {{"token", token}, {"saveData", "not base64!"}}, 400},
      {"token as text", "fetchSaveGame", {{"token", "abc"}}, 400},
      {"player id as number", "connectWithGooglePlayGames", {{"playerId", 7}, {"authCode", "x"}}, 400},
      {"admin route without the secret", "adminForceInsertChallenge", {{"payload", ChallengeJson("Admin", 5)}}, 403},
  };
  for (const auto& c : cases) {
    auto a = Post(c.route, c.body);
    EXPECT_EQ(a.status, c.status) << c.what;
    // The game also reads the error code in the body, so an HTTP failure status with error 0 would
    // not do.
    EXPECT_NE(a.Error(), 0) << c.what;
  }
  auto wrongSecret = Post("adminForceInsertChallenge", {{"payload", ChallengeJson("Admin", 5)}}, {{"X-Admin-Secret", "guess"}});
  EXPECT_EQ(wrongSecret.status, 403);
  EXPECT_EQ(wrongSecret.body["success"], false);

  // 8192 letters A are well-formed Base64, as the length is a multiple of four, so only the size
  // can be the reason for the 413.
  std::string big = json{{"token", token}, {"saveData", std::string(8192, 'A')}}.dump();
  auto tooLarge = PostRaw("postSaveGame", big);
  EXPECT_EQ(tooLarge.status, 413);
  EXPECT_EQ(tooLarge.Error(), 1);
  auto notJson = PostRaw("challenge", "rating=5");
  EXPECT_EQ(notJson.status, 400);
  EXPECT_EQ(notJson.Error(), 1);
  EXPECT_EQ(PostRaw("dropTables", "{}").status, 404);

  // Checked after all the refusals, so a request that was answered with an error but still wrote a
  // row or a save would show here.
  EXPECT_EQ(storage.CountChallenges(), 0);
  EXPECT_EQ(Post("fetchSaveGame", {{"token", token}}).Error(), 6);

  // A name full of SQL is only text to a sign-in: it does not reach another player.
  json quoted = SignIn("player-1'OR'1'='1", "other");
  EXPECT_EQ(Post("fetchSaveGame", {{"token", quoted}}).Error(), 6);
  // The same payload that was refused twice above now goes in, which shows that those refusals
  // were about the secret and not about the challenge.
  auto admin = AdminInsert(ChallengeJson("Admin", 5));
  EXPECT_EQ(admin.body["success"], true);
  EXPECT_EQ(storage.CountChallenges(), 1);
}

TEST_P(BackendTest, AStolenPlayerIdWithAnotherCredentialIsRefused) {
  StartServer();
  json owner = SignIn("player-1", "owner-secret");
  Post("postSaveGame", {{"token", owner}, {"saveData", "AAAA"}});
  // The first sign-in ties the id to its credential. An empty credential has to fail like a wrong
  // one and must not count as no check asked for.
  for (const char* credential : {"thief-secret", ""}) {
    auto a = Post("connectWithGooglePlayGames", {{"playerId", "player-1"}, {"authCode", credential}});
    EXPECT_EQ(a.status, 403);
    EXPECT_EQ(a.Error(), 2);
    EXPECT_FALSE(a.body.contains("sessionToken"));
  }
  // The owner is unaffected.
  EXPECT_EQ(Post("fetchSaveGame", {{"token", SignIn("player-1", "owner-secret")}}).body["saveData"], "AAAA");
}

TEST_P(BackendTest, FacebookLinksToTheSignedInPlayerUntilDisconnected) {
  StartServer();
  // Has to follow StartServer, because the verifier is set on the running server and uses its
  // storage. The lambda accepts exactly one token per user id, for example fb-token-of-1001 for
  // 1001.
  server_->SetVerifier(std::make_unique<CheckingVerifier>(
      server_->GetStorage(), [](std::string_view user, std::string_view token) { return token == "fb-token-of-" + std::string(user); }));
  json gpg = SignIn("player-1", "secret");
  Post("postSaveGame", {{"token", gpg}, {"saveData", "QUJD"}});
  auto linked = Post("connectWithFacebook", {{"token", gpg}, {"facebookTokenString", "fb-token-of-1001"}, {"userId", "1001"}});
  ASSERT_EQ(linked.Error(), 0);
  // The valid session decides which player gets the link, so no new player is made even though
  // this Facebook id is seen for the first time.
  EXPECT_FALSE(linked.body["newUser"]);

  // From another install, the same Facebook login reaches the same player and save.
  json none = {{"sequence", 0}, {"token", ""}, {"expirationTimeUtc", ""}};
  auto fresh = Post("connectWithFacebook", {{"token", none}, {"facebookTokenString", "fb-token-of-1001"}, {"userId", "1001"}});
  ASSERT_EQ(fresh.Error(), 0);
  json otherInstall = fresh.body["sessionToken"];
  EXPECT_EQ(Post("fetchSaveGame", {{"token", otherInstall}}).body["saveData"], "QUJD");
  EXPECT_EQ(Post("connectWithFacebook", {{"facebookTokenString", "stolen"}, {"userId", "1001"}}).Error(), 2);
  // A signed-in stranger cannot link someone else's Facebook id with a made-up token.
  json stranger = SignIn("player-2", "secret-2");
  EXPECT_EQ(Post("connectWithFacebook", {{"token", stranger}, {"facebookTokenString", "any"}, {"userId", "2002"}}).Error(), 2);

  EXPECT_EQ(Post("disconnectFromFacebook", {{"token", gpg}}).Error(), 0);
  // Unlinking ends what the link gave: the other install can neither read nor overwrite the save.
  EXPECT_EQ(Post("fetchSaveGame", {{"token", otherInstall}}).Error(), 3);
  EXPECT_EQ(Post("postSaveGame", {{"token", otherInstall}, {"saveData", "WFla"}}).Error(), 3);
  // Only sessions that came through the link end; the Google Play session that asked for the
  // unlinking goes on working.
  EXPECT_EQ(Post("fetchSaveGame", {{"token", gpg}}).body["saveData"], "QUJD");
  // The Facebook id is free again after the unlinking, so it now starts a new player, who has no
  // save (error 6 below).
  auto after = Post("connectWithFacebook", {{"facebookTokenString", "fb-token-of-1001"}, {"userId", "1001"}});
  EXPECT_TRUE(after.body["newUser"]);
  EXPECT_EQ(Post("fetchSaveGame", {{"token", after.body["sessionToken"]}}).Error(), 6);
}

TEST_P(BackendTest, FacebookIsRefusedWithoutAVerifierThatChecksItsTokens) {
  StartServer();  // the shipped verifier: first use, which cannot check a Facebook token
  json gpg = SignIn("player-1", "secret");
  json none = {{"sequence", 0}, {"token", ""}, {"expirationTimeUtc", ""}};
  // Tried both with a session, where it would link, and without one, where it would sign in.
  for (const json& token : {gpg, none}) {
    auto a = Post("connectWithFacebook", {{"token", token}, {"facebookTokenString", "whatever"}, {"userId", "1001"}});
    EXPECT_EQ(a.status, 403);
    EXPECT_EQ(a.Error(), 2);
  }
  // A refused attempt must not leave an identity behind, or a later login could find it.
  EXPECT_FALSE(server_->GetStorage().FindIdentity(server::Provider::Facebook, "1001"));
}

TEST_P(BackendTest, DeviceAndGameCenterSignInsWork) {
  StartServer();
  auto device = Post("authenticateWithDeviceId", {{"deviceId", "0123456789abcdef0123"}});
  EXPECT_EQ(device.Error(), 0);
  EXPECT_TRUE(device.body["newUser"]);
  EXPECT_FALSE(Post("authenticateWithDeviceId", {{"deviceId", "0123456789abcdef0123"}}).body["newUser"]);
  // Refused with 400 for its form, before it could become a player of its own.
  EXPECT_EQ(Post("authenticateWithDeviceId", {{"deviceId", "short"}}).status, 400);
  json gc = {{"playerId", "G:1"}, {"bundleId", "b"}, {"publicKeyUrl", "u"}, {"signature", "sig"}, {"salt", "s"}, {"timeStamp", 5}};
  EXPECT_EQ(Post("connectWithGameCenter", gc).Error(), 0);
  // Everything else stays the same, so the changed signature alone turns the sign-in into error 2.
  gc["signature"] = "other";
  EXPECT_EQ(Post("connectWithGameCenter", gc).Error(), 2);
  auto multi = Post("postMultiChallenge", {{"token", device.body["sessionToken"]},
                                           {"payload", json::array({ChallengeJson("A", 5), ChallengeJson("B", 6)})},
                                           {"versusMode", 2}});
  EXPECT_EQ(multi.Error(), 0);
}

TEST_P(BackendTest, RacingFirstSignInsMakeOnePlayer) {
  StartServer();
  std::vector<std::thread> threads;
  // Each thread writes only its own element, so no lock is needed. The flags are int because the
  // elements of a vector of bool share bytes and could not be written at the same time. A result
  // left at -1 fails the check below.
  std::vector<int> results(8, -1), newUsers(8, 0);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      auto a = Post("connectWithGooglePlayGames", {{"playerId", "racer"}, {"authCode", "same"}});
      results[i] = a.Error();
      newUsers[i] = a.body.value("newUser", false) ? 1 : 0;
    });
  for (auto& t : threads) t.join();
  for (int r : results) EXPECT_EQ(r, 0);
  // The seven that lose the race have to find the winner's player and sign in to it, not fail on
  // the duplicate id.
  EXPECT_EQ(std::count(newUsers.begin(), newUsers.end(), 1), 1);
}

TEST_P(BackendTest, SeedsBotsForEveryTankAcrossTheRatingRange) {
  options_.seedBotsPerTank = 4;
  StartServer();
  auto& storage = server_->GetStorage();
  // Nine tanks with four bots each make 36.
  EXPECT_EQ(storage.CountOwnerlessChallenges(), 36);
  auto all = storage.FindNearestChallenges(0, 100, 0);
  std::set<std::string> tanks;
  // Both start outside the expected bounds, so the checks below fail if no row comes back.
  int lowest = 1000, highest = -1;
  for (const auto& c : all) {
    tanks.insert(c.tankId);
    lowest = std::min(lowest, c.rating);
    highest = std::max(highest, c.rating);
  }
  EXPECT_EQ(tanks.size(), 9u);
  EXPECT_LE(lowest, 15);
  EXPECT_GE(highest, 985);
  // Seeding again (a restart) adds nothing.
  server_.reset();
  StartServer();
  // Fetched anew, because the storage reference above belonged to the server that was reset.
  EXPECT_EQ(server_->GetStorage().CountOwnerlessChallenges(), 36);
}

TEST_P(BackendTest, LogsOneLinePerRequestWithoutTokensOrSaves) {
  StartServer();
  LogCapture log;
  json token = SignIn("player-1", "secret");
  Post("postSaveGame", {{"token", token}, {"saveData", "U0VDUkVUU0FWRQ=="}});
  PostRaw("challenge", "not json");
  server_->Stop();  // the request threads have written their lines
  // The three are the sign-in, the save upload and the body that is not JSON; a refused request is
  // logged too.
  EXPECT_EQ(log.Count("backend: POST /api/vtr/"), 3);
  EXPECT_EQ(log.Count("backend: POST /api/vtr/postSaveGame 200"), 1);
  EXPECT_EQ(log.Count("backend: POST /api/vtr/challenge 400"), 1);
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.find(token["token"].get<std::string>()), std::string::npos) << line;
    // Searched without the closing equals signs, so a line that holds the save without its padding
    // is caught as well.
    EXPECT_EQ(line.find("U0VDUkVUU0FWRQ"), std::string::npos) << line;
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
}

// Each answer names its request, and the log line says the same id and who asked, so a
// player's report can be matched to the server's line.
TEST_P(BackendTest, EveryAnswerCarriesARequestIdThatItsLogLineNames) {
  StartServer();
  LogCapture log;
  auto given = PostRaw("challenge", "{}", {{"X-Request-Id", "report-42.a_b"}});
  // Holds a space and a terminal control sequence, which would act on the screen of whoever reads
  // the log if it were copied there.
  auto hostile = PostRaw("challenge", "{}", {{"X-Request-Id", "bad id\x1b[2J"}});
  auto tooLong = PostRaw("challenge", "{}", {{"X-Request-Id", std::string(65, 'a')}});
  auto plain1 = PostRaw("challenge", "{}");
  auto plain2 = PostRaw("challenge", "{}");
  server_->Stop();
  // Gives an empty string when the header is absent, which the ASSERT in the loop turns into a
  // failure.
  auto idOf = [](const Answer& a) {
    auto it = a.headers.find("X-Request-Id");
    return it == a.headers.end() ? std::string() : it->second;
  };
  EXPECT_EQ(idOf(given), "report-42.a_b");
  for (const Answer* a : {&hostile, &tooLong, &plain1, &plain2}) {
    const std::string id = idOf(*a);
    ASSERT_FALSE(id.empty());
    EXPECT_NE(id.find('-'), std::string::npos) << id;  // the server's own form
    EXPECT_EQ(log.Count("id=" + id + " client=127.0.0.1"), 1) << id;
  }
  EXPECT_NE(idOf(plain1), idOf(plain2));
  EXPECT_EQ(log.Count("id=report-42.a_b client=127.0.0.1"), 1);
  // The refused id must not be logged in any other place either, such as a note about why it was
  // replaced.
  EXPECT_EQ(log.Count("bad id"), 0);
}

}  // namespace
}  // namespace vt::testing

namespace vt::testing {
namespace {

TEST(BackendTls, ServesHttpsWhenACertificateAndKeyAreConfigured) {
  // An array and not a pointer to the literal, because mkdtemp writes the chosen name over the X
  // characters.
  char tmpl[] = "/tmp/vt-tls-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  // Makes a self-signed certificate valid for one day. The -nodes option leaves the key without a
  // passphrase, so the server can load it without asking.
  std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
                    (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() + "' > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "the openssl tool is not installed to make a test certificate";
  server::ServerOptions options;
  options.database = "sqlite:" + (dir / "tls.db").string();
  options.tlsCertPath = (dir / "cert.pem").string();
  options.tlsKeyPath = (dir / "key.pem").string();
  options.settings.threads = 2;
  std::string error;
  auto server = server::BackendServer::Start(options, &error);
  ASSERT_TRUE(server) << error;
  // rfind with position 0 can only match at the start, so this tests for the prefix; the port
  // after it varies.
  EXPECT_EQ(server->BaseUrl().rfind("https://127.0.0.1:", 0), 0u);
  httplib::SSLClient c("127.0.0.1", server->Port());
  c.enable_server_certificate_verification(false);  // self-signed for the test
  c.set_connection_timeout(5);
  auto res = c.Get("/api/vtr/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(nlohmann::json::parse(res->body)["error"], 0);
  server.reset();
  // With a key file that does not exist, Start has to give no server and name TLS in the error,
  // not fall back to plain HTTP. The first server is gone by then, so its port and database cannot
  // be the cause.
  options.tlsKeyPath = (dir / "missing.pem").string();
  EXPECT_FALSE(server::BackendServer::Start(options, &error));
  EXPECT_NE(error.find("TLS"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vt::testing
