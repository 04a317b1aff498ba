// Hinges and springs, hung from the world or from each other.
#include <cmath>

#include "engine/math/mathf.h"
#include "physics_fixture.h"

namespace vt::test {
namespace {

using PhysicsJoints = PhysicsTest;

TEST_F(PhysicsJoints, HingeSwingsAboutItsAnchorWithinItsLimitsAndUnderItsMotor) {
  // Three arms pinned to the world at their left end, starting level.
  Node* free = Box("Free", {1, 0}, {2, 0.2f}, RigidbodyType2D::Dynamic);
  Node* limited = Box("Limited", {11, 0}, {2, 0.2f}, RigidbodyType2D::Dynamic);
  Node* driven = Box("Driven", {21, 0}, {2, 0.2f}, RigidbodyType2D::Dynamic);
  for (Node* n : {free, limited, driven}) n->AddComponent<HingeJoint2D>()->SetAnchor({-1, 0});
  limited->GetComponent<HingeJoint2D>()->SetUseLimits(true);
  limited->GetComponent<HingeJoint2D>()->SetLimits({-30, 30});
  auto* motor = driven->GetComponent<HingeJoint2D>();
  motor->SetUseMotor(true);
  motor->SetMotor({90, 1000});
  driven->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  float lowest = 0;
  for (int i = 0; i < 60; ++i) {
    driver.RunFrames(1);
    lowest = std::min(lowest, limited->GetComponent<Rigidbody2D>()->Rotation());
    // The free arm's centre stays 1 from its pin.
    EXPECT_NEAR(Vec2::Distance(free->GetComponent<Rigidbody2D>()->Position(), {0, 0}), 1, 0.01f);
  }
  EXPECT_LT(free->GetComponent<Rigidbody2D>()->Rotation(), -45) << "it fell about its pin";
  EXPECT_GT(lowest, -31) << "held by the limit";
  EXPECT_NEAR(lowest, -30, 1.5f);
  // The motor turns the connected side (here the world) relative to this body, so the arm
  // itself turns the other way, as a wheel joint's motor turns the wheel against its chassis.
  EXPECT_NEAR(motor->JointSpeed(), 90, 1);
  EXPECT_NEAR(driven->GetComponent<Rigidbody2D>()->AngularVelocity(), -90, 1);
}

TEST_F(PhysicsJoints, SpringHangsAtRestLengthPlusItsStretchAndARodDoesNotStretch) {
  Node* weight = Box("Weight", {0, 8}, {0.5f, 0.5f}, RigidbodyType2D::Dynamic);
  weight->GetComponent<Rigidbody2D>()->SetMass(3);
  auto* spring = weight->AddComponent<SpringJoint2D>();
  spring->SetFrequency(2);
  spring->SetDampingRatio(0.5f);
  spring->SetConnectedAnchor({0, 10});  // hung from a point of the world
  Node* rodWeight = Box("RodWeight", {5, 8}, {0.5f, 0.5f}, RigidbodyType2D::Dynamic);
  auto* rod = rodWeight->AddComponent<SpringJoint2D>();
  rod->SetFrequency(0);
  rod->SetConnectedAnchor({5, 10});
  Run(4);
  EXPECT_NEAR(spring->Distance(), 2, 1e-4f) << "rest length from where it was made";
  // Hung from the world, b2LinearStiffness uses the weight's own mass: stretch = g / ω².
  float omega = 2 * Mathf::PI * 2;
  EXPECT_NEAR(10 - weight->Position().y, 2 + 9.81f / (omega * omega), 0.01f);
  EXPECT_LT(weight->GetComponent<Rigidbody2D>()->Velocity().Magnitude(), 0.01f);
  EXPECT_NEAR(10 - rodWeight->Position().y, 2, 0.01f);
}

}  // namespace
}  // namespace vt::test
