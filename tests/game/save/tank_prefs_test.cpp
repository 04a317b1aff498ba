/*
 * Tests the local save store from its file format up to its recovery and cloud rules. Saves
 * alternate between vtrsavedata and vtrsavebackup, so one complete older file remains while the
 * other is replaced; loading tries the newer one first and then falls back. Most tests therefore
 * follow one path: set values, Save, Reset to forget the memory, Initialize to read the disk
 * again, and compare. The modification times of the files decide which is newer, so tests set them
 * explicitly where the order matters.
 */
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "game/save/player_data_manager.h"
#include "game/save/save_codec.h"
#include "game/save/save_settings.h"
#include "tests/game/save/save_test_support.h"

namespace vt::test {
namespace fs = std::filesystem;

using TankPrefsTest = SaveFolderTest;

namespace {
const ScramblingKeys& Keys() { return SaveSettings::Get().keys; }

// Reads a value straight from a file, past the store in memory. -1 stands for a file that does not
// decode as well as for a missing key, and std::get throws if the value is a text.
int FileInt(const fs::path& p, const char* key) {
  auto store = SaveCodec::DecodeFile(SaveFolderTest::ReadFile(p), Keys());
  if (!store) return -1;
  const SaveValue* v = store->Find(key);
  return v ? std::get<int32_t>(*v) : -1;
}

// Makes a file older, since two files written in quick succession may carry times too close to
// rank.
void Backdate(const fs::path& p, std::chrono::hours by) {
  fs::last_write_time(p, fs::file_time_type::clock::now() - by);
}
}  // namespace

TEST_F(TankPrefsTest, SettingsHoldTwoKeysOf126PrintableCharacters) {
  EXPECT_TRUE(Keys().Valid());
  EXPECT_NE(Keys().preSalt, Keys().postSalt);
}

TEST_F(TankPrefsTest, FirstStartAlternatesPrimarySecondaryPrimary) {
  TankPrefs::Initialize();
  EXPECT_TRUE(TankPrefs::IsInitialized());
  // An empty folder is a normal start: the store is initialized and usable, but no load has
  // succeeded.
  EXPECT_FALSE(TankPrefs::LocalLoadSucceeded());
  EXPECT_TRUE(TankPrefs::Data().Empty());
  EXPECT_EQ(TankPrefs::NextSaveLocation(), SaveLocation::Primary);

  TankPrefs::SetInt("n", 1);
  TankPrefs::Save();
  EXPECT_TRUE(fs::exists(dir / "vtrsavedata"));
  EXPECT_FALSE(fs::exists(dir / "vtrsavebackup"));
  TankPrefs::SetInt("n", 2);
  TankPrefs::Save();
  EXPECT_EQ(FileInt(dir / "vtrsavebackup", "n"), 2);
  TankPrefs::SetInt("n", 3);
  TankPrefs::Save();
  EXPECT_EQ(FileInt(dir / "vtrsavedata", "n"), 3);
  // The third save replaced the older file, n = 1, and left the second save as the fallback.
  EXPECT_EQ(FileInt(dir / "vtrsavebackup", "n"), 2);
  // A finished save leaves no temporary file behind.
  EXPECT_FALSE(fs::exists(dir / "vtrsavedata.tmp"));

  // The newer file (the primary) is read back first; the next save goes to the other one.
  Backdate(dir / "vtrsavebackup", std::chrono::hours(1));
  TankPrefs::Reset();
  TankPrefs::Initialize();
  EXPECT_EQ(TankPrefs::GetInt("n"), 3);
  EXPECT_EQ(TankPrefs::NextSaveLocation(), SaveLocation::Secondary);
}

TEST_F(TankPrefsTest, NewerButCorruptSecondaryFallsBackToPrimaryAndIsOverwrittenNext) {
  SaveStore good;
  good.Set("coins", 77);
  WriteFile(dir / "vtrsavedata", SaveCodec::EncodeFile(good, Keys()));
  // Two hours older, so the corrupt secondary is the one tried first.
  Backdate(dir / "vtrsavedata", std::chrono::hours(2));
  WriteFile(dir / "vtrsavebackup", "this is not a save file");

  TankPrefs::Initialize();
  EXPECT_TRUE(TankPrefs::LocalLoadSucceeded());
  EXPECT_EQ(TankPrefs::GetInt("coins"), 77);
  // The next save must go over the corrupt file; writing to the primary would put the only good
  // copy at risk.
  EXPECT_EQ(TankPrefs::NextSaveLocation(), SaveLocation::Secondary);
  TankPrefs::Save();
  EXPECT_EQ(FileInt(dir / "vtrsavebackup", "coins"), 77);
}

TEST_F(TankPrefsTest, RecoveryWalksBackupThenLegacyThenEmpty) {
  SaveStore backup;
  backup.Set("coins", 5);
  SaveStore legacy;
  legacy.Set("coins", 9);
  struct Case {
    const char* name;
    bool primaryBad, secondaryBad, backup, legacy;
    // Each source holds its own number (secondary 2, backup 5, legacy 9), so the value shows which
    // one was loaded; -1 means none.
    int coins;
    bool converted;
  } cases[] = {
      {"secondary when primary is corrupt", true, false, false, false, 2, false},
      {"backup when both are corrupt", true, true, true, true, 5, false},
      {"legacy, converted, when nothing else reads", true, true, false, true, 9, true},
      {"empty when nothing reads", true, true, false, false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TankPrefs::Reset();
    // Files left from the previous case would offer a source that this one says is absent.
    for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    SaveStore second;
    second.Set("coins", 2);
    WriteFile(dir / "vtrsavedata", "{broken");
    WriteFile(dir / "vtrsavebackup", c.secondaryBad ? "{also broken" : SaveCodec::EncodeFile(second, Keys()));
    Backdate(dir / "vtrsavebackup", std::chrono::hours(3));  // the older one, tried second
    if (c.backup) WriteFile(dir / "vtrsavebackupalt", SaveCodec::EncodeFile(backup, Keys()));
    // The legacy file is plain JSON, without the scrambling of the other saves.
    if (c.legacy) WriteFile(dir / "vtrsavegame", SaveCodec::ToJson(legacy));
    TankPrefs::Initialize();
    EXPECT_EQ(TankPrefs::GetInt("coins", -1), c.coins);
    // Only a load from the legacy file sets this mark.
    EXPECT_EQ(TankPrefs::GetInt("saveFileConverted"), c.converted ? 1 : 0);
    EXPECT_EQ(TankPrefs::LocalLoadSucceeded(), c.coins != -1);
  }
}

TEST_F(TankPrefsTest, ReadsEveryFormThatWasEverWritten) {
  SaveStore store;
  store.Set("coins", 1200);
  store.Set("challengeName", "Nimbus");
  const std::string json = SaveCodec::ToJson(store);
  // Keys come out in the order they were set and without spaces, so the text can be compared
  // exactly.
  EXPECT_EQ(json, R"({"coins":1200,"challengeName":"Nimbus"})");
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"current form", SaveCodec::EncodeFile(store, Keys())},
      {"plain JSON", json},
      {"plain JSON with surrounding white space", "  " + json + "\n"},
      {"Base64 of plain JSON (the cloud form)", SaveCodec::Base64Encode(json)},
      {"Base64 with a trailing line break", SaveCodec::Base64Encode(json) + "\r\n"},
      {"scrambled text without Base64", SaveCodec::Scramble(json, Keys())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = SaveCodec::DecodeFile(c.bytes, Keys());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, store);
  }
  EXPECT_FALSE(SaveCodec::DecodeFile("", Keys()));
  // Valid JSON is not enough: the root must be an object.
  EXPECT_FALSE(SaveCodec::DecodeFile("[1,2]", Keys()));
  EXPECT_FALSE(SaveCodec::DecodeFile("QUJD", Keys()));  // Base64 of "ABC"
}

