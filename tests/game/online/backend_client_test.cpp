// BackendManager against the real backend on 127.0.0.1.
#include "game/online/embedded_backend.h"
#include "game/wire/wire_json.h"
#include "game/save/save_codec.h"
#include "tests/game/online/online_test_support.h"
#include "tests/server/checking_verifier.h"

namespace vt::testing {
namespace {

// Runs each TEST_P below once on SQLite and once on PostgreSQL, so both storages must give the
// same answers. The plain TESTs further down run once.
INSTANTIATE_TEST_SUITE_P(Storage, OnlineTest, ::testing::Values("sqlite", "postgresql"), BackendName);

TEST_P(OnlineTest, SignInThenArenaChallengesRoundTrip) {
  PrepareLocalStore();
  LogCapture log;
  auto& backend = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return backend.IsAuthenticated(); }));
  EXPECT_EQ(log.Count("Google Play Games authentication succeeded!"), 1);
  // The session survives a restart: it is in the credential store, not the save file.
  auto stored = nlohmann::json::parse(SecureStore::Get("sessionTokenKey").value_or("{}"));
  // If nothing was stored, the fallback "{}" still parses and has no token, so the comparison
  // fails instead of the parse throwing.
  EXPECT_EQ(stored["token"], backend.SessionToken().token);
  EXPECT_FALSE(TankPrefs::HasKey("sessionTokenKey"));

  auto& storage = server->GetStorage();
  // The opponents go straight into the server's storage, so the test does not need other signed-in
  // players to upload them.
  for (int rating : {999, 700, 400, 100}) storage.PutChallenge(std::nullopt, 1, MakeChallenge("Bot" + std::to_string(rating), rating));

  backend.GetChallenge(1500);  // sent as 999: the backend refuses anything above
  // The flag is already up when GetChallenge returns, before any frame has run, and drops once the
  // answer is in. The waits below rely on that.
  EXPECT_TRUE(backend.IsRequestingChallenge());
  ASSERT_TRUE(RunUntil([&] { return !backend.IsRequestingChallenge(); }));
  EXPECT_EQ(BackendManager::arenaMatchData.arenaPayload.name, "Bot999");
  EXPECT_EQ(log.Count("Challenge found successfully! Bot999 999"), 1);

  Challenge mine = MakeChallenge("Mine", 1200, "tank7");
  mine.actualRating = 1200;
  backend.SendChallenge(mine, GameMode::Arena2v2);
  // SendChallenge caps the rating in the caller's own object, while actualRating keeps the
  // uncapped 1200.
  EXPECT_EQ(mine.rating, 999);
  ASSERT_TRUE(RunUntil([&] { return log.Contains("Challenge sent successfully!"); }));
  bool foundMine = false;
  // Reads the server's storage directly, so the check covers what arrived and not only what the
  // client logged.
  for (const auto& c : storage.FindNearestChallenges(999, 10, 0))
    if (c.name == "Mine") {
      foundMine = true;
      EXPECT_EQ(c.rating, 999);
      EXPECT_EQ(c.actualRating, 1200);
      EXPECT_EQ(c.tankId, "tank7");
    }
  EXPECT_TRUE(foundMine);

  // Mine has a rating of exactly 999 and would be among the nearest, so its absence shows that a
  // player's own challenge is left out.
  backend.GetChallenges(999, 3);
  ASSERT_TRUE(RunUntil([&] { return !backend.IsRequestingChallenge(); }));
  ASSERT_EQ(BackendManager::arenaMultiMatchData.arenaPayload.size(), 3u);
  for (const auto& c : BackendManager::arenaMultiMatchData.arenaPayload) EXPECT_NE(c.name, "Mine");
  // A request for more opponents than exist fails as a whole: the payload ends up empty, with
  // neither the four available nor the three from the previous answer.
  backend.GetChallenges(999, 5);  // only four others exist
  ASSERT_TRUE(RunUntil([&] { return !backend.IsRequestingChallenge(); }));
  EXPECT_TRUE(BackendManager::arenaMultiMatchData.arenaPayload.empty());
  EXPECT_EQ(log.Count("Not enough challenges in the database."), 1);
  EXPECT_EQ(log.Count("Challenge was not found! NoChallengeFound"), 1);
}

