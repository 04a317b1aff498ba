// A seeded headless Adventure run, played by the scripted player, must give the committed
// report and the same final poses of every body. When a change is meant to move the match,
// `make golden` writes the new file (commit it with the change).
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app_harness.h"
#include "engine/core/random.h"
#include "game/scenario/scenario.h"

namespace vt {
namespace {

constexpr unsigned kSeed = 3;
constexpr float kSeconds = 20;

nlohmann::json GoldenRun() {
  Random::Seed(kSeed);
  test::AppHarness h(std::make_shared<SessionPlayerData>(false));
  Scenario scenario(h.Game(), KeyboardHands(), ScenarioDriver::Scripted);
  EXPECT_TRUE(scenario.Start(GameMode::Adventure));
  scenario.Play(kSeconds);
  nlohmann::json run = scenario.Report(1, "tank0");
  run.erase("frameMs");  // wall-clock cost, not the match
  run["poseHash"] = scenario.PoseHash();
  run["seed"] = kSeed;
  return run;
}

TEST(Golden, ASeededAdventureRunGivesTheCommittedReportAndPoses) {
  const std::filesystem::path file = std::filesystem::path(VT_TEST_SOURCE_DIR) / "tests/e2e/golden/adventure.json";
  const nlohmann::json run = GoldenRun();
  if (std::getenv("VT_WRITE_GOLDEN")) {
    std::ofstream(file) << run.dump(2) << "\n";
    GTEST_SKIP() << "wrote " << file;
  }
  std::ifstream in(file);
  ASSERT_TRUE(in) << "no " << file << ": run make golden";
  const nlohmann::json golden = nlohmann::json::parse(in);
  EXPECT_EQ(run, golden) << "the match moved: if meant, run make golden (and commit " << file.filename().string()
                         << ")\nnow:    " << run.dump() << "\ngolden: " << golden.dump();
}

}  // namespace
}  // namespace vt