TEST_F(TankPrefsTest, TextsKeepTheirExactCharactersAndEmptyTextsReadAsDefault) {
  // Covers two-, three- and four-byte UTF-8, characters that JSON must escape, a control character
  // and a long text.
  const std::string texts[] = {"Zoë Ångström", "Танкист", "坦克手", "🚀 rocket", "quote \" back \\ slash",
                               "tab\tnew\nline\x01", std::string(300, 'x')};
  TankPrefs::Initialize();
  for (size_t i = 0; i < std::size(texts); ++i) TankPrefs::SetString("t" + std::to_string(i), texts[i]);
  TankPrefs::SetString("empty", "");
  TankPrefs::Save();
  EXPECT_NE(ReadFile(dir / "vtrsavedata").find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            0u);
  TankPrefs::Reset();
  TankPrefs::Initialize();
  for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(TankPrefs::GetString("t" + std::to_string(i)), texts[i]);
  EXPECT_TRUE(TankPrefs::HasKey("empty"));
  // The key exists, yet an empty text gives the caller's default, just as a missing key would.
  EXPECT_EQ(TankPrefs::GetString("empty", "fallback"), "fallback");
  EXPECT_NE(SaveCodec::ToJson(TankPrefs::Data()).find(R"("empty":"")"), std::string::npos);
}

