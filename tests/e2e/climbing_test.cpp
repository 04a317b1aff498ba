// Every tank, held forward into a Heavy Tank that stands its ground on level 1: it may climb the
// enemy's hull, but it settles instead of standing on its tilt limit — through the keys a
// player presses.
#include <cmath>
#include <iostream>

#include "app_harness.h"
#include "game/scenario/test_levers.h"
#include "engine/core/time.h"
#include "game/data/variables.h"
#include "game/enemies/enemy_director.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

class Climbing : public ::testing::TestWithParam<int> {};

TEST_P(Climbing, DrivenIntoAStandingHeavyTankTheTankSettles) {
  const int tank = GetParam();
  auto data = std::make_shared<SessionPlayerData>(false);
  data->SetSelectedTank(tank);
  test::AppHarness h(data);
  ASSERT_TRUE(h.StepUntilPlaying());
  h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
  h.Step(60);  // settle on the ground
  TankGame& game = *TankGame::instance;
  TestLever::NoEnemies(game);  // lever: nothing else comes along
  const std::string tankName = Variables::instance().GetTank(tank)->name;
  const Vec3 p = game.playerTankContainer->GetNode()->Position();
  const float x = p.x + 5;
  Ref<Vehicle> enemy = game.Director()->PlaceEnemy(test::EnemyTypeNamed("Heavy Tank"), {x, game.GetGroundHeight(x) + 1, 0});
  ASSERT_TRUE(enemy);
  h.Step(2);
  enemy->StopAllRoutines();  // lever: it stands its ground and does not shoot
  enemy->SetSpeed(0, 0);
  Input::InjectKey(Key::Right, true);
  int frames = 0, steep = 0;
  float maxTilt = 0;
  const double until = Time::time + 12;
  while (Time::time < until && game.playerTankContainer && enemy) {
    h.Step();
    TestLever::FillPlayerHealth(game);  // lever: the enemy's hull may hurt, the test is about the pitch
    const float tilt = std::fabs(Mathf::WrapAngle(game.playerTankContainer->GetNode()->Rotation2D()));
    maxTilt = std::max(maxTilt, tilt);
    ++frames;
    if (tilt > 45) ++steep;
  }
  Input::InjectKey(Key::Right, false);
  const float share = frames ? static_cast<float>(steep) / static_cast<float>(frames) : 0.f;
  std::cout << tankName << ": " << 100 * share << " % of 12 s beyond 45 degrees, max " << maxTilt << "\n";
  RecordProperty("steepShare", std::to_string(share));
  EXPECT_LT(share, 0.2f) << tankName << " stands on its tilt limit";
}

INSTANTIATE_TEST_SUITE_P(NineTanks, Climbing, ::testing::Range(0, 9));

}  // namespace
}  // namespace vt
