// Reconciling the local store with the cloud copy after a sign-in, against the real backend.
#include "game/save/save_codec.h"
#include "game/save/save_settings.h"
#include "tests/game/online/online_test_support.h"

namespace vt::testing {
namespace {

using CloudSyncTest = OnlineTest;
// Each test runs twice, once per storage backend, against a server the fixture starts. A test
// prepares the local store, may post a cloud save over plain HTTP, and then starts the client and
// steps frames until the sync settles. The posting has to come before MakeClient, because the
// client looks for a cloud copy once it has signed in. The front end's preset choice answers the
// popup from inside the call that opens it, so no test has to click anything.
INSTANTIATE_TEST_SUITE_P(Storage, CloudSyncTest, ::testing::Values("sqlite", "postgresql"), BackendName);

// Every cloud copy carries the same month-first lastSaved, which the first test expects back from
// CloudFileTime as 20 December 2026, 08:30.
SaveStore Store(std::initializer_list<std::pair<const char*, int>> ints) {
  SaveStore s;
  s.Set("lastSaved", std::string("12/20/2026 08:30:00"));
  for (const auto& [k, v] : ints) s.Set(k, v);
  return s;
}

// One cloud key ahead is enough for the offer: in the second row the local store leads 50 to 1 on
// tank3Cards, yet the missing tank5_unlocked still brings the popup.
TEST_P(CloudSyncTest, TheCloudCopyAheadOnATankKeyOffersTheChoice) {
  struct Case {
    const char* what;
    SaveStore cloud;
    std::vector<std::pair<const char*, int>> local;
    bool behind;
  };
  std::vector<Case> cases = {
      {"fewer tank3Cards", Store({{"tank3Cards", 12}}), {{"tank3Cards", 10}}, true},
      {"cloud-only tank5_unlocked", Store({{"tank5_unlocked", 1}, {"tank3Cards", 1}}), {{"tank3Cards", 50}}, true},
      {"tank0_unlocked is not compared", Store({{"tank0_unlocked", 1}, {"tank3Cards", 5}}), {{"tank3Cards", 5}}, false},
      {"ahead on every key", Store({{"tank1_unlocked", 1}, {"tank2Cards", 3}}), {{"tank1_unlocked", 1}, {"tank2Cards", 9}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs its own server, data folder and static state, or the account and save of the
    // row before would leak in. The framework's own SetUp and TearDown still run around the whole
    // loop.
    TearDown();
    SetUp();
    PrepareLocalStore();  // a fresh install: the local load found no file
    for (const auto& [k, v] : c.local) TankPrefs::SetInt(k, v);
    PostRawSave(SignInAsThisInstall(), SaveCodec::EncodeCloudText(c.cloud));
    // This has to follow SetUp, which replaces frontEnd with a fresh one whose choice is Leave.
    frontEnd.choice = TestFrontEnd::Choice::KeepLocal;

    auto& backend = MakeClient();
    uploads.Install();
    // Rows that are not behind never open a popup, so the wait also ends on a completed sync
    // instead of running into the time limit.
    ASSERT_TRUE(RunUntil([&] { return TankPrefs::HasCloudBeenFetched() && (frontEnd.cloudPopups > 0 || TankPrefs::CloudSyncComplete()); }));
    // A few spare frames let a second or unwanted popup show up before the count is checked.
    RunFrames(3);
    EXPECT_EQ(frontEnd.cloudPopups, c.behind ? 1 : 0);
    EXPECT_TRUE(TankPrefs::CloudSyncComplete());  // compared equal or ahead, or the player kept local
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_EQ(TankPrefs::CloudFileTime(), DateTime::FromCivil(2026, 12, 20, 8, 30, 0));

    // Uploads resume: the local store reaches the backend.
    TankPrefs::SaveAndSendToCloud(false);
    // Exactly one, so the sync itself must not have uploaded anything since the counter was
    // installed.
    ASSERT_EQ(uploads.sent, 1);
    ASSERT_TRUE(RunUntil([&] { return uploads.answered == 1; }));
    EXPECT_TRUE(uploads.lastOk);
    std::optional<FetchSaveGameResponse> fetched;
    backend.FetchSaveGame([&](const FetchSaveGameResponse& r) { fetched = r; });
    ASSERT_TRUE(RunUntil([&] { return fetched.has_value(); }));
    auto uploaded = SaveCodec::DecodeCloudText(fetched->saveData);
    ASSERT_TRUE(uploaded);
    // The kept local values must have replaced the cloud's: the first row reads back 10, not 12.
    for (const auto& [k, v] : c.local) {
      const SaveValue* value = uploaded->Find(k);
      ASSERT_NE(value, nullptr) << k;
      EXPECT_EQ(std::get<int32_t>(*value), v) << k;
    }
    // The test never sets this key; the upload adds it.
    const SaveValue* mark = uploaded->Find("localEncrypted");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(std::get<int32_t>(*mark), 1);
  }
}

// The popup call itself runs useCloud, so the values are checked without stepping further frames.
TEST_P(CloudSyncTest, ChoosingTheCloudCopyWritesItWithoutTheUploadMark) {
  PrepareLocalStore();
  TankPrefs::SetInt("tank3Cards", 10);
  SaveStore cloud = Store({{"tank3Cards", 12}, {"localEncrypted", 1}});
  // Non-ASCII text has to survive the encoding, the JSON transport and the load.
  cloud.Set("challengeName", std::string("Väinö"));
  PostRawSave(SignInAsThisInstall(), SaveCodec::EncodeCloudText(cloud));
  frontEnd.choice = TestFrontEnd::Choice::UseCloud;
  MakeClient();
  ASSERT_TRUE(RunUntil([&] { return frontEnd.cloudPopups == 1; }));
  EXPECT_EQ(TankPrefs::GetInt("tank3Cards"), 12);
  EXPECT_EQ(TankPrefs::GetString("challengeName"), "Väinö");
  EXPECT_EQ(frontEnd.refreshes, 1);
  EXPECT_TRUE(TankPrefs::CloudSyncComplete());

  // On disk at once, without "localEncrypted".
  bool sawFile = false;
  // Either path may hold the save. Files that are missing, undecodable or without the key are
  // skipped, and sawFile keeps the loop from passing with nothing checked.
  for (const auto& path : {TankPrefs::SavePath(), TankPrefs::SavePathAlt()}) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto onDisk = SaveCodec::DecodeFile(bytes, SaveSettings::Get().keys);
    if (!onDisk || !onDisk->Contains("tank3Cards")) continue;
    sawFile = true;
    EXPECT_EQ(std::get<int32_t>(*onDisk->Find("tank3Cards")), 12);
    EXPECT_FALSE(onDisk->Contains("localEncrypted"));
  }
  EXPECT_TRUE(sawFile);
}

TEST_P(CloudSyncTest, WithoutMenusTheOfferKeepsTheLocalCopyAndTimeRunsAgain) {
  PrepareLocalStore();
  TankPrefs::SetInt("tank3Cards", 10);
  PostRawSave(SignInAsThisInstall(), SaveCodec::EncodeCloudText(Store({{"tank3Cards", 12}})));
  OnlineServices::SetFrontEnd(nullptr);  // the default front end: nobody to ask
  LogCapture log;
  MakeClient();
  // The fixture's front end is detached and counts nothing here, so the log line is the sign that
  // the offer was made.
  ASSERT_TRUE(RunUntil([&] { return log.Contains("popup: CloudBackupPopup"); }));
  EXPECT_EQ(Time::timeScale, 1.f) << "the offer stopped time and nothing started it again";
  EXPECT_TRUE(TankPrefs::CloudSyncComplete());
  EXPECT_EQ(TankPrefs::GetInt("tank3Cards"), 10);
}

// Nobody signs in beforehand, so the client's own sign-in creates the account. The cloud then
// counts as fetched without a single fetch request.
TEST_P(CloudSyncTest, ANewBackendUserNeverSeesThePopup) {
  PrepareLocalStore();
  LogCapture log;
  auto& backend = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return backend.IsAuthenticated(); }));
  RunFrames(10);
  EXPECT_EQ(frontEnd.cloudPopups, 0);
  EXPECT_TRUE(TankPrefs::HasCloudBeenFetched());
  EXPECT_EQ(TankPrefs::GetInt("whatsNewSeen"), 1);
  // Nothing in the cloud to be behind: the new player's progress is backed up from the start.
  EXPECT_TRUE(TankPrefs::IsSafeToSendCloud());
  // The server is stopped first so that no request is still being served while the log is counted.
  server->Stop();
  EXPECT_EQ(log.Count("backend: POST /api/vtr/fetchSaveGame"), 0);
}

// Unlike a new user, an existing account has to be asked for its save once; the empty answer then
// completes the sync.
TEST_P(CloudSyncTest, AKnownPlayerWithoutACloudCopyIsInSyncWithoutAskingAgain) {
  PrepareLocalStore();
  SignInAsThisInstall();  // the account exists, but never uploaded
  LogCapture log;
  MakeClient();
  ASSERT_TRUE(RunUntil([&] { return TankPrefs::CloudSyncComplete(); }));
  // Twenty more frames give a retry time to appear as the log message or a second request.
  RunFrames(20);
  EXPECT_TRUE(TankPrefs::IsSafeToSendCloud());
  EXPECT_EQ(frontEnd.cloudPopups, 0);
  EXPECT_EQ(log.Count("Cloud save not yet gotten, will try again!"), 0);
  server->Stop();
  EXPECT_EQ(log.Count("backend: POST /api/vtr/fetchSaveGame"), 1);
}

}  // namespace
}  // namespace vt::testing
