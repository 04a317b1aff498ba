// A broken configuration stops start-up with one message naming the file and the field.
#include <fmt/core.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "game/data/variables.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Parsing throws on a missing or malformed file, so a bad fixture file fails the test at once.
json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}

// Truncating replaces the old content completely, and binary mode writes the text byte for byte.
void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// A copy of the shipped config folder in a temporary place, to break one thing in.
class BrokenConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps test runs that happen at the same time in separate folders. The
    // shipped files are copied and never edited in place.
    dir = fs::temp_directory_path() / fmt::format("vt_config_{}", std::random_device{}());
    fs::create_directories(dir / "config");
    for (const char* f : {"variables.json", "flags.json", "gameservices.json"})
      fs::copy_file(fs::path(VT_SOURCE_DIR) / "assets" / "config" / f, dir / "config" / f);
  }
  // remove_all does not fail on a folder that is already gone. The fault test relies on this: it
  // calls TearDown itself and the framework calls it once more at the end.
  void TearDown() override { fs::remove_all(dir); }

  // Goes through a parsed document, so the written file is still valid JSON and loading fails at
  // the changed field, not at the syntax.
  void Edit(const std::string& file, const std::function<void(json&)>& change) {
    json j = ReadJson(dir / "config" / file);
    change(j);
    WriteText(dir / "config" / file, j.dump(1));
  }
  // Turns the outcome into text that a test can compare. Only ConfigError is caught, so an
  // exception of another type escapes and fails the test.
  std::string LoadError() {
    try {
      Variables::Load(dir / "config");
    } catch (const ConfigError& e) {
      return e.what();
    }
    return "(loaded)";
  }

  fs::path dir;
};

// The control case: it shows that the failures in the other tests come from their edits and not
// from the copied files.
TEST_F(BrokenConfig, TheIntactCopyLoads) { EXPECT_EQ(LoadError(), "(loaded)"); }

TEST_F(BrokenConfig, MissingOrMalformedFiles) {
  fs::remove(dir / "config" / "flags.json");
  std::string e = LoadError();
  EXPECT_NE(e.find("flags.json: cannot open the file"), std::string::npos) << e;

  // flags.json is still missing at this point, yet the error must name variables.json, so that
  // file has to be parsed first.
  WriteText(dir / "config" / "variables.json", "{ \"levels\": [ {\"name\": ");
  e = LoadError();
  EXPECT_NE(e.find("variables.json: malformed JSON"), std::string::npos) << e;
}