TEST_P(OnlineTest, CloudSaveRoundTripKeepsNonAsciiText) {
  PrepareLocalStore();
  auto& backend = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return backend.IsAuthenticated(); }));
  SaveStore store;
  // One text and one number, so both kinds of value make the trip through the cloud encoding.
  store.Set("challengeName", std::string("Jürgen 坦克 Ünal"));
  store.Set("tank3Cards", 12);
  // Stays empty until the callback runs, which gives the loop something to wait for and tells "no
  // answer yet" apart from Ok.
  std::optional<BackendError> posted;
  backend.SendSaveGame(SaveCodec::EncodeCloudText(store), [&](const BackendResponse& r) { posted = r.error; });
  ASSERT_TRUE(RunUntil([&] { return posted.has_value(); }));
  EXPECT_EQ(*posted, BackendError::Ok);
  std::optional<FetchSaveGameResponse> fetched;
  backend.FetchSaveGame([&](const FetchSaveGameResponse& r) { fetched = r; });
  ASSERT_TRUE(RunUntil([&] { return fetched.has_value(); }));
  ASSERT_EQ(fetched->error, BackendError::Ok);
  auto back = SaveCodec::DecodeCloudText(fetched->saveData);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, store);
}

TEST_P(OnlineTest, WithoutATokenARequestFailsAtOnceWithoutTraffic) {
  LogCapture log;
  auto& backend = MakeClient(false);
  std::optional<BackendError> answer;
  backend.Send<ChallengeResponse>(std::make_shared<ChallengeRequest>(),
                                  [&](const ChallengeResponse& r) { answer = r.error; });
  // There is no RunUntil before this check: the callback has to run inside Send itself.
  ASSERT_TRUE(answer.has_value());  // before any frame
  EXPECT_EQ(*answer, BackendError::RequestNeedsAuthentication);
  backend.GetChallenge(300);
  EXPECT_FALSE(backend.IsRequestingChallenge());
  EXPECT_EQ(log.Count("Challenge was not found!"), 1);
  // The server is stopped before its log is searched, so the count is not taken while it is still
  // running.
  server->Stop();
  EXPECT_EQ(log.Count("backend: POST"), 0);
}

TEST_P(OnlineTest, AnInvalidTokenSignsInAgainAndTheCallbackRunsTwice) {
  PrepareLocalStore();
  LogCapture log;
  auto& backend = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return backend.IsAuthenticated(); }));
  // A copy is kept because signing in again replaces the client's token, and the two are compared
  // at the end.
  std::string firstToken = backend.SessionToken().token;
  // Only the server forgets the session. The client still holds its token and sends it, so the
  // refusal has to come back over the network.
  ExpireSessionsOnServer();

  std::vector<BackendError> answers;
  backend.FetchSaveGame([&](const FetchSaveGameResponse& r) { answers.push_back(r.error); });
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[0], BackendError::UnknownError);  // right after the re-send
  // This player never uploaded a save, so DataNotFound is the proper answer and shows that the
  // request got past the token check.
  EXPECT_EQ(answers[1], BackendError::DataNotFound);  // the re-sent request's own answer
  EXPECT_EQ(log.Count("Google Play Games authentication succeeded!"), 2);
  EXPECT_NE(backend.SessionToken().token, firstToken);
  // A few more frames give a third callback the chance to appear.
  RunFrames(5);
  EXPECT_EQ(answers.size(), 2u);
}