TEST_F(TankPrefsTest, TokenWalkKeepsIntegersAndTextsOnly) {
  auto store = SaveCodec::ParseJson(
      R"({"f":1.5,"b":true,"n":null,"i":-3,"s":"x","big":99999999999,"dup":1,"dup":2,"o":{"inner":4}})");
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->Contains("f"));
  EXPECT_FALSE(store->Contains("b"));
  // Unsupported kinds of value are dropped one by one; they do not make the whole parse fail.
  EXPECT_FALSE(store->Contains("n"));
  EXPECT_EQ(std::get<int32_t>(*store->Find("i")), -3);
  EXPECT_EQ(std::get<std::string>(*store->Find("s")), "x");
  EXPECT_EQ(std::get<int32_t>(*store->Find("big")), INT32_MAX);  // clamped, not wrapped negative
  // The last of two equal keys wins.
  EXPECT_EQ(std::get<int32_t>(*store->Find("dup")), 2);
  // Nested objects are flattened: the key inside "o" ends up beside the outer ones.
  EXPECT_EQ(std::get<int32_t>(*store->Find("inner")), 4);
  // The closing brace is missing, so there is no store at all, not a partial one.
  EXPECT_FALSE(SaveCodec::ParseJson(R"({"a":1)"));
}

TEST_F(TankPrefsTest, IntegersAreReadFromTextAndFallBackOnNonNumbers) {
  TankPrefs::Initialize();
  TankPrefs::SetString("num", "42");
  TankPrefs::SetString("word", "forty");
  TankPrefs::SetInt("n", 5);
  TankPrefs::SetString("n", "7");  // a text replaces the integer
  // A text of digits is converted on reading; "forty" is not a number and gives the default.
  EXPECT_EQ(TankPrefs::GetInt("num"), 42);
  EXPECT_EQ(TankPrefs::GetInt("word", -1), -1);
  EXPECT_EQ(TankPrefs::GetInt("missing", 9), 9);
  EXPECT_EQ(TankPrefs::GetInt("n"), 7);
}

TEST_F(TankPrefsTest, LastSavedIsTheLocalTimeInTheGeneralForm) {
  // Without a stored save time the result is the zero date.
  EXPECT_TRUE(TankPrefs::LocalFileTime().IsZero());
  TankPrefs::Initialize();
  now = DateTime::FromCivil(2026, 12, 23, 23, 59, 7);
  TankPrefs::Save();
  EXPECT_EQ(TankPrefs::GetString("lastSaved"), "12/23/2026 23:59:07");
  // The text holds whole seconds, and `now` has no fraction here, so it reads back equal.
  EXPECT_EQ(TankPrefs::LocalFileTime(), now);
}

