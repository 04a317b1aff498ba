// Wheeled vehicles: motors, suspension and joints that come apart.
#include <cmath>

#include <box2d/box2d.h>

#include "engine/math/mathf.h"
#include "physics_fixture.h"

namespace vt::test {
namespace {

constexpr float kSlope = 15.f;

struct Car {
  Node* chassis;
  Rigidbody2D* body;
  Node* wheels[2];
  WheelJoint2D* joints[2];
};

int Layer(const char* name) { return LayerMask::NameToLayer(name); }

// Flat to the left of x = 0, then a 15° hill up to x = 40: a concave outline.
PolygonCollider2D* Hill() {
    Node* g = Node::Create("Ground");
    g->SetLayer(Layer("Ground"));
    auto* poly = g->AddComponent<PolygonCollider2D>();
    float top = 40 * std::tan(kSlope * Mathf::Deg2Rad);
    poly->SetPoints({{-30, -5}, {-30, 0}, {0, 0}, {40, top}, {40, -5}});
    poly->SetFriction(1);
    return poly;
  }

void Flat() {
    Node* g = Node::Create("Ground");
    g->SetLayer(Layer("Ground"));
    g->SetPosition({0, -0.5f, 0});
    auto* box = g->AddComponent<BoxCollider2D>();
    box->SetSize({200, 1});
    box->SetFriction(1);
  }

