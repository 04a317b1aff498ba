// What the player sees in a fight, rendered and written to build/screenshots for a person to
// look at: a point-blank exchange, health bars full and low on pitched hulls, and the edge
// arrow for an enemy just out of sight.
#include <cmath>

#include "app_harness.h"
#include "game/scenario/test_levers.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/data/variables.h"
#include "game/enemies/enemy_director.h"
#include "game/match/edge_indicators.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

// Puts a standing enemy of that type down at dx from the player, turned by `pitch` and held
// there (lever: its bodies stop, so the picture is the pose asked for).
Vehicle* Stand(TankGame& game, const char* type, float dx, float pitch, float lift = 1) {
  const float x = game.playerTankContainer->GetNode()->Position().x + dx;
  Vehicle* v = game.Director()->PlaceEnemy(test::EnemyTypeNamed(type), {x, game.GetGroundHeight(x) + lift, 0}, pitch);
  if (!v) return nullptr;
  for (auto& body : v->rigidbodies)
    if (body) body->SetSimulated(false);
  return v;
}

struct Fight {
  test::AppHarness h{std::make_shared<SessionPlayerData>(false), RenderBackend::Offscreen};
  TankGame* game = nullptr;
  bool Start() {
    if (!h.StepUntilPlaying() || !h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300)) return false;
    h.StepUntil([&] { return !h.OverlayShown(); }, 120);
    game = TankGame::instance;
    TestLever::NoEnemies(*game);  // lever: only what the test puts down
    h.Step(60);
    return true;
  }
};

TEST(Readability, APointBlankShellBurstsOnTheHullParkedAgainstThePlayer) {
  Fight f;
  ASSERT_TRUE(f.Start());
  Ref<Vehicle> jeep = Stand(*f.game, "Gun Jeep", 2.4f, 0, 0.6f);
  ASSERT_TRUE(jeep);
  for (auto& body : jeep->rigidbodies)
    if (body) body->SetSimulated(true);  // it may be pushed: it is a fight
  const float full = jeep->CurrentHealth;
  Input::InjectKey(Key::Space, true);
  const bool hit = f.h.StepUntil([&] { return !jeep || jeep->CurrentHealth < full; }, 60 * 5);
  f.h.Step(3);
  Input::InjectKey(Key::Space, false);
  EXPECT_TRUE(hit) << "the first shell went over the jeep";
  f.h.SaveScreenshot("point_blank_fight.png");
}

TEST(Readability, HealthBarsFullAndLowStayLevelOverPitchedHulls) {
  Fight f;
  ASSERT_TRUE(f.Start());
  Vehicle* full = Stand(*f.game, "Light Tank", 6, 30, 1.4f);
  Vehicle* low = Stand(*f.game, "Heavy Tank", 11, -25, 1.4f);
  ASSERT_TRUE(full && low);
  TestLever::SetHealthShare(*low, 0.15f);
  f.h.Step(45);  // the bar eases to its length
  for (Vehicle* v : {full, low}) {
    Node* holder = v->healthBarBase->Parent();
    EXPECT_NEAR(holder->Rotation2D(), 0, 1e-3f);
    EXPECT_NEAR(holder->Position().x, v->GetNode()->Position().x, 0.5f) << "straight above the root, not swung aside";
  }
  const Color lowColor = low->healthBar->GetComponent<SpriteRenderer>()->color;
  EXPECT_GT(lowColor.r, 0.8f);
  EXPECT_LT(lowColor.g, 0.5f) << "a low bar is red";
  f.h.SaveScreenshot("health_bars_pitched.png");
}

TEST(Readability, AnEnemyJustPastTheRightEdgeGetsAnArrow) {
  Fight f;
  ASSERT_TRUE(f.Start());
  auto* arrows = f.game->GetNode()->GetComponent<EdgeIndicators>();
  ASSERT_NE(arrows, nullptr);
  f.h.Step(2);
  EXPECT_EQ(arrows->Shown(), 0) << "nothing out there yet";
  const Camera* cam = f.game->ingameCameras.front();
  const float rightEdge = cam->GetNode()->Position().x + Variables::instance().screenWidth;
  const float dx = rightEdge + 3 - f.game->playerTankContainer->GetNode()->Position().x;
  ASSERT_TRUE(Stand(*f.game, "Rocket Truck", dx, 0));
  f.h.Step(2);
  EXPECT_EQ(arrows->Shown(), 1);
  f.h.SaveScreenshot("edge_indicator.png");
}

}  // namespace
}  // namespace vt