TEST_F(TankPrefsTest, LongTermBackupOnlyAfterAGoodLoadAndAtMostEveryFiveDays) {
  const fs::path backup = dir / "vtrsavebackupalt";
  PlayerDataManager::SetBeenInAppBefore(true);
  TankPrefs::Initialize();  // nothing to load: the last load failed
  TankPrefs::CheckAndCreateLongtermBackup();
  EXPECT_FALSE(fs::exists(backup));

  TankPrefs::SetInt("coins", 1);
  TankPrefs::Save();
  // Success is judged by the last load, so the store must be loaded again from the file just
  // saved.
  TankPrefs::Reset();
  TankPrefs::Initialize();
  ASSERT_TRUE(TankPrefs::LocalLoadSucceeded());
  // The load is good now, which leaves this flag as the one condition that stops the backup.
  PlayerDataManager::SetBeenInAppBefore(false);
  TankPrefs::CheckAndCreateLongtermBackup();
  EXPECT_FALSE(fs::exists(backup));
  PlayerDataManager::SetBeenInAppBefore(true);
  TankPrefs::CheckAndCreateLongtermBackup();
  EXPECT_EQ(FileInt(backup, "coins"), 1);

  // The backup is written outside the alternation and must not shift the location of the next
  // save.
  const auto next = TankPrefs::NextSaveLocation();
  TankPrefs::SetInt("coins", 2);
  TankPrefs::CheckAndCreateLongtermBackup();
  EXPECT_EQ(FileInt(backup, "coins"), 1);  // fresh: left alone
  // One hour past the five days, so the backup is due again.
  Backdate(backup, std::chrono::hours(24 * 5 + 1));
  TankPrefs::CheckAndCreateLongtermBackup();
  EXPECT_EQ(FileInt(backup, "coins"), 2);
  EXPECT_EQ(TankPrefs::NextSaveLocation(), next);
  PlayerDataManager::SetBeenInAppBefore(false);
}

TEST_F(TankPrefsTest, ConvertOldSaveFileRunsOncePerStore) {
  TankPrefs::Initialize();
  // There is no old file here, yet the first call still sets the mark and saves; the mark makes
  // the second call return false.
  EXPECT_TRUE(TankPrefs::ConvertOldSaveFile());
  EXPECT_EQ(TankPrefs::GetInt("saveFileConverted"), 1);
  EXPECT_TRUE(fs::exists(dir / "vtrsavedata"));
  EXPECT_FALSE(TankPrefs::ConvertOldSaveFile());
}

// A store that the disk refuses stays in memory, and the refused file is the one retried.
TEST_F(TankPrefsTest, RefusedWritesLoseNothingAndRetryTheSameFile) {
  TankPrefs::Initialize();
  // These texts alone take 200 × 40 = 8000 bytes, far above the 1024-byte limit set below, so the
  // save cannot fit.
  for (int i = 0; i < 200; ++i) TankPrefs::SetString("k" + std::to_string(i), std::string(40, 'a'));
  TankPrefs::SetInt("coins", 1);
  TankPrefs::Save();  // primary now holds coins 1
  ASSERT_EQ(TankPrefs::NextSaveLocation(), SaveLocation::Secondary);
  TankPrefs::SetInt("coins", 2);

  // A file size limit of 1 KiB: the write hits EFBIG (the signal is ignored so it stays an error).
  struct sigaction ignore {}, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit tiny = old;
  // Only the soft limit is lowered. The hard limit stays, so an ordinary process may raise the
  // soft one again.
  tiny.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  TankPrefs::Save();
  // The limit holds for the whole process and is lifted before anything else is written.
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);

  // A failed save does not advance the location: going on to the primary would overwrite the last
  // good file.
  EXPECT_EQ(TankPrefs::NextSaveLocation(), SaveLocation::Secondary);
  EXPECT_EQ(TankPrefs::GetInt("coins"), 2);
  EXPECT_FALSE(fs::exists(dir / "vtrsavebackup"));
  // The partly written temporary file is removed as well.
  EXPECT_FALSE(fs::exists(dir / "vtrsavebackup.tmp"));
  EXPECT_EQ(FileInt(dir / "vtrsavedata", "coins"), 1);

  // The folder replaced by a plain file: nothing can be created in it.
  const fs::path blocked = dir / "blocked";
  WriteFile(blocked, "x");
  // The path leads through a plain file, so the folder cannot be created either.
  Paths::SetPersistent(blocked / "data");
  TankPrefs::Save();
  EXPECT_EQ(TankPrefs::NextSaveLocation(), SaveLocation::Secondary);
  Paths::SetPersistent(dir);

  TankPrefs::Save();
  // With the folder back, the same location is tried again and receives the value held in memory
  // since the first failure.
  EXPECT_EQ(FileInt(dir / "vtrsavebackup", "coins"), 2);
  EXPECT_EQ(TankPrefs::NextSaveLocation(), SaveLocation::Primary);
}

