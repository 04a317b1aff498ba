/*
 * Tests driving at three depths. The speed tests use a bare vehicle without wheels and set the
 * global frame time by hand, so each SetMovement call is one integration step of known length.
 * Dust and engine sound are checked as plain functions of their inputs. The tank tests build whole
 * vehicles from templates and let physics run, covering joints, tracks, mirroring, tilt and
 * distance driven. Speeds are wheel speeds in degrees per second, and a negative one moves an
 * unmirrored tank towards +x.
 */
#include <cmath>
#include <cstdio>

#include "engine/audio/audio_source.h"
#include "engine/render/particle_system.h"
#include "game/vehicles/chain.h"
#include "game/vehicles/rigidbody_rotation_constraint.h"
#include "game/vehicles/vehicle_template.h"
#include "vehicle_fixture.h"

namespace vt {
namespace {

using test::DriveStats;
using test::VehicleTest;

/// Sets the frame time the integration reads, as the frame loop would.
void Frame(float dt) { Time::deltaTime = dt; }

class SpeedIntegration : public VehicleTest {};

// Throttle changes the speed by 500 per second even against the motion, while releasing it brakes
// by 1200 per second. From 900, one second of -1 gives 900 - 500 = 400 and three seconds give
// -600; half a second of release gives 900 - 600 = 300.
TEST_F(SpeedIntegration, ThrottleBrakeAndReverseTable) {
  // acceleration 500, max 900, brake 1200 (degrees per second)
  struct Case {
    const char* what;
    float startSpeed;
    float movement;
    float seconds;
    float expected;
  } cases[] = {
      {"one second of +1 from rest gives min(a, v)", 0, 1, 1, 500},
      {"held long, clamped at maxSpeed", 0, 1, 3, 900},
      {"-1 from rest rolls towards +x", 0, -1, 1, -500},
      {"against the motion: acceleration rate, not brake", 900, -1, 1, 400},
      {"against the motion, long: reverses through 0", 900, -1, 3, -600},
      {"release brakes by brake per second", 900, 0, 0.5f, 300},
      {"release stops exactly at 0, never reverses", 900, 0, 2, 0},
      {"release from reverse stops at 0", -700, 0, 1, 0},
  };
  for (const auto& c : cases) {
    Node* n = Node::Create("v");
    auto* v = n->AddComponent<TankContainer>();
    Variables::SetInstance(test::TestVariables());
    v->SetStats(DriveStats());
    // reach the start speed exactly, in one frame
    Frame(c.startSpeed == 0 ? 0.f : std::fabs(c.startSpeed) / 500.f);
    // One step of the right length lands on the start speed: 900 / 500 is a frame of 1.8 s and
    // -700 needs 1.4 s. A start at 0 needs no step at all.
    if (c.startSpeed != 0) v->SetMovement(c.startSpeed > 0 ? 1.f : -1.f);
    ASSERT_FLOAT_EQ(v->Speed(), c.startSpeed) << c.what;
    Frame(0.01f);
    // Rounding keeps the step count right where the float division falls just short of a whole
    // number, as truncation would lose a step. Half a second becomes 50 steps.
    for (int i = 0; i < static_cast<int>(std::lround(c.seconds / 0.01f)); ++i) v->SetMovement(c.movement);
    EXPECT_NEAR(v->Speed(), c.expected, 1e-2f) << c.what;
    EXPECT_EQ(v->Movement(), c.movement) << c.what;
    Destroy(n);
  }
}

// Covers a step far larger than the remaining speed: 50 is left and the step is worth 1200. The
// comparison is exact because a tiny remainder would keep the wheels creeping.
TEST_F(SpeedIntegration, BrakeStepThatWouldCrossZeroStopsAtZero) {
  Node* n = Node::Create("v");
  auto* v = n->AddComponent<TankContainer>();
  Variables::SetInstance(test::TestVariables());
  v->SetStats(DriveStats());
  Frame(0.1f);
  v->SetMovement(1);  // 50
  Frame(1.f);         // one huge braking step: 50 − 1200 would be far below 0
  v->SetMovement(0);
  EXPECT_EQ(v->Speed(), 0.f);
}

// With a top rate of 50 and a dust speed of 400, the rate falls in a straight line with the size
// of the speed: at 200 it is 50 × (1 - 200 / 400) = 25. It is held at 0 beyond 400, and no
// throttle means no dust at any speed.
TEST(DustAndEngine, DustEmissionTable) {
  struct Case {
    float speed, movement, expected;
  } cases[] = {
      {0, 0, 0},          // no throttle: no dust
      {0, -1, 50},        // spinning from standstill: the most dust
      {200, 1, 25},       // half the dust speed: half the dust
      {400, -1, 0},       // at the dust speed: none
      {900, 1, 0},        // beyond it: none
      {-200, -1, 25},     // symmetric in direction
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(TankContainer::DustEmission(c.speed, c.movement, 50, 400), c.expected)
        << "speed " << c.speed << " movement " << c.movement;
}

TEST(DustAndEngine, EnginePitchRisesAtTheAlteringSpeedAndFallsTwiceAsFast) {
  // In order, as the checks below show: the altering speed per second, the highest pitch, the
  // lowest volume and the highest volume. The walker differs in its smaller pitch range and in a
  // lowest volume of 0.
  TankContainer::EngineLimits tank{0.5f, 1.3f, 0.2f, 0.6f};
  TankContainer::EngineLimits walker{0.5f, 1.075f, 0.f, 0.6f};
  float pitch = 1, volume = 0.2f;
  // Pitch and volume are changed in place. Throttle in either direction raises them, here by 0.5 ×
  // 0.2 = 0.1 each.
  TankContainer::StepEngine(pitch, volume, -1, 0.2f, tank);
  EXPECT_FLOAT_EQ(pitch, 1.1f);
  EXPECT_FLOAT_EQ(volume, 0.3f);
  TankContainer::StepEngine(pitch, volume, 0, 0.05f, tank);  // −2 × 0.5 × 0.05 = −0.05
  EXPECT_FLOAT_EQ(pitch, 1.05f);
  EXPECT_FLOAT_EQ(volume, 0.25f);
  // Ten seconds in all, far more than the 0.5 s or so still needed to reach the limits, so the
  // values must be sitting at their caps.
  for (int i = 0; i < 100; ++i) TankContainer::StepEngine(pitch, volume, 1, 0.1f, tank);
  EXPECT_FLOAT_EQ(pitch, 1.3f) << "held: capped at the max pitch";
  EXPECT_FLOAT_EQ(volume, 0.6f);
  for (int i = 0; i < 100; ++i) TankContainer::StepEngine(pitch, volume, 0, 0.1f, tank);
  EXPECT_FLOAT_EQ(pitch, 1.f) << "never below 1";
  EXPECT_FLOAT_EQ(volume, 0.2f) << "a tank's engine stays audible";
  float wp = 1, wv = 0.3f;
  for (int i = 0; i < 100; ++i) TankContainer::StepEngine(wp, wv, 1, 0.1f, walker);
  EXPECT_FLOAT_EQ(wp, 1.075f);
  // The volume has no floor above 0 for this engine, so the same release that leaves a tank at 0.2
  // takes the walker to silence.
  for (int i = 0; i < 100; ++i) TankContainer::StepEngine(wp, wv, 0, 0.1f, walker);
  EXPECT_FLOAT_EQ(wv, 0.f) << "the walker's engine falls silent";
}

class TankTest : public VehicleTest {};

// One SetSpeed call has to reach all that depends on wheel speed: joint motors, track animation,
// dust and exhaust.
TEST_F(TankTest, SetSpeedDrivesJointsTracksDustAndExhaust) {
  FlatGround();
  TankContainer* tank = VehicleTemplates::Instantiate("vehicles/tank0", {0, 0.8f});
  ASSERT_NE(tank, nullptr);
  tank->SetStats(DriveStats());
  Run(0.5f);  // settle on the ground
  // Sets the frame time explicitly, because SetSpeed is called here outside the frame loop.
  Time::deltaTime = 1.f / 60;
  tank->SetSpeed(-200, -1);
  for (auto& j : tank->wheelJoints) {
    ASSERT_TRUE(j);
    EXPECT_EQ(j->MotorSpeed(), -200);
    EXPECT_EQ(j->Suspension().frequency, 4);
    EXPECT_FLOAT_EQ(j->Suspension().dampingRatio, 0.7f);
    EXPECT_EQ(j->Suspension().angle, 90) << "the suspension angle is the template's";
  }
  for (auto& c : tank->chains) EXPECT_EQ(c->wheelSpeed, -200);
  ASSERT_FALSE(tank->dustParticles.empty());
  // Dust depends on ground contact as well as speed: 50 × (1 - 200 / 400) = 25.
  EXPECT_FLOAT_EQ(tank->dustParticles[0]->rateOverTime, 25) << "on the ground, half the dust speed";
  EXPECT_FLOAT_EQ(tank->dustParticles[0]->velocityOverLifetimeX, -10) << "dust flies opposite to the throttle";
  EXPECT_FLOAT_EQ(tank->fumes[0]->rateOverTime, 4 + 12);

  // Lifted into the air, no dust.
  tank->Rigidbody->SetPosition({0, 10});
  // No frame runs between the move and this call, so SetSpeed itself has to notice that the tank
  // has left the ground.
  tank->SetSpeed(-200, -1);
  EXPECT_EQ(tank->dustParticles[0]->rateOverTime, 0);
}

// Mirroring negates local x positions, joint anchors and track angles, so doing it twice must give
// back the starting values. The originals are copied first, since the flip changes them in place.
TEST_F(TankTest, FlipTwiceRestoresAnchorsWayPointsAndParts) {
  FlatGround();
  TankContainer* tank = VehicleTemplates::Instantiate("tank7", {0, 1});
  ASSERT_NE(tank, nullptr);
  Node* extra = Node::Create("Extra", tank->GetNode());
  // Placed off centre, because a part at x = 0 would look the same after mirroring.
  extra->SetLocalPosition({0.4f, 0.2f, 0});
  tank->componentsToFlip.push_back(extra);
  Run(0.1f);

  struct Anchors {
    Vec2 a, c;
  };
  auto joints = tank->GetNode()->GetComponentsInChildren<Joint2D>(true);
  std::vector<Anchors> anchors;
  for (auto* j : joints) anchors.push_back({j->Anchor(), j->ConnectedAnchor()});
  std::vector<Vec3> wpPos;
  std::vector<std::vector<float>> wpAngles;
  for (auto* w : tank->GetNode()->GetComponentsInChildren<ChainWayPoint>(true)) {
    wpPos.push_back(w->GetNode()->LocalPosition());
    wpAngles.push_back(w->pointAngles);
  }
  // These guards come before the fixed indexes used below, and they also fail the test if the
  // template yields no joints or way points to compare.
  ASSERT_GT(joints.size(), 4u);
  ASSERT_GT(wpPos.size(), 4u);

  tank->Flip();
  EXPECT_TRUE(tank->Flipped);
  EXPECT_FLOAT_EQ(joints[1]->Anchor().x, -anchors[1].a.x);
  EXPECT_FLOAT_EQ(extra->LocalPosition().x, -0.4f);
  auto wps = tank->GetNode()->GetComponentsInChildren<ChainWayPoint>(true);
  EXPECT_FLOAT_EQ(wps[0]->GetNode()->LocalPosition().x, -wpPos[0].x);
  EXPECT_FLOAT_EQ(wps[0]->pointAngles[1], -wpAngles[0][1]);
  // Physics runs between the two flips, so the second one starts from a tank that has been
  // simulated while mirrored.
  Run(0.1f);

  tank->Flip();
  EXPECT_FALSE(tank->Flipped);
  for (size_t i = 0; i < joints.size(); ++i) {
    EXPECT_FLOAT_EQ(joints[i]->Anchor().x, anchors[i].a.x) << i;
    EXPECT_FLOAT_EQ(joints[i]->Anchor().y, anchors[i].a.y) << i;
    EXPECT_FLOAT_EQ(joints[i]->ConnectedAnchor().x, anchors[i].c.x) << i;
    EXPECT_FLOAT_EQ(joints[i]->ConnectedAnchor().y, anchors[i].c.y) << i;
  }
  // The way points are matched by index with the values saved earlier, which relies on the search
  // returning them in the same order each time.
  for (size_t i = 0; i < wps.size(); ++i) {
    EXPECT_EQ(wps[i]->GetNode()->LocalPosition(), wpPos[i]) << i;
    EXPECT_EQ(wps[i]->pointAngles, wpAngles[i]) << i;
  }
  EXPECT_EQ(extra->LocalPosition(), Vec3(0.4f, 0.2f, 0));
  // Two half turns can come back as 360 instead of 0, so the angle is wrapped before comparing.
  EXPECT_NEAR(Mathf::WrapAngle(tank->GetNode()->LocalEulerAngles().y), 0, 1e-4f);
  EXPECT_NEAR(Mathf::WrapAngle(extra->LocalEulerAngles().y), 0, 1e-4f);
  Node* trackParent = tank->chains[0]->GetNode()->Parent();
  EXPECT_NEAR(Mathf::WrapAngle(trackParent->LocalEulerAngles().y), 0, 1e-4f);
}

// A name works with or without the folder prefix. A name that leads out of the folder, or has no
// template, gives a null node.
TEST_F(TankTest, TemplatesAreFoundByNameAndOnlyInsideTheirFolder) {
  EXPECT_TRUE(VehicleTemplates::Exists("vehicles/tank8"));
  EXPECT_TRUE(VehicleTemplates::Exists("tank3"));
  EXPECT_FALSE(VehicleTemplates::Exists("tank99"));
  Node* parent = Node::Create("Match");
  Node* n = VehicleTemplates::InstantiateNode("vehicles/tank2", parent, {5, 2, 0});
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Parent(), parent);
  EXPECT_NEAR(n->Position().x, 5, 1e-4f);
  auto* tank = n->GetComponent<TankContainer>();
  ASSERT_NE(tank, nullptr);
  EXPECT_EQ(tank->tankType, PlayerTankType::Titan);
  // The two lists run in parallel, one joint for each wheel collider.
  EXPECT_EQ(tank->wheelColliders.size(), tank->wheelJoints.size());
  EXPECT_EQ(tank->SlotSprites(TankContainer::Wheel).size(), 5u);
  EXPECT_EQ(VehicleTemplates::InstantiateNode("../config/variables", nullptr, {}), nullptr);
  EXPECT_EQ(VehicleTemplates::InstantiateNode("tank99", nullptr, {}), nullptr);
}

/// An arena opponent faces −x: mirrored, it still stands on its wheels and drives towards −x
/// with throttle +1.
TEST_F(TankTest, FlippedTankDrivesTowardsMinusX) {
  FlatGround();
  TankContainer* tank = VehicleTemplates::Instantiate("tank4", {0, 0.95f});
  ASSERT_NE(tank, nullptr);
  tank->GetNode()->AddComponent<RigidbodyRotationConstraint>();
  tank->SetStats(DriveStats());
  tank->Flip();  // at once, as the arena does at spawn, before any physics step
  Node* top = tank->GetNode()->Find("Top");
  ASSERT_NE(top, nullptr);
  Run(0.5f);
  // The start is taken after the half second of settling, so the drop onto the ground does not
  // count as driving or as a change of height.
  float startX = tank->Rigidbody->Position().x;
  float startY = tank->Rigidbody->Position().y;
  float maxTilt = 0;
  for (int f = 0; f < 60 * 4; ++f) {
    driver.RunFrames(1);
    // Each call advances the speed by one frame time, so it is made exactly once per frame;
    // calling it more often would accelerate the tank too fast.
    tank->SetMovement(1);
    // Keeps the worst tilt of the whole run, so a tank that tips and recovers still fails.
    maxTilt = std::max(maxTilt, std::fabs(Mathf::WrapAngle(tank->Rigidbody->Rotation())));
  }
  EXPECT_LT(tank->Rigidbody->Position().x - startX, -6);
  // The upper hull is a separate node called Top; if mirroring left its joints wrong, it would
  // drift away from the hull root.
  EXPECT_NEAR(top->Position().y - tank->GetNode()->Position().y, 0, 0.05f) << "the upper hull stays on the hull";
  EXPECT_NEAR(tank->Rigidbody->Position().y, startY, 0.2f) << "still on its wheels";
  EXPECT_LT(maxTilt, 20);
}

TEST_F(TankTest, TiltIsHeldAtSixtyFiveDegrees) {
  FlatGround();
  // Starts well above the ground, so that in the short runs below the constraint and not a landing
  // decides the angle.
  TankContainer* tank = VehicleTemplates::Instantiate("tank0", {0, 3});
  ASSERT_NE(tank, nullptr);
  tank->GetNode()->AddComponent<RigidbodyRotationConstraint>();
  tank->Rigidbody->SetRotation(80);
  Run(0.05f);
  EXPECT_NEAR(tank->Rigidbody->Rotation(), 65, 1e-3f);
  // The limit works on both sides and from far outside: -120 comes back to -65, just as 80 came
  // back to 65.
  tank->Rigidbody->SetRotation(-120);
  Run(0.05f);
  EXPECT_NEAR(tank->Rigidbody->Rotation(), -65, 1e-3f);
}

/// Every wheeled player tank, built from its template on flat ground, drives forward under the
/// right button's throttle and stays upright. (The Arachno walks; the jungle walk of the e2e
/// tests is its drive.)
TEST_F(TankTest, EveryTemplateDrivesForwardAndStaysUpright) {
  FlatGround();
  for (int i = 0; i < 9; ++i) {
    std::string name = "vehicles/tank" + std::to_string(i);
    TankContainer* tank = VehicleTemplates::Instantiate(name, {0, 0.9f});
    ASSERT_NE(tank, nullptr) << name;
    // An empty collider list marks the one walking tank, which is checked by type and then
    // skipped, as there is no wheel radius to work out a distance from.
    if (tank->wheelColliders.empty()) {
      EXPECT_EQ(tank->tankType, PlayerTankType::Arachno) << name << " has no wheels";
      Destroy(tank->GetNode());
      // Gives the removal a frame to take effect before the next tank is placed on the same spot.
      driver.RunFrames(1);
      continue;
    }
    tank->GetNode()->AddComponent<RigidbodyRotationConstraint>();
    tank->SetStats(DriveStats());
    Run(0.5f);
    float startX = tank->Rigidbody->Position().x;
    float maxTilt = 0;
    for (int f = 0; f < 60 * 6; ++f) {
      driver.RunFrames(1);
      tank->SetMovement(-1);
      maxTilt = std::max(maxTilt, std::fabs(Mathf::WrapAngle(tank->Rigidbody->Rotation())));
    }
    float distance = tank->Rigidbody->Position().x - startX;
    // Rolling without slip at full speed after the 1.8 s run-up (about 0.9 s of it lost).
    float radius = tank->wheelColliders[0]->Radius();
    // The ideal distance is angular speed in radians × radius × effective time. A wheel of radius
    // 0.3 would give 15.7 × 0.3 × 5.1, about 24 units, and the tank must cover 80% of that, about
    // 19.
    float rolling = 900 * Mathf::Deg2Rad * radius * (6 - 0.9f);
    EXPECT_GT(distance, 0.8f * rolling) << name << " drove " << distance << " of " << rolling;
    std::printf("%s drove %.1f units in 6 s (rolling %.1f)\n", name.c_str(), distance, rolling);
    EXPECT_LT(maxTilt, 20) << name << " tilted";
    // The right button's throttle is -1, so full speed is -900 and not +900.
    EXPECT_NEAR(tank->Speed(), -900, 1) << name;
    // Release: the tank brakes to a stop, exactly at 0.
    for (int f = 0; f < 60 * 2; ++f) {
      driver.RunFrames(1);
      // Braking from 900 at 1200 per second takes 0.75 s, so two seconds leave plenty of room.
      tank->SetMovement(0);
    }
    EXPECT_EQ(tank->Speed(), 0) << name;
    // Checks that the wheel references are still alive after the drive and the stop.
    for (const auto& w : tank->wheelColliders) ASSERT_TRUE(w) << name;
    RecordProperty(name, std::to_string(distance));
    Destroy(tank->GetNode());
    driver.RunFrames(1);
  }
}

}  // namespace
}  // namespace vt