  // A chassis with two wheels on suspension joints, wheels as child nodes (as the tanks are).
Car MakeCar(Vec2 pos, float angle, float motorSpeed) {
    Car car{};
    car.chassis = Node::Create("Chassis");
    car.chassis->SetLayer(Layer("PlayerTank"));
    car.chassis->SetPosition({pos, 0});
    car.chassis->SetEulerAngles({0, 0, angle});
    car.body = car.chassis->AddComponent<Rigidbody2D>();
    car.body->SetMass(2);
    car.chassis->AddComponent<BoxCollider2D>()->SetSize({2, 0.4f});
    for (int i = 0; i < 2; ++i) {
      Vec2 anchor{i == 0 ? -0.8f : 0.8f, -0.45f};
      Node* w = car.chassis->CreateChild(i == 0 ? "WheelBack" : "WheelFront");
      w->SetLayer(Layer("PlayerTank"));
      w->SetLocalPosition({anchor, 0});
      w->AddComponent<Rigidbody2D>()->SetMass(0.5f);
      auto* c = w->AddComponent<CircleCollider2D>();
      c->SetRadius(0.35f);
      c->SetFriction(1);
      auto* j = car.chassis->AddComponent<WheelJoint2D>();
      j->SetConnectedBody(w->GetComponent<Rigidbody2D>());
      j->SetAnchor(anchor);
      j->SetConnectedAnchor({0, 0});
      j->SetSuspension({0.7f, 4, 90});
      j->SetMotor({motorSpeed, 40});
      car.wheels[i] = w;
      car.joints[i] = j;
    }
    return car;
  }

float HillY(float x) { return std::max(0.f, x * std::tan(kSlope * Mathf::Deg2Rad)); }

using PhysicsWheels = PhysicsTest;

TEST(PhysicsWheelMotor, SignDecidesTheDirectionOnASlope) {
  struct Case {
    float speed;
    float dirX;  // expected direction of travel
  };
  for (Case c : {Case{-720, +1}, Case{+720, -1}}) {
    SCOPED_TRACE(c.speed);
    Application a;
    Physics2D p(a);
    HeadlessDriver d(a);
    a.GetWorld().CreateScene("Slope");
    Hill();
    // Placed on the hill along its slope, wheels just above the surface.
    float x = 10;
    Vec2 normal{-std::sin(kSlope * Mathf::Deg2Rad), std::cos(kSlope * Mathf::Deg2Rad)};
    Vec2 start = Vec2{x, HillY(x)} + normal * 0.85f;
    Car car = MakeCar(start, kSlope, 0);
    d.RunSeconds(1);  // settle with the motors holding the wheels
    Vec2 before = car.body->Position();
    EXPECT_LT(car.body->Velocity().Magnitude(), 0.2f) << "a braked car rests on the slope";
    for (auto* j : car.joints) j->SetMotorSpeed(c.speed);
    d.RunSeconds(2);
    Vec2 after = car.body->Position();
    EXPECT_GT((after.x - before.x) * c.dirX, 3.f);
    // It moves along the hill: up when going +x, down when going -x.
    EXPECT_GT((after.y - before.y) * c.dirX, 0.5f);
    // A clockwise wheel (negative speed) drives +x: the wheel really turns that way.
    float spin = car.wheels[0]->GetComponent<Rigidbody2D>()->AngularVelocity();
    EXPECT_LT(spin * c.dirX, 0.f);
    EXPECT_NEAR(car.joints[0]->JointSpeed(), c.speed, std::fabs(c.speed) * 0.1f);
    // The node follows the body and still sits on the hill surface.
    Vec2 nodePos{car.chassis->Position().x, car.chassis->Position().y};
    EXPECT_NEAR(nodePos.x, after.x, 1e-4f);
    EXPECT_NEAR(nodePos.y - HillY(nodePos.x), 0.85f / std::cos(kSlope * Mathf::Deg2Rad), 0.25f);
  }
}

TEST_F(PhysicsWheels, SuspensionCompressesUnderLoadAndSettles) {
  Flat();
  Car car = MakeCar({0, 0.9f}, 0, 0);
  Run(3);
  auto expected = [&](float chassisMass) {
    float k = 0, damping = 0;
    b2LinearStiffness(k, damping, 4, 0.7f, car.body->B2Body(), car.wheels[0]->GetComponent<Rigidbody2D>()->B2Body());
    float load = chassisMass * -physics.Gravity().y / 2;  // each wheel carries half the chassis
    return load / k;
  };
  float light = car.joints[0]->JointTranslation();
  EXPECT_NEAR(light, expected(2), expected(2) * 0.1f);
  EXPECT_NEAR(car.joints[1]->JointTranslation(), light, 1e-3f);
  EXPECT_LT(car.body->Velocity().Magnitude(), 0.01f);

  // Three times the load: the springs give further and come to rest again.
  car.body->SetMass(6);
  Run(0.1f);
  EXPECT_GT(car.body->Velocity().Magnitude(), 0.01f) << "the chassis is still sinking";
  Run(3);
  float heavy = car.joints[0]->JointTranslation();
  EXPECT_GT(heavy, light * 1.5f);
  EXPECT_NEAR(heavy, expected(6), expected(6) * 0.1f);
  EXPECT_LT(car.body->Velocity().Magnitude(), 0.01f);
}

TEST_F(PhysicsWheels, DestroyingAJointMidRunFreesTheWheel) {
  Flat();
  // A kinematic chassis held in the air; the wheel hangs from it on its spring.
  Car car = MakeCar({0, 5}, 0, 360);
  car.body->SetBodyType(RigidbodyType2D::Kinematic);
  Run(1);
  Rigidbody2D* wheel = car.wheels[1]->GetComponent<Rigidbody2D>();
  float hangY = wheel->Position().y;
  EXPECT_NEAR(hangY, 5 - 0.45f, 0.2f) << "held near its anchor";
  EXPECT_NEAR(wheel->AngularVelocity(), 360, 20) << "driven by the motor";
  EXPECT_EQ(physics.JointCount(), 2);

  Destroy(car.joints[1]);
  driver.RunFrames(1);  // the destroy takes effect at the end of this frame
  EXPECT_EQ(physics.JointCount(), 1);
  EXPECT_EQ(car.chassis->GetComponent<WheelJoint2D>(), car.joints[0]);
  Run(0.5f);
  EXPECT_LT(wheel->Position().y, hangY - 1) << "the free wheel falls";
  EXPECT_NEAR(car.wheels[0]->GetComponent<Rigidbody2D>()->Position().y, hangY, 0.2f) << "the other still hangs";
  Run(2);
  EXPECT_NEAR(wheel->Position().y, 0.35f, 0.05f) << "and lands on the ground";
}

TEST_F(PhysicsWheels, MirroredCarKeepsItsShapeAndDrivesByTheSameSign) {
  Flat();
  Car car = MakeCar({0, 0.9f}, 0, 0);
  Run(1);
  // Flip: mirror the root by Euler y = 180 and mirror every joint's anchors.
  Vec3 e = car.chassis->LocalEulerAngles();
  car.chassis->SetLocalEulerAngles({e.x, e.y + 180, e.z});
  for (auto* j : car.joints) {
    j->SetAnchor({-j->Anchor().x, j->Anchor().y});
    j->SetConnectedAnchor({-j->ConnectedAnchor().x, j->ConnectedAnchor().y});
  }
  // The back wheel (authored at local x = -0.8) is now in front.
  EXPECT_NEAR(car.wheels[0]->Position().x, 0.8f, 0.05f);
  EXPECT_NEAR(car.wheels[0]->GetComponent<Rigidbody2D>()->Position().x, 0.8f, 0.05f);
  Run(1);
  EXPECT_LT(car.body->Velocity().Magnitude(), 0.01f) << "the anchors match the mirrored wheels";
  EXPECT_NEAR(car.chassis->EulerAngles().y, 180, 1e-3f) << "the write-back keeps the mirror";
  EXPECT_NEAR(car.wheels[0]->Position().x, 0.8f, 0.05f);
  float x0 = car.body->Position().x;
  for (auto* j : car.joints) j->SetMotorSpeed(-720);
  Run(1);
  EXPECT_GT(car.body->Position().x - x0, 2) << "negative speed still drives towards +x";
}

}  // namespace
}  // namespace vt::test