TEST_P(OnlineTest, AnswersThatAreNotJsonAreUnknownErrorsWithOneLogLine) {
  httplib::Server junk;
  junk.Post(R"(/api/vtr/(\w+))", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html>502 Bad Gateway</html>", "text/html");
  });
  int port = junk.bind_to_any_port("127.0.0.1");
  // Listening blocks until stop is called, so it gets its own thread. The test then waits until
  // the server is running before it sends anything.
  std::thread t([&] { junk.listen_after_bind(); });
  while (!junk.is_running()) std::this_thread::yield();

  LogCapture log;
  auto& backend = MakeClient(false);
  backend.baseAddress = "http://127.0.0.1:" + std::to_string(port) + "/api/vtr/";
  // The sign-in request is used because it can be sent without a session; a request that needs one
  // would be refused before it reached this server.
  auto request = std::make_shared<ConnectWithGooglePlayGamesRequest>();
  std::vector<BackendError> answers;
  backend.Send<SessionResponse>(request, [&](const SessionResponse& r) { answers.push_back(r.error); });
  ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }));
  // Stop has to come before join, since the thread does not return while the server is listening.
  junk.stop();
  t.join();
  EXPECT_EQ(answers, std::vector<BackendError>{BackendError::UnknownError});
  EXPECT_EQ(log.Count("Could not handle response from backend. Text was <html>502 Bad Gateway</html>"), 1);
}

TEST_P(OnlineTest, WithTheBackendDownSignInFailsAndTheGameGoesOnOffline) {
  PrepareLocalStore();
  server.reset();  // nobody listens at that address any more
  LogCapture log;
  auto& backend = MakeClient(false);
  // The address must be set before Initialize, which starts the sign-in.
  backend.baseAddress = "http://127.0.0.1:1/api/vtr/";
  backend.Initialize();
  ASSERT_TRUE(RunUntil([&] { return log.Contains("Google Play Games authentication failed!"); }));
  EXPECT_EQ(frontEnd.connectionErrors, 1);
  EXPECT_FALSE(backend.IsAuthenticated());
  EXPECT_FALSE(backend.HasConnected());
  // Saving and uploading go on without the backend: nothing is sent, nothing breaks.
  TankPrefs::SetInt("tank1Cards", 4);
  TankPrefs::SaveAndSendToCloud(false);
  EXPECT_EQ(TankPrefs::GetInt("tank1Cards"), 4);
  std::optional<BackendError> answer;
  backend.FetchCountryCode([&](const CountryCodeResponse& r) { answer = r.error; });
  // Checked without running a frame: with no session the request is refused on the spot, just as
  // it is when a backend is there.
  EXPECT_EQ(answer, BackendError::RequestNeedsAuthentication);
}

TEST_P(OnlineTest, ABackendGoneMidSessionIsReportedOnceAndUploadsResumeWhenItIsBack) {
  PrepareLocalStore();
  auto& backend = MakeClient();
  uploads.Install();
  // Both conditions are needed before the outage begins, so that the upload below is really
  // attempted and fails because of the missing server.
  ASSERT_TRUE(RunUntil([&] { return backend.IsAuthenticated() && TankPrefs::IsSafeToSendCloud(); }));
  // The port is read while the server still exists, because the restarted one must listen where
  // the client is still looking.
  const int port = server->Port();
  server.reset();

  TankPrefs::SetInt("tank2Cards", 7);
  TankPrefs::SaveAndSendToCloud(false);
  // An upload that fails also counts as answered; lastOk tells how it went.
  ASSERT_TRUE(RunUntil([&] { return uploads.answered == 1; }));
  EXPECT_FALSE(uploads.lastOk);
  EXPECT_FALSE(backend.HasConnected());
  EXPECT_EQ(frontEnd.connectionErrors, 1);
  // Later failures of the same outage say nothing more; the progress stays on the device.
  std::optional<BackendError> answer;
  backend.FetchCountryCode([&](const CountryCodeResponse& r) { answer = r.error; });
  ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer, BackendError::UnknownError);
  EXPECT_EQ(frontEnd.connectionErrors, 1);
  EXPECT_EQ(TankPrefs::GetInt("tank2Cards"), 7);

  // Back at the same address: the client notices by itself and the upload goes through.
  options.port = port;
  std::string error;
  server = server::BackendServer::Start(options, &error);
  ASSERT_TRUE(server) << error;
  // Nothing is saved again here, so the second upload has to come from the client itself. Some
  // attempts may fail first, hence "at least 2" and a check of the latest result, with a longer
  // limit of 15 seconds.
  ASSERT_TRUE(RunUntil([&] { return uploads.answered >= 2 && uploads.lastOk; }, std::chrono::seconds(15)));
  EXPECT_TRUE(backend.HasConnected());
  std::optional<FetchSaveGameResponse> fetched;
  backend.FetchSaveGame([&](const FetchSaveGameResponse& r) { fetched = r; });
  ASSERT_TRUE(RunUntil([&] { return fetched.has_value(); }));
  // The save is fetched back from the server, so the 7 set during the outage is shown to have
  // arrived there and not just to be on the device.
  auto stored = SaveCodec::DecodeCloudText(fetched->saveData);
  ASSERT_TRUE(stored && stored->Find("tank2Cards"));
  EXPECT_EQ(std::get<int32_t>(*stored->Find("tank2Cards")), 7);
  EXPECT_EQ(frontEnd.connectionErrors, 1);
}

