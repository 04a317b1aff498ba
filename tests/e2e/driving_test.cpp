// Holding the on-screen right button on every level: the tank drives forward on the terrain,
// stays inside its tilt limit, never ends a frame with a wheel under the ground line, and the
// back wall follows it.
#include <cmath>
#include <iostream>

#include "app_harness.h"
#include "game/scenario/test_levers.h"
#include "engine/core/time.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/enemies/walker.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

using test::AppHarness;

struct DriveResult {
  float distance = 0;
  float maxTilt = 0;
  int wheelsBelowGround = 0;
  int wallMovedBack = 0;
  int wallNotFiftyBehindOnFlat = 0;
  int flatChecks = 0;
  bool stoppedAtZero = false;
};

DriveResult DriveLevel(int level) {
  auto data = std::make_shared<SessionPlayerData>(false);
  data->SetSelectedLevel(level - 1);
  AppHarness h(data, level == 1 ? RenderBackend::Null : RenderBackend::Null);
  DriveResult r;
  if (!h.StepUntilPlaying()) return r;
  h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
  TankGame& game = *TankGame::instance;
  // The road stays clear: no spawn point is ever reached, so nothing blocks or shoots.
  TestLever::NoEnemies(game);
  TankContainer& tank = *game.playerTankContainer;
  const float startX = tank.GetNode()->Position().x;
  float lastWall = game.backBlockerContainer->Position().x;
  h.PressButton("Right Button");
  const double until = Time::time + 20;
  bool shot = false;
  while (Time::time < until) {
    h.Step();
    if (!game.playerTankContainer) break;
    const float tilt = std::fabs(Mathf::WrapAngle(tank.Rigidbody->Rotation()));
    r.maxTilt = std::max(r.maxTilt, tilt);
    const float groundY = game.GroundNodeY() - 0.33f;
    for (const Ref<CircleCollider2D>& wheel : tank.wheelColliders) {
      const Vec3 c = wheel->GetNode()->TransformPoint(Vec3(wheel->Offset()));
      if (c.y < game.GetGroundHeight(c.x, true) + groundY - 1e-3f) ++r.wheelsBelowGround;
    }
    const float wall = game.backBlockerContainer->Position().x;
    if (wall < lastWall - 1e-4f) ++r.wallMovedBack;
    const float px = tank.GetNode()->Position().x;
    // Where the ground behind is level enough that the wall is not nudged, it is exactly 50 behind.
    const float g = game.GroundNodeY();
    const float wx = std::max(px - 50, lastWall);
    bool steep = false;
    for (int i = 1; i <= 9 && wx + 0.5f * i <= px - 35; ++i) {
      const Vec2 d{0.5f * i, game.GetGroundHeight(wx + 0.5f * i, true) - game.GetGroundHeight(wx, true)};
      if (std::fabs(Vec2::SignedAngle(Vec2::Right(), d)) > 20) steep = true;
    }
    if (!steep && px - 50 > lastWall) {
      ++r.flatChecks;
      if (std::fabs(wall - (px - 50)) > 1e-3f) ++r.wallNotFiftyBehindOnFlat;
    }
    (void)g;
    lastWall = wall;
    if (!shot && Time::time > until - 10) {
      shot = true;
      h.SaveScreenshot("level" + std::to_string(level) + "_drive.png");
    }
  }
  r.distance = tank.GetNode()->Position().x - startX;
  // Let go: the tank brakes to exactly zero and never rolls into reverse.
  h.ReleaseButton("Right Button");
  const float sign = Mathf::Sign(tank.Speed());
  bool overshot = false;
  h.StepUntil([&] {
    if (tank.Speed() != 0 && Mathf::Sign(tank.Speed()) != sign) overshot = true;
    return tank.Speed() == 0;
  }, 60 * 20);
  h.Step(30);
  r.stoppedAtZero = !overshot && tank.Speed() == 0;
  return r;
}