TEST_F(BrokenConfig, EachFaultIsNamedByItsField) {
  struct Case {
    std::string file;
    std::function<void(json&)> change;
    std::string message;  // expected after "<file>: "
  };
  // Each entry breaks one rule, and the path in the message leads to the edited field. Lists that
  // must rise report the entry that fails to do so: two curve keys at time 0 are reported at entry
  // 1. The loader is strict where it could have guessed: a misspelt key such as gravty is refused
  // instead of ignored, and 2.5 for an integer is refused instead of rounded.
  std::vector<Case> cases{
      {"variables.json", [](json& j) { j["tanks"][3]["rarity"] = "Legendary"; },
       "tanks[3].rarity: unknown name \"Legendary\""},
      {"variables.json", [](json& j) { j["levels"][2]["bosses"][0] = 99; },
       "levels[2].bosses[0]: index 99 is out of range"},
      {"variables.json", [](json& j) { j["levels"][4]["spawnRegions"][1]["enemyProbabilities"][0]["enemyIndex"] = -1; },
       "levels[4].spawnRegions[1].enemyProbabilities[0].enemyIndex: index -1 is out of range"},
      {"variables.json", [](json& j) { j["bossSpawnOrder"][2] = 40; }, "bossSpawnOrder[2]: index 40"},
      {"variables.json", [](json& j) { j["tankOrder"][0] = 9; }, "tankOrder[0]: index 9 is out of range"},
      {"variables.json", [](json& j) { j["ranks"][2]["xp"] = 10; }, "ranks[2].xp: ranks must be in ascending xp order"},
      {"variables.json", [](json& j) { j["rankStats"][1]["maxTrophies"] = 50; },
       "rankStats[1].maxTrophies: trophy ranks must be in ascending maxTrophies order"},
      {"variables.json", [](json& j) { j["levels"][0]["spawnRegions"][2]["afterTanks"] = 1; },
       "levels[0].spawnRegions[2].afterTanks: spawn regions must be in ascending afterTanks order"},
      {"variables.json", [](json& j) { j["screenWidth"] = "wide"; }, "screenWidth: expected a number, found string"},
      {"variables.json", [](json& j) { j["coinGroupSize"] = 2.5; }, "coinGroupSize: expected an integer"},
      {"variables.json", [](json& j) { j["levels"][1]["gravty"] = -3; }, "levels[1].gravty: unknown field"},
      {"variables.json", [](json& j) { j.erase("tanks"); }, "(root): missing field \"tanks\""},
      {"variables.json", [](json& j) { j["tanks"][2]["id"] = "titan"; },
       "tanks[2].id: \"titan\" is not \"tank\" followed by a number"},
      {"variables.json", [](json& j) { j["tanks"][0]["boosters"][0] = "nope"; },
       "tanks[0].boosters[0]: no booster has the id \"nope\""},
      {"variables.json", [](json& j) { j["levels"][0]["hills"][1]["mode"] = "Square"; },
       "levels[0].hills[1].mode: unknown name \"Square\""},
      {"variables.json", [](json& j) { j["enemies"][3]["achievement"] = "BeatIt"; },
       "enemies[3].achievement: unknown name \"BeatIt\""},
      {"variables.json", [](json& j) { j["damageRangeCurve"] = json::parse("[[0, 1], [0, 0.5]]"); },
       "damageRangeCurve[1]: curve key times must rise"},
      {"variables.json", [](json& j) { j["levels"][3]["dustColors"][0] = "#12345"; },
       "levels[3].dustColors[0]: bad colour"},
      {"variables.json", [](json& j) { j["chests"][0]["rarity"] = "Rare"; }, "chests[0].rarity: entry 0 must be Common"},
      {"variables.json", [](json& j) { j["tankRarityProgression"][1]["levelUpCostCards"] = json::array({1, 2}); },
       "tankRarityProgression[1].levelUpCostCards: needs at least 14 entries"},
      {"variables.json", [](json& j) { j["dailyBonusAmounts"].erase(0); }, "dailyBonusAmounts: needs one amount for each of the 7 days"},
      {"variables.json", [](json& j) { j["chestRewards"][1]["coinCount"] = json::parse("{\"min\": 9, \"max\": 3}"); },
       "chestRewards[1].coinCount: max is below min"},
      {"flags.json", [](json& j) { j["flags"]["QQ"] = "art/flags/qq"; }, "flags.QQ: unknown country code \"QQ\""},
      {"gameservices.json", [](json& j) { j["achievements"]["AllGun"] = "CgkIabcdefghEAIQ01"; },
       "achievements.AllGun: must be \"AllGun\""},
      {"gameservices.json", [](json& j) { j["leaderboards"]["Moon"] = "short"; },
       "leaderboards.Moon: a game-services identifier has 18 characters"},
      {"gameservices.json", [](json& j) { j["achievements"].erase("Major"); },
       "achievements: missing identifier for \"Major\""},
  };
  for (const Case& c : cases) {
    // Every case gets a fresh copy, so an earlier fault cannot hide the one being tested.
    SetUp();
    Edit(c.file, c.change);
    std::string e = LoadError();
    std::string expected = (dir / "config" / c.file).string() + ": " + c.message;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // That is why a table entry may stop early, as "bossSpawnOrder[2]: index 40" does.
    EXPECT_EQ(e.rfind(expected, 0), 0u) << "expected: " << expected << "\n     got: " << e;
    TearDown();
  }
}

}  // namespace
}  // namespace vt
