/*
 * Checks how on-screen buttons reach a vehicle. The fixture's fake buttons are plain flags that
 * the controller reads through pointers; a test sets a flag, runs frames and looks at the vehicle
 * registered with the controller. Movement and shooting are tried on a tank built from a template
 * in the physics world, while the booster press uses a bare vehicle that counts its routine's
 * progress. The booster button's visibility depends on the booster handed over and on the tween
 * system the fixture adds.
 */
#include "engine/tween/tween.h"
#include "game/vehicles/touch_screen_controller.h"
#include "game/vehicles/vehicle_template.h"
#include "game/vehicles/vehicle_world.h"
#include "vehicle_fixture.h"

namespace vt {
namespace {

/// A button held or not, as the match's TouchButton reports it.
class FakeButton : public ButtonInput {
 public:
  bool down = false;
  bool IsDown() const override { return down; }
  bool IsTriggered() const override { return down; }
};

// Counts once when the routine starts and once after it resumes, so 1 means started and 2 means it
// ran to the end.
class BoosterUser : public TankContainer {
 public:
  int used = 0;
  Routine UseBooster() override {
    ++used;
    co_await Wait::NextFrame();
    ++used;
  }
};

class ControllerTest : public test::VehicleTest {
 protected:
  FakeButton left, right, shoot, booster;
  TweenSystem tweens;
  TouchScreenController* controller = nullptr;
  Node* boosterButton = nullptr;

  void SetUp() override {
    // The booster button grows in by a tween, which advances only while this system is part of the
    // application.
    app.AddSystem(&tweens);
    Node* n = Node::Create("Controls");
    controller = n->AddComponent<TouchScreenController>();
    controller->buttonLeft = &left;
    controller->buttonRight = &right;
    controller->buttonShoot = &shoot;
    controller->buttonBooster = &booster;
    boosterButton = Node::Create("BoosterButton", n);
    controller->boosterButton = boosterButton;
  }
};

TEST_F(ControllerTest, ButtonsDriveShootAndFeedTheVehicle) {
  // Left is +1 and right is -1, matching the sign of the wheel speed: a negative speed rolls the
  // tank towards +x.
  EXPECT_EQ(TouchScreenController::MovementOf(true, false), 1);
  EXPECT_EQ(TouchScreenController::MovementOf(false, true), -1);
  EXPECT_EQ(TouchScreenController::MovementOf(true, true), 1) << "left wins";
  EXPECT_EQ(TouchScreenController::MovementOf(false, false), 0);

  FlatGround();
  TankContainer* tank = VehicleTemplates::Instantiate("tank0", {0, 0.9f});
  ASSERT_NE(tank, nullptr);
  tank->SetStats(test::DriveStats());
  tank->RegisterController(*controller);
  right.down = true;
  shoot.down = true;
  // With an acceleration of 500 degrees per second squared, half a second gives about -250, which
  // clears the limit of -200 checked below.
  Run(0.5f);
  EXPECT_EQ(tank->Movement(), -1);
  EXPECT_LT(tank->Speed(), -200) << "the right button rolls the tank towards +x";
  EXPECT_TRUE(tank->WantingToShoot);
  right.down = false;
  shoot.down = false;
  // Braking at 1200 per second needs about 0.2 s to remove that speed, so one second is ample and
  // the result is exactly 0.
  Run(1.f);
  EXPECT_EQ(tank->Speed(), 0);
  EXPECT_FALSE(tank->WantingToShoot);

  controller->Unregister();
  right.down = true;
  Run(0.3f);
  EXPECT_EQ(tank->Speed(), 0) << "an unregistered controller drives nothing";
}

// The boosters differ from the usable one in a single field each, so every refusal has one cause:
// the activation type, the empty count or the missing booster.
TEST_F(ControllerTest, BoosterButtonOnlyForActiveBoostersWithCards) {
  Booster active;
  active.activationType = BoosterGameplayActivation::Active;
  active.Count = 2;
  Booster passive = active;
  passive.activationType = BoosterGameplayActivation::Passive;
  Booster empty = active;
  empty.Count = 0;

  controller->SetBooster(&passive);
  EXPECT_FALSE(boosterButton->ActiveSelf());
  controller->SetBooster(&empty);
  EXPECT_FALSE(boosterButton->ActiveSelf());
  controller->SetBooster(nullptr);
  EXPECT_FALSE(boosterButton->ActiveSelf());
  controller->SetBooster(&active);
  EXPECT_TRUE(boosterButton->ActiveSelf());
  EXPECT_EQ(boosterButton->LocalScale().x, 0) << "it grows in";
  // Runs a little longer than the growth takes, so the scale has settled at 1.
  Run(1.1f);
  EXPECT_NEAR(boosterButton->LocalScale().x, 1, 1e-3f);
}

TEST_F(ControllerTest, BoosterPressRunsTheRoutineOnTheControllerAndHidesTheButton) {
  Node* n = Node::Create("Tank");
  auto* tank = n->AddComponent<BoosterUser>();
  tank->SetStats(test::DriveStats());
  tank->RegisterController(*controller);
  Booster passive;
  passive.Count = 1;
  passive.activationType = BoosterGameplayActivation::Passive;
  controller->SetBooster(&passive);
  // The button stays down across the change of booster, so the same press that did nothing for the
  // passive booster starts the active one.
  booster.down = true;
  driver.RunFrames(1);
  EXPECT_EQ(tank->used, 0) << "a passive booster is never used from the button (or its key)";

  Booster active;
  active.Count = 1;
  controller->SetBooster(&active);
  driver.RunFrames(1);
  // Released after one frame, since the fake button reports a trigger for as long as it is held
  // and could start the routine again.
  booster.down = false;
  EXPECT_EQ(tank->used, 1);
  EXPECT_FALSE(boosterButton->ActiveSelf()) << "hidden until a controller is registered again";
  driver.RunFrames(2);
  EXPECT_EQ(tank->used, 2) << "the routine ran on to its end";
}

}  // namespace
}  // namespace vt
