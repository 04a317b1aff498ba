// Match rules that need a real tank: the cache answers once the tank exists and forgets what
// falls behind its window, sunk wheels are lifted, the arena resume rule, controller routing.
#include <cmath>

#include "engine/physics/circle_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/vehicles/base_controller.h"
#include "game/vehicles/tank_container.h"
#include "game/vehicles/vehicle_template.h"
#include "match_test_support.h"

namespace vt {
namespace {

Hill Sine(float frequency, float amplitude) {
  Hill h;
  h.mode = Hill::Mode::Sin;
  h.frequency = frequency;
  h.amplitude = amplitude;
  h.pow = 1;
  return h;
}

struct TankMatch : test::BareMatch {
  TankContainer* tank = nullptr;
  explicit TankMatch(std::vector<Hill> hills = {Sine(0.1f, 2)}) : BareMatch(std::move(hills), 10) {
    tank = VehicleTemplates::Instantiate("vehicles/tank0", {0, 5}, root);
    game->playerTankContainer = tank;
  }
  int Cell(float x) const { return static_cast<int>(std::floor(10 * x)) - game->groundHeightCacheOffset; }
};

TEST(GroundCache, ApproximateAnswersComeFromTheCacheOnceTheTankExists) {
  TankMatch m;
  ASSERT_NE(m.tank, nullptr);
  const float exact = m.game->GetGroundHeight(8.04f, false);
  // The cell now holds the exact value of 8.04; a planted neighbour shows the interpolation.
  m.game->groundHeightCache[m.Cell(8.1f)] = exact + 1;
  EXPECT_NEAR(m.game->GetGroundHeight(8.05f, true), exact + 0.5f, 1e-4f);
  m.game->groundHeightCache[m.Cell(8.1f)].reset();
  EXPECT_FLOAT_EQ(m.game->GetGroundHeight(8.07f, true), exact);
  // Exact calls still compute (the ground rises here) and overwrite.
  EXPECT_NE(m.game->GetGroundHeight(8.07f, false), exact);
}

TEST(GroundCache, PassingEachShiftPointForgetsWhatFellBehind) {
  TankMatch m;
  const float at5 = m.game->GetGroundHeight(5, false);
  const float at15 = m.game->GetGroundHeight(15, false);
  m.game->groundHeightCache[m.Cell(5)] = at5 + 7;    // would be visible if it survived
  m.game->groundHeightCache[m.Cell(15)] = at15 + 7;  // stays: inside the next window
  m.game->UpdateGroundHeightCache();
  EXPECT_EQ(m.game->groundHeightCacheOffset, -100) << "no shift before x = 20";
  m.tank->GetNode()->SetPosition({20, 5, 0});
  m.game->UpdateGroundHeightCache();
  m.game->UpdateGroundHeightCache();  // one shift per shift point, however often it is asked
  EXPECT_EQ(m.game->groundHeightCacheOffset, 100);
  EXPECT_EQ(m.game->nextGroundHeightCacheShiftX, 40);
  EXPECT_FLOAT_EQ(m.game->GetGroundHeight(5, true), at5) << "x = 5 is before the window (10 …): recomputed";
  EXPECT_FLOAT_EQ(m.game->GetGroundHeight(15, true), at15 + 7) << "x = 15 moved with the shift";
  EXPECT_FALSE(m.game->groundHeightCache[999].has_value());
  m.tank->GetNode()->SetPosition({45, 5, 0});
  m.game->UpdateGroundHeightCache();
  EXPECT_EQ(m.game->groundHeightCacheOffset, 300);
  EXPECT_FLOAT_EQ(m.game->GetGroundHeight(15, true), at15) << "x = 15 is behind the window (30 …) now";
}

TEST(WheelCorrection, ASunkWheelIsLiftedToJustAboveTheGroundKeepingX) {
  TankMatch m(std::vector<Hill>{});  // flat ground at 0
  m.physics.StepPhysics(0.02f);
  // A fast fall: every body of the tank ends up well under the ground line.
  for (auto& body : m.tank->rigidbodies)
    if (body) body->SetPosition(body->Position() - Vec2{0, 9});
  const float groundY = -0.33f;
  std::vector<float> xs;
  for (const Ref<CircleCollider2D>& w : m.tank->wheelColliders) xs.push_back(w->AttachedRigidbody()->Position().x);
  m.game->ApplyGroundCorrection(*m.tank, groundY);
  for (size_t i = 0; i < m.tank->wheelColliders.size(); ++i) {
    CircleCollider2D* w = m.tank->wheelColliders[i].Get();
    const Vec3 c = w->GetNode()->TransformPoint(Vec3(w->Offset()));
    const Vec3 s = w->GetNode()->LossyScale();
    const float radius = w->Radius() * std::max(std::fabs(s.x), std::fabs(s.y));
    EXPECT_GE(c.y, groundY + radius + 0.1f - 1e-3f) << "wheel " << i;
    EXPECT_FLOAT_EQ(w->AttachedRigidbody()->Position().x, xs[i]) << "wheel " << i;
  }
}

TEST(WheelCorrection, AWheelBehindTheBackWallIsPushedInFrontOfIt) {
  TankMatch m(std::vector<Hill>{});
  m.game->backBlockerContainer = m.root->CreateChild("Back");
  m.game->backBlockerContainer->SetPosition({10, 0, 0});
  m.physics.StepPhysics(0.02f);
  m.game->ApplyWallCorrection(*m.tank);
  for (const Ref<CircleCollider2D>& w : m.tank->wheelColliders) {
    const Vec3 c = w->GetNode()->TransformPoint(Vec3(w->Offset()));
    EXPECT_GE(c.x, 10.f - 1e-3f);
  }
}

// A boss rush once crashed here: a boss left behind had its wheels cleared away behind the back
// wall while the boss itself lived on, and the correction read the wheels it no longer had.
TEST(WheelCorrection, WheelsThatWentBeforeTheirVehicleAreSkipped) {
  TankMatch m(std::vector<Hill>{});
  m.physics.StepPhysics(0.02f);
  ASSERT_GE(m.tank->wheelColliders.size(), 2u);
  Node* gone = m.tank->wheelColliders.front()->GetNode();
  m.app.GetWorld().DestroyImmediate(gone);
  for (auto& body : m.tank->rigidbodies)
    if (body) body->SetPosition(body->Position() - Vec2{0, 9});
  m.game->ApplyGroundCorrection(*m.tank, -0.33f);
  m.game->ApplyWallCorrection(*m.tank);
  EXPECT_FALSE(m.tank->wheelColliders.front());
  const Ref<CircleCollider2D>& kept = m.tank->wheelColliders.back();
  ASSERT_TRUE(kept);
  EXPECT_GT(kept->GetNode()->Position().y, -0.33f) << "the wheels that are left are still lifted";
}

TEST(ArenaResume, ALongPauseAbandonsAnArenaMatchAShortOneDoesNot) {
  struct Case {
    GameMode mode;
    double pausedSeconds;
    bool stillRunning;
  } cases[] = {{GameMode::Arena, 25, false}, {GameMode::Arena, 15, true}, {GameMode::Arena2v2, 21, false},
               {GameMode::Adventure, 60, true}};
  for (auto c : cases) {
    test::BareMatch m;
    double now = 1000;
    TankGame::realClock = [&] { return now; };
    m.data->SetSelectedGameMode(c.mode);
    TankGame::running = true;
    m.game->OnApplicationPause(true);
    now += c.pausedSeconds;
    m.game->OnApplicationPause(false);
    EXPECT_EQ(TankGame::running, c.stillRunning) << c.pausedSeconds;
    if (!c.stillRunning) {
      EXPECT_EQ(m.data->SelectedGameMode(), GameMode::Adventure);
    }
    TankGame::realClock = nullptr;
  }
}

TEST(PlayerControllers, AddingTwiceListsOnceButRegistersAgain) {
  TankMatch m;
  Node* n = m.root->CreateChild("Pad");
  auto* pad = n->AddComponent<BaseController>();
  TankGame::AddPlayerController(pad);
  TankGame::AddPlayerController(pad);
  EXPECT_EQ(m.game->playerControllers.size(), 1u);
  // Registered with the tank: the throttle reaches it.
  EXPECT_FALSE(pad->OnMove.Empty());
  m.game->RemovePlayerControllers();
  EXPECT_TRUE(pad->OnMove.Empty());
  EXPECT_EQ(m.game->playerControllers.size(), 1u) << "the list is kept";
}

TEST(SetLayerRecursive, EveryDescendantTakesTheLayer) {
  test::BareMatch m;
  Node* a = m.root->CreateChild("A");
  Node* b = a->CreateChild("B")->CreateChild("C");
  TankGame::SetLayerRecursive(a, 7);
  EXPECT_EQ(a->Layer(), 7);
  EXPECT_EQ(b->Layer(), 7);
  EXPECT_EQ(m.root->Layer(), 0);
}

}  // namespace
}  // namespace vt
