/*
 * Runs VersionControl::Process on stores left by different earlier versions and checks the keys it
 * migrates, the popup it opens and the scheduled reward it removes. Each case starts from a reset
 * store and a cleared call record, so no case sees another's keys or calls.
 */
#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/node.h"
#include "game/save/version_control.h"
#include "tests/game/save/player_data_fixture.h"

namespace vt::test {
using PDM = PlayerDataManager;
using VersionControlTest = PlayerDataTest;

TEST_F(VersionControlTest, MigrationCases) {
  struct Case {
    const char* name;
    // 0 means the key is not written at all, as in a fresh store.
    int version;
    bool beenBefore;
    std::vector<std::pair<const char*, int>> keys;
    bool popup;
    // Just the keys worth checking: from 209, currentLevel goes from 1 to the selectedLevel of 3,
    // while from 215 it stays 1.
    std::vector<std::pair<const char*, int>> expected;
  } cases[] = {
      {"a fresh store", 0, false, {}, false, {{"version", 220}}},
      {"209, returning player", 209, true, {{"selectedLevel", 3}, {"currentLevel", 1}}, true,
       {{"version", 220}, {"currentLevel", 3}}},
      {"150 with a best score on level 2", 150, true, {{"LB2", 40}}, true,
       {{"level2Unlocked", 1}, {"level1Unlocked", 0}, {"version", 220}}},
      {"215: only the popup", 215, true, {{"selectedLevel", 3}, {"currentLevel", 1}}, true, {{"currentLevel", 1}}},
      {"215, never been in the app", 215, false, {}, false, {{"version", 220}}},
      {"already 220", 220, true, {}, false, {{"version", 220}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TankPrefs::Reset();
    TankPrefs::Initialize();
    Recorded().calls.Clear();
    if (c.version) TankPrefs::SetInt("version", c.version);
    for (auto [k, v] : c.keys) TankPrefs::SetInt(k, v);
    PDM::SetBeenInAppBefore(c.beenBefore);
    VersionControl::Process();
    EXPECT_EQ(Recorded().calls.Contains("OpenWhatsNewPopup()"), c.popup);
    // Removing the scheduled daily reward belongs to a fresh store alone.
    EXPECT_EQ(Recorded().calls.Contains("RemoveScheduled(dailyReward)"), c.version == 0);
    for (auto [k, v] : c.expected) EXPECT_EQ(TankPrefs::GetInt(k), v) << k;
    EXPECT_TRUE(TankPrefs::SavingEOF());
  }
}

}  // namespace vt::test