TEST_P(OnlineTest, StartUpWithAnExplicitSignOutAndALocalSaveDoesNotSignIn) {
  PrepareLocalStore();
  TankPrefs::Save();
  // Save, reset and initialize again act out a restart: the values leave memory and come back from
  // the local save, which is what makes LocalLoadSucceeded true.
  TankPrefs::Reset();
  TankPrefs::Initialize();
  ASSERT_TRUE(TankPrefs::LocalLoadSucceeded());
  DeviceSettings::SetInt("explicitSignOut", 1);
  LogCapture log;
  auto& backend = MakeClient();
  // A sign-in that must not happen cannot be waited for, so a fixed number of frames is run
  // instead.
  RunFrames(30);
  EXPECT_FALSE(backend.IsAuthenticated());
  // The text is the shared start of the success and failure messages, so neither may appear.
  EXPECT_EQ(log.Count("Google Play Games authentication"), 0);
}

TEST_P(OnlineTest, FacebookConnectsLinksAndDisconnects) {
  // The stand-in login's tokens are 64 hex digits; Facebook's own check would be asked here.
  server->SetVerifier(std::make_unique<CheckingVerifier>(
      server->GetStorage(), [](std::string_view, std::string_view token) { return token.size() == 64; }));
  PrepareLocalStore();
  LogCapture log;
  auto& backend = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return backend.IsAuthenticated(); }));
  EXPECT_EQ(facebook.activations, 1);
  std::string token = backend.SessionToken().token;

  // Cancelling calls the failure callback but shows no error, while a failed login shows one.
  // Success comes last, so that the checks after the loop find a connected account.
  struct Case {
    FacebookStandIn::Outcome outcome;
    bool success;
    int popups;
    const char* logLine;
  } cases[] = {
      {FacebookStandIn::Outcome::Cancel, false, 0, nullptr},
      {FacebookStandIn::Outcome::Fail, false, 1, "Error when connecting with facebook: The Facebook login is not available"},
      {FacebookStandIn::Outcome::Success, true, 0, "Successfully connected to Facebook."},
  };
  for (const auto& c : cases) {
    facebook.nextOutcome = c.outcome;
    // The expected popups are per case, so the count starts again from zero each time.
    frontEnd.connectionErrors = 0;
    std::optional<bool> result;
    backend.ConnectWithFacebook([&] { result = true; }, [&] { result = false; });
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, c.success);
    EXPECT_EQ(frontEnd.connectionErrors, c.popups);
    if (c.logLine) {
      EXPECT_EQ(log.Count(c.logLine), 1);
    }
  }
  EXPECT_TRUE(backend.ConnectedWithFacebook());
  EXPECT_EQ(frontEnd.platforms, std::vector<std::string>{"Facebook"});
  EXPECT_EQ(backend.SessionToken().token, token);  // a held session is kept

  // The device forgets the account at once, and the checks run before any frame. The server is
  // told by a request whose 200 is awaited afterwards.
  backend.DisconnectWithFacebook();
  EXPECT_FALSE(backend.ConnectedWithFacebook());
  EXPECT_EQ(DeviceSettings::GetString("facebookId"), "");
  ASSERT_TRUE(RunUntil([&] { return log.Contains("backend: POST /api/vtr/disconnectFromFacebook 200"); }));
}

