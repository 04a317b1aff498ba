// What a player's file system can put where a save should be: every oddity loads the last good
// progress, start-up never throws, and the next save lands somewhere it will be read from.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "engine/core/log.h"
#include "game/save/save_codec.h"
#include "game/save/save_settings.h"
#include "tests/game/save/save_test_support.h"

namespace vt::test {
namespace fs = std::filesystem;

namespace {

using SaveOdditiesTest = SaveFolderTest;

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void WriteSave(const fs::path& p, int coins, std::chrono::hours age) {
  SaveStore s;
  s.Set("coins", coins);
  SaveFolderTest::WriteFile(p, SaveCodec::EncodeFile(s, SaveSettings::Get().keys));
  fs::last_write_time(p, fs::file_time_type::clock::now() - age);
}

void MakeDirectory(const fs::path& p, std::chrono::hours age) {
  fs::create_directories(p / "inside");
  fs::last_write_time(p, fs::file_time_type::clock::now() - age);
}

// Makes the folder refuse new files, also for root (whose permission bits are ignored): the
// immutable attribute there. False when neither works here.
bool MakeReadOnly(const fs::path& dir, bool readOnly) {
  if (geteuid() != 0) {
    fs::permissions(dir, readOnly ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all);
    return true;
  }
  std::string cmd = std::string("chattr ") + (readOnly ? "+i" : "-i") + " '" + dir.string() + "' 2>/dev/null";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace

TEST_F(SaveOdditiesTest, EachOddityLoadsTheLastGoodProgressAndTheNextSaveLands) {
  using std::chrono::hours;
  struct Case {
    const char* name;
    std::function<bool(const fs::path&)> arrange;  // false: the case cannot be set up here
    int coins;                                     // what the player has after start-up
    int linesAtStart = 1;                          // the file that could not be read, said once
  } cases[] = {
      {"a directory at the primary",
       [](const fs::path& d) {
         WriteSave(d / "vtrsavebackup", 5, hours(2));
         MakeDirectory(d / "vtrsavedata", hours(1));
         return true;
       },
       5},
      {"a newer directory at the secondary",
       [](const fs::path& d) {
         WriteSave(d / "vtrsavedata", 5, hours(2));
         MakeDirectory(d / "vtrsavebackup", hours(0));
         return true;
       },
       5},
      {"an older directory at the secondary",
       [](const fs::path& d) {
         WriteSave(d / "vtrsavedata", 5, hours(0));
         MakeDirectory(d / "vtrsavebackup", hours(3));
         return true;
       },
       5, 0},  // the newer primary is read first and is fine
      {"a FIFO at the primary",
       [](const fs::path& d) {
         WriteSave(d / "vtrsavebackup", 5, hours(2));
         return mkfifo((d / "vtrsavedata").c_str(), 0600) == 0;
       },
       5},
      {"a 500 MB file at the primary",
       [](const fs::path& d) {
         WriteSave(d / "vtrsavebackup", 5, hours(2));
         FILE* f = std::fopen((d / "vtrsavedata").c_str(), "w");
         const bool ok = f && ftruncate(fileno(f), 500LL << 20) == 0;
         if (f) std::fclose(f);
         return ok;
       },
       5},
      {"an unreadable newer primary",
       [](const fs::path& d) {
         if (geteuid() == 0) return false;  // root reads mode 000 files all the same
         WriteSave(d / "vtrsavebackup", 4, hours(2));
         WriteSave(d / "vtrsavedata", 5, hours(0));
         fs::permissions(d / "vtrsavedata", fs::perms::none);
         return true;
       },
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TankPrefs::Reset();
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (!c.arrange(dir)) {
      std::printf("[ SKIPPED  ] %s: cannot be set up as this user (root reads every file)\n", c.name);
      continue;
    }
    LogCapture log;
    const long rssBefore = PeakRssKb();
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_NO_THROW(TankPrefs::Initialize());
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_LT(PeakRssKb() - rssBefore, 100 * 1024);
    EXPECT_EQ(TankPrefs::GetInt("coins", -1), c.coins);
    EXPECT_TRUE(TankPrefs::LocalLoadSucceeded());
    EXPECT_EQ(log.Count("save: "), c.linesAtStart);

    // Two more saves: each lands where the next start-up reads it.
    for (int coins : {c.coins + 1, c.coins + 2}) {
      TankPrefs::SetInt("coins", coins);
      TankPrefs::Save();
      TankPrefs::Reset();
      ASSERT_NO_THROW(TankPrefs::Initialize());
      EXPECT_EQ(TankPrefs::GetInt("coins", -1), coins);
    }
    std::error_code ec;
    fs::permissions(dir / "vtrsavedata", fs::perms::owner_all, ec);
  }
}

TEST_F(SaveOdditiesTest, AReadOnlyFolderKeepsTheProgressInMemoryUntilASaveLands) {
  WriteSave(dir / "vtrsavedata", 5, std::chrono::hours(1));
  TankPrefs::Initialize();
  ASSERT_EQ(TankPrefs::GetInt("coins"), 5);
  if (!MakeReadOnly(dir, true)) GTEST_SKIP() << "cannot make a folder read-only here (no chattr as root)";
  LogCapture log;
  TankPrefs::SetInt("coins", 6);
  TankPrefs::Save();
  MakeReadOnly(dir, false);
  // Both files were tried, each failure said once; nothing on disk changed.
  EXPECT_EQ(log.Count("save: cannot write"), 2);
  EXPECT_EQ(TankPrefs::GetInt("coins"), 6);
  EXPECT_FALSE(fs::exists(dir / "vtrsavebackup"));

  TankPrefs::Save();  // writable again: this one lands
  TankPrefs::Reset();
  TankPrefs::Initialize();
  EXPECT_EQ(TankPrefs::GetInt("coins"), 6);
}

TEST_F(SaveOdditiesTest, AWriteThatFailsAtOneLocationLandsAtTheOtherAndSaysSo) {
  TankPrefs::Initialize();
  TankPrefs::SetInt("coins", 1);
  TankPrefs::Save();  // the primary
  fs::create_directories(dir / "vtrsavebackup" / "inside");
  LogCapture log;
  TankPrefs::SetInt("coins", 2);
  TankPrefs::Save();
  EXPECT_EQ(log.Count("save: cannot write " + (dir / "vtrsavebackup").string()), 1);
  EXPECT_EQ(log.Count("save: "), 1);
  TankPrefs::Reset();
  TankPrefs::Initialize();
  EXPECT_EQ(TankPrefs::GetInt("coins"), 2);
}

}  // namespace vt::test