class Driving : public ::testing::TestWithParam<int> {};

TEST_P(Driving, TwentySecondsRightOnTheLevel) {
  const int level = GetParam();
  DriveResult r = DriveLevel(level);
  std::cout << "level " << level << ": drove " << r.distance << " units, max tilt " << r.maxTilt << " degrees, "
            << r.flatChecks << " flat-ground wall checks\n";
  RecordProperty("distance", std::to_string(r.distance));
  EXPECT_GT(r.distance, 40.f);
  EXPECT_LE(r.maxTilt, 65.001f);
  EXPECT_EQ(r.wheelsBelowGround, 0);
  EXPECT_EQ(r.wallMovedBack, 0);
  EXPECT_GT(r.flatChecks, 0);
  EXPECT_EQ(r.wallNotFiftyBehindOnFlat, 0);
  EXPECT_TRUE(r.stoppedAtZero);
}

INSTANTIATE_TEST_SUITE_P(Levels, Driving, ::testing::Values(1, 2, 3, 4, 5));

struct WalkResult {
  float distance = 0, maxTilt = 0, lowestFootGap = 1e9f;
  bool walker = false;
};

// Twenty seconds of the right button on the jungle, the steepest ground, with one tank.
WalkResult HoldRightOnTheJungle(int tank, const char* screenshot) {
  constexpr int kJungle = 4;
  auto data = std::make_shared<SessionPlayerData>(false);
  data->SetSelectedLevel(kJungle - 1);
  data->SetSelectedTank(tank);
  AppHarness h(data, screenshot ? RenderBackend::Offscreen : RenderBackend::Null);
  WalkResult r;
  if (!h.StepUntilPlaying()) return r;
  h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
  TankGame& game = *TankGame::instance;
  TestLever::NoEnemies(game);  // lever: the road stays clear
  TankContainer& t = *game.playerTankContainer;
  auto* walker = dynamic_cast<Walker*>(&t);
  r.walker = walker != nullptr;
  const float startX = t.GetNode()->Position().x;
  h.PressButton("Right Button");
  const double until = Time::time + 20;
  bool shot = false;
  while (Time::time < until && game.playerTankContainer) {
    h.Step();
    r.maxTilt = std::max(r.maxTilt, std::fabs(Mathf::WrapAngle(t.GetNode()->Rotation2D())));
    if (walker) {
      // Both feet stand on the ground line, never under it.
      for (Node* foot : {walker->pivotBack.Get(), walker->pivotFront.Get()}) {
        const Vec3 f = foot->Position();
        r.lowestFootGap = std::min(r.lowestFootGap, f.y + 0.25f - (game.GetGroundHeight(f.x, false) + game.GroundNodeY()));
      }
    }
    if (screenshot && !shot && Time::time > until - 8) {
      shot = true;
      h.SaveScreenshot(screenshot);
    }
  }
  h.ReleaseButton("Right Button");
  r.distance = t.GetNode()->Position().x - startX;
  return r;
}

TEST(Driving, ArachnoWalksTheJungleAsFarAsTheCobra) {
  const WalkResult cobra = HoldRightOnTheJungle(0, nullptr);
  const WalkResult arachno = HoldRightOnTheJungle(8, "arachno_walking.png");
  std::cout << "jungle, 20 s: Cobra " << cobra.distance << " units (max tilt " << cobra.maxTilt << "), Arachno "
            << arachno.distance << " units (max tilt " << arachno.maxTilt << ", lowest foot gap " << arachno.lowestFootGap
            << ")\n";
  EXPECT_TRUE(arachno.walker) << "the Arachno is built as a wheeled tank";
  EXPECT_GE(arachno.distance, cobra.distance);
  // Upright all the way: it leans with the slope, never past the tanks' tilt limit.
  EXPECT_LE(arachno.maxTilt, 65.f);
  EXPECT_GT(arachno.lowestFootGap, -0.05f);
}

}  // namespace
}  // namespace vt