// A child process saves in a loop and is killed at a random moment; what loads afterwards is
// always one of the last completed saves.
TEST_F(TankPrefsTest, SurvivesBeingKilledMidSave200Times) {
  // Lives in memory shared by parent and child, so the counters outlast the killed child.
  // `started` is set before a save and `completed` after it; a kill between the two leaves them
  // one apart.
  struct Progress {
    std::atomic<int> started;
    std::atomic<int> completed;
  };
  // The mapping is shared, because fork would otherwise give the child a private copy whose
  // changes the parent never sees.
  auto* progress = static_cast<Progress*>(
      mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(progress, MAP_FAILED);
  // A kill stops the process, not the machine, so the page cache is as good as the disk here;
  // a memory-backed folder (when there is one) keeps 200 rounds of syncs quick.
  fs::path crashDir = dir;
  char shmTemplate[] = "/dev/shm/vt_save_XXXXXX";
  if (fs::is_directory("/dev/shm"))
    if (const char* made = mkdtemp(shmTemplate)) crashDir = made;
  Paths::SetPersistent(crashDir);
  int lastSeq = 0;
  int loadedLast = 0;
  for (int round = 0; round < 200; ++round) {
    progress->started = lastSeq;
    progress->completed = lastSeq;
    const int startSeq = lastSeq;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Drops the store inherited through fork and loads from disk, as a restarted game would.
      TankPrefs::Reset();
      TankPrefs::Initialize();
      // Makes the file larger, so that a save takes longer and a kill is more likely to land
      // inside it.
      for (int i = 0; i < 300; ++i) TankPrefs::SetString("pad" + std::to_string(i), "padding-padding-padding");
      // The loop has no exit: the child must not run on into the parent's code and ends only by
      // the kill.
      for (int seq = startSeq + 1;; ++seq) {
        TankPrefs::SetInt("seq", seq);
        progress->started = seq;
        TankPrefs::Save();
        progress->completed = seq;
      }
    }
    // Once it has completed one save of this round, kill it at a random moment after.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for the first save, but at most five seconds, so a child that never saves cannot hang
    // the test.
    while (progress->completed == startSeq && std::chrono::steady_clock::now() < limit) {
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(Random::Range(500, 6000));
    while (std::chrono::steady_clock::now() < deadline) {
    }
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so it can no longer touch the files read below.
    waitpid(child, &status, 0);

    const int completed = progress->completed;
    const int started = progress->started;
    TankPrefs::Reset();
    TankPrefs::Initialize();
    ASSERT_TRUE(TankPrefs::LocalLoadSucceeded()) << "round " << round;
    const int loaded = TankPrefs::GetInt("seq");
    // `started` may have reached the disk before the child could report it.
    const int oneBefore = std::max(startSeq, completed - 1);
    EXPECT_TRUE(loaded == completed || loaded == oneBefore || (loaded == started && started == completed + 1))
        << "round " << round << ": loaded " << loaded << ", completed " << completed << ", started " << started;
    // Continues above every number already used: if 16 was started but 15 loaded, the next child
    // begins at 17, so an old file cannot pass for a new save.
    lastSeq = std::max(started, loaded);
    loadedLast = loaded;
  }
  EXPECT_GT(loadedLast, 200);  // the children did save, many times
  munmap(progress, sizeof(Progress));
  Paths::SetPersistent(dir);
  if (crashDir != dir) fs::remove_all(crashDir);
}

TEST_F(TankPrefsTest, CloudUploadWaitsUntilItIsSafeAndCarriesLocalEncrypted) {
  TankPrefs::Initialize();
  TankPrefs::SetInt("coins", 10);
  TankPrefs::SaveAndSendToCloud(false);
  // Until a call has passed true, saving stays local.
  EXPECT_EQ(Recorded().calls.Count("Upload"), 0);
  TankPrefs::SaveAndSendToCloud(true);
  ASSERT_EQ(Recorded().calls.Count("Upload"), 1);
  auto sent = SaveCodec::DecodeCloudText(Recorded().lastUpload);
  ASSERT_TRUE(sent);
  EXPECT_EQ(std::get<int32_t>(*sent->Find("localEncrypted")), 1);
  // The local store carries the localEncrypted mark too, so both copies are equal.
  EXPECT_EQ(*sent, TankPrefs::Data());

  Recorded().uploadOk = false;
  // Passing false still uploads here, because the earlier true has opened the way; this second
  // upload is the one that fails.
  TankPrefs::SaveAndSendToCloud(false);
  EXPECT_FALSE(TankPrefs::CloudSyncComplete());
  TankPrefs::SaveAndSendToCloud(false);
  EXPECT_EQ(Recorded().calls.Count("Upload"), 2);  // a failed upload stops further ones
}

TEST_F(TankPrefsTest, CloudComparisonByTankProgress) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> local, cloud;
    // False as soon as the cloud leads in one compared key. In the second row local has 50 cards
    // against 1, but the unlock it lacks decides.
    bool complete;
  } cases[] = {
      {"cloud has more cards", {{"tank3Cards", 10}}, {{"tank3Cards", 12}}, false},
      {"cloud has an unlock local lacks", {{"tank3Cards", 50}}, {{"tank3Cards", 1}, {"tank5_unlocked", 1}}, false},
      {"local ahead everywhere", {{"tank3Cards", 12}, {"tank5_unlocked", 1}}, {{"tank3Cards", 10}}, true},
      {"tank0_unlocked is not compared", {}, {{"tank0_unlocked", 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TankPrefs::Reset();
    TankPrefs::Initialize();
    for (auto [k, v] : c.local) TankPrefs::SetInt(k, v);
    for (auto [k, v] : c.cloud) TankPrefs::CloudData().Set(k, v);
    // Starts from the opposite of the expected result, so the check after the fetch can pass only
    // if the status was really worked out.
    TankPrefs::SetCloudSyncComplete(!c.complete);
    TankPrefs::CheckCloudSyncStatus();  // not fetched: nothing happens
    EXPECT_EQ(TankPrefs::CloudSyncComplete(), !c.complete);
    TankPrefs::SetHasCloudBeenFetched(true);
    TankPrefs::CheckCloudSyncStatus();
    EXPECT_EQ(TankPrefs::CloudSyncComplete(), c.complete);
  }
}

TEST_F(TankPrefsTest, ChoosingTheCloudCopyWritesItAtOnceWithoutLocalEncrypted) {
  TankPrefs::Initialize();
  TankPrefs::SetInt("coins", 1);
  TankPrefs::CloudData().Set("coins", 500);
  TankPrefs::CloudData().Set("localEncrypted", 1);
  TankPrefs::OverrideLocalWithCloudData();
  EXPECT_TRUE(TankPrefs::CloudSyncComplete());
  EXPECT_EQ(TankPrefs::GetInt("coins"), 500);
  EXPECT_FALSE(TankPrefs::HasKey("localEncrypted"));
  // No Save was called: the override itself must have put the chosen data on disk.
  auto onDisk = SaveCodec::DecodeFile(ReadFile(dir / "vtrsavedata"), Keys());
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(std::get<int32_t>(*onDisk->Find("coins")), 500);
  EXPECT_FALSE(onDisk->Contains("localEncrypted"));
}

}  // namespace vt::test

namespace vt::test {

// Two saves in the same clock tick (a purchase saves, then the upgrade it paid for saves),
// or after the clock stepped back, must still load as the later one.
TEST_F(TankPrefsTest, TheLastSaveIsAlwaysTheNewerFile) {
  TankPrefs::Initialize();
  // Odd rounds give the first file the current time, even rounds a time ten minutes ahead. Each
  // round saves 2r - 1 and then 2r, so loading an odd number means that the wrong file was taken
  // as newer.
  for (int round = 1; round <= 4; ++round) {
    TankPrefs::SetInt("step", 2 * round - 1);
    TankPrefs::Save();
    // The next location is the one not just written, so the file of the last save is the other
    // one.
    const fs::path first = TankPrefs::NextSaveLocation() == SaveLocation::Primary ? dir / "vtrsavebackup" : dir / "vtrsavedata";
    // The file just written looks as new as, or newer than, anything written next.
    fs::last_write_time(first, fs::file_time_type::clock::now() + std::chrono::minutes(round % 2 ? 0 : 10));
    TankPrefs::SetInt("step", 2 * round);
    TankPrefs::Save();
    TankPrefs::Reset();
    TankPrefs::Initialize();
    EXPECT_EQ(TankPrefs::GetInt("step"), 2 * round) << "round " << round;
  }
}

}  // namespace vt::test