TEST_P(OnlineTest, TheOnlineGateRunsTheActionOnlyWithANetwork) {
  int ran = 0;
  frontEnd.reachable = false;
  // An action refused while offline is dropped, not queued: once the network is back, ran reaches
  // 1 and not 2.
  NeedToBeOnlinePopup::OnlineAction([&] { ++ran; });
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(frontEnd.needOnline, 1);
  frontEnd.reachable = true;
  NeedToBeOnlinePopup::OnlineAction([&] { ++ran; });
  NeedToBeOnlinePopup::DefaultAction();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(frontEnd.needOnline, 1);
}

TEST(BackendWire, RequestsWriteTheTokenFirstAndEmptyBeforeSignIn) {
  ConnectWithGooglePlayGamesRequest r;
  r.playerId = "p";
  r.authCode = "c";
  EXPECT_EQ(r.ToJsonText(),
            R"({"token":{"sequence":0,"token":"","expirationTimeUtc":""},"playerId":"p","authCode":"c"})");
  // An answer without an error code must not pass for success, so it reads as UnknownError while
  // the members that are present are still filled in.
  ChallengeResponse res;
  JsonDoc doc;
  doc.j = wire::Json::parse(R"({"message":"m","payload":{"name":"N","tankLevel":-1}})");
  res.Read(doc);
  EXPECT_EQ(res.error, BackendError::UnknownError);  // no "error" member
  EXPECT_EQ(res.payload.name, "N");
  EXPECT_EQ(res.payload.tankLevel, -1);

  BackendSessionToken t{1, "x", "2999-01-01T00:00:00Z"};
  EXPECT_TRUE(IsSessionTokenValid(t));
  // A date in the past, text that is no date and an empty string all make the token invalid.
  for (const char* bad : {"2001-01-01T00:00:00Z", "soon", ""}) {
    t.expirationTimeUtc = bad;
    EXPECT_FALSE(IsSessionTokenValid(t)) << bad;
  }
}

TEST(EmbeddedBackendTest, AFreshInstallGetsAnArenaOpponentFromTheEmbeddedBackend) {
  // mkdtemp writes the generated name over the X's, so it needs a writable array and not a string
  // literal.
  char tmpl[] = "/tmp/vt_embedded_XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  // The directory has to be set before Start, which creates the database file in it.
  Paths::SetPersistent(dir);
  std::string url = EmbeddedBackend::Start();
  ASSERT_FALSE(url.empty());
  EXPECT_EQ(EmbeddedBackend::Start(), url);  // once per run
  EXPECT_TRUE(std::filesystem::exists(dir / "backend.db"));
  // "embedded" gives the running server's address and "none" an empty one; any other setting is
  // taken as a host, with the API path added.
  EXPECT_EQ(ResolveBackendBaseUrl("embedded"), url);
  EXPECT_EQ(ResolveBackendBaseUrl("none"), "");
  EXPECT_EQ(ResolveBackendBaseUrl("https://tanks.example:8443"), "https://tanks.example:8443/api/vtr/");

  // stoi stops at the first character that is not a digit, so a path after the port does no harm.
  auto port = std::stoi(url.substr(url.rfind(':') + 1));
  httplib::Client c("127.0.0.1", port);
  auto signIn = c.Post("/api/vtr/connectWithGooglePlayGames", R"({"playerId":"fresh","authCode":"s"})", "application/json");
  auto token = nlohmann::json::parse(signIn->body)["sessionToken"];
  // The bottom, middle and top of the rating range. Nothing was uploaded here, so error 0 means a
  // new database already holds three opponents for each.
  for (int rating : {0, 500, 999}) {
    nlohmann::json body = {{"token", token}, {"rating", rating}, {"count", 3}};
    auto res = c.Post("/api/vtr/challengeMulti", body.dump(), "application/json");
    EXPECT_EQ(nlohmann::json::parse(res->body)["error"], 0) << rating;
  }
  // The server is stopped before the directory holding its database is deleted.
  EmbeddedBackend::Stop();
  EXPECT_FALSE(EmbeddedBackend::Running());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vt::testing
