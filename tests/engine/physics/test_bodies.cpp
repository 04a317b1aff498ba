// Bodies and their nodes: pushing, teleporting, mirroring, mass, post-step hooks, and
// ground outlines replaced under resting bodies.
#include <cmath>

#include <box2d/box2d.h>

#include "engine/math/mathf.h"
#include "physics_fixture.h"

namespace vt::test {
namespace {

using PhysicsBodies = PhysicsTest;

// Moves its kinematic body along +x each fixed step through MovePosition.
class Conveyor : public Component {
 public:
  float speed = 2;
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody2D>();
    rb->MovePosition(rb->Position() + Vec2{speed * Time::fixedDeltaTime, 0});
  }
};

TEST_F(PhysicsBodies, KinematicBodiesPushDynamicOnesAndKeepTheirPath) {
  for (bool byMove : {true, false}) {
    SCOPED_TRACE(byMove ? "MovePosition" : "velocity");
    float y = byMove ? 0 : 10;  // two lanes in one world
    Box("Floor", {0, y - 0.5f}, {60, 1}, RigidbodyType2D::Static, "Ground");
    Node* pusher = Box("Pusher", {-3, y + 0.5f}, {1, 1}, RigidbodyType2D::Kinematic);
    Node* crate = Box("Crate", {0, y + 0.5f}, {1, 1}, RigidbodyType2D::Dynamic);
    if (byMove) {
      pusher->AddComponent<Conveyor>();
    } else {
      pusher->GetComponent<Rigidbody2D>()->SetVelocity({2, 0});
    }
    Run(3);
    auto* k = pusher->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(k->Position().x, -3 + 2 * 3.f, 0.1f) << "nothing slows a kinematic body";
    EXPECT_NEAR(k->Position().y, y + 0.5f, 1e-4f);
    EXPECT_GT(crate->Position().x, 3.f) << "the crate was shoved along";
    EXPECT_GT(crate->Position().x, k->Position().x + 0.95f) << "and stays in front";
    EXPECT_NEAR(pusher->Position().x, k->Position().x, 1e-5f) << "the node follows";
    if (byMove) {
      EXPECT_NEAR(k->Velocity().x, 0, 1e-5f) << "MovePosition leaves no velocity behind";
    }
  }
}

TEST_F(PhysicsBodies, MovingANodeFromOutsideCarriesItsBodiesAndKeepsVelocity) {
  physics.SetGravity({0, 0});
  Node* tank = Box("Tank", {0, 0}, {2, 1}, RigidbodyType2D::Dynamic);
  Node* wheel = Ball("Wheel", {1, -1}, 0.3f, "Default", tank);
  Node* turret = tank->CreateChild("Turret");  // a compound collider on the tank's body
  turret->SetLocalPosition({-1, 1, 0});
  turret->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
  auto* body = tank->GetComponent<Rigidbody2D>();
  body->SetVelocity({1, 0});
  wheel->GetComponent<Rigidbody2D>()->SetVelocity({1, 0});
  Run(1);
  EXPECT_NEAR(tank->Position().x, 1, 0.02f);
  EXPECT_NEAR(wheel->Position().x, 2, 0.02f) << "the child body wrote itself back after its parent";
  EXPECT_EQ(turret->GetComponent<Collider2D>()->AttachedRigidbody(), body);
  EXPECT_EQ(body->AttachedColliders().size(), 2u);

  tank->SetPosition({20, 5, 0});
  EXPECT_NEAR(body->Position().x, 20, 1e-4f);
  EXPECT_NEAR(wheel->GetComponent<Rigidbody2D>()->Position().x, 21, 0.02f) << "children come along";
  EXPECT_EQ(physics.OverlapPoint({19, 6}), turret->GetComponent<Collider2D>());
  EXPECT_NEAR(body->Velocity().x, 1, 1e-5f);

  // Setting the body's own position moves only that body, as physics would.
  body->SetPosition({30, 5});
  EXPECT_NEAR(tank->Position().x, 30, 1e-4f);
  EXPECT_NEAR(wheel->GetComponent<Rigidbody2D>()->Position().x, 21, 0.02f);
  driver.RunFrames(2);
  EXPECT_NEAR(wheel->Position().x, wheel->GetComponent<Rigidbody2D>()->Position().x, 1e-4f);

  // Turning a node mirrors its colliders; the body angle is the mirrored node's −z.
  tank->SetEulerAngles({0, 180, 20});
  EXPECT_NEAR(body->Rotation(), -20, 1e-3f);
  Vec3 turretAt = turret->Position();
  EXPECT_EQ(physics.OverlapPoint({turretAt.x, turretAt.y}), turret->GetComponent<Collider2D>());
  Run(0.5f);
  EXPECT_NEAR(tank->EulerAngles().y, 180, 1e-3f);
  EXPECT_NEAR(Mathf::DeltaAngle(tank->EulerAngles().z, 20), 0, 1e-2f);
}

TEST_F(PhysicsBodies, CollidersJoinTheNearestBodyWhicheverComesFirstAndFallBackWhenItGoes) {
  physics.SetGravity({0, 0});
  // The collider is added before the body on the same node, and a child collider below.
  Node* hull = Node::Create("Hull");
  hull->SetPosition({0, 0, 0});
  auto* own = hull->AddComponent<BoxCollider2D>();
  Node* gun = hull->CreateChild("Gun");
  gun->SetLocalPosition({1.5f, 0, 0});
  auto* barrel = gun->AddComponent<BoxCollider2D>();
  barrel->SetSize({1, 0.2f});
  physics.Flush();
  EXPECT_EQ(own->AttachedRigidbody(), nullptr) << "static until a body turns up";
  auto* body = hull->AddComponent<Rigidbody2D>();
  physics.Flush();
  EXPECT_EQ(own->AttachedRigidbody(), body);
  EXPECT_EQ(barrel->AttachedRigidbody(), body);
  body->SetVelocity({2, 0});
  Run(1);
  EXPECT_NEAR(gun->Position().x, 3.5f, 0.02f);
  EXPECT_EQ(physics.OverlapPoint({3.9f, 0}), barrel);

  // Knocked off onto another body, the part goes with that one.
  Node* other = Box("Other", {10, 0}, {1, 1}, RigidbodyType2D::Dynamic);
  gun->SetParent(other);
  physics.Flush();
  EXPECT_EQ(barrel->AttachedRigidbody(), other->GetComponent<Rigidbody2D>());
  EXPECT_EQ(physics.OverlapPoint({3.9f, 0}), barrel) << "where it was when it moved over";
  gun->SetParent(hull);
  physics.Flush();
  EXPECT_EQ(barrel->AttachedRigidbody(), body);

  Destroy(body);
  driver.RunFrames(1);
  physics.Flush();
  EXPECT_EQ(barrel->AttachedRigidbody(), nullptr);
  Run(0.5f);
  EXPECT_EQ(physics.OverlapPoint({3.9f, 0}), barrel) << "left standing where the body was";
  EXPECT_EQ(physics.BodyCount(), 1) << "only the other one";
}

TEST_F(PhysicsBodies, MassIsWhatIsSetWhateverTheColliderSize) {
  Node* big = Box("Big", {0, 0}, {4, 4}, RigidbodyType2D::Dynamic);
  Node* small = Box("Small", {10, 0}, {1, 1}, RigidbodyType2D::Dynamic);
  physics.Flush();
  auto* a = big->GetComponent<Rigidbody2D>();
  auto* b = small->GetComponent<Rigidbody2D>();
  EXPECT_NEAR(a->B2Body()->GetMass(), 1, 1e-5f);
  EXPECT_NEAR(b->B2Body()->GetMass(), 1, 1e-5f);
  EXPECT_NEAR(a->Inertia(), 16 * 2 / 12.f, 1e-3f) << "a uniform 4×4 plate of 1 kg";
  a->SetMass(8);
  EXPECT_NEAR(a->B2Body()->GetMass(), 8, 1e-5f);
  EXPECT_NEAR(a->Inertia(), 8 * 16 * 2 / 12.f, 1e-2f);
  b->SetUseAutoMass(true);
  EXPECT_NEAR(b->Mass(), 1, 1e-5f) << "density 1 over one square unit";
  b->GetComponent<Collider2D>()->SetDensity(3);
  physics.Flush();
  EXPECT_NEAR(b->Mass(), 3, 1e-5f);
  // A big trigger ring on a child node (a shockwave) weighs nothing and leaves the centre alone.
  Node* ring = big->CreateChild("Ring");
  ring->SetLocalPosition({5, 0, 0});
  auto* wave = ring->AddComponent<CircleCollider2D>();
  wave->SetRadius(3);
  wave->SetIsTrigger(true);
  physics.Flush();
  EXPECT_NEAR(a->CenterOfMass().x, 0, 1e-5f);
  EXPECT_NEAR(a->Inertia(), 8 * 16 * 2 / 12.f, 1e-2f);
  wave->SetIsTrigger(false);
  physics.Flush();
  EXPECT_GT(a->CenterOfMass().x, 2) << "as a solid it would";
  wave->SetIsTrigger(true);
  physics.Flush();
  // An impulse of 8 N·s on 8 kg is 1 m/s.
  a->AddForce({8, 0}, ForceMode2D::Impulse);
  EXPECT_NEAR(a->Velocity().x, 1, 1e-5f);
}

// Holds its body's tilt within ±limit after every physics step, as a tank's tilt limiter does.
class TiltLimit : public Component {
 public:
  float limit = 65;
  int calls = 0;
  void OnEnable() override {
    id_ = Physics2D::Current()->AddPostStep(this, [this] {
      ++calls;
      auto* rb = GetComponent<Rigidbody2D>();
      float r = rb->Rotation();
      if (r > limit || r < -limit) {
        rb->SetRotation(Mathf::Clamp(r, -limit, limit));
        rb->SetAngularVelocity(0);
      }
    });
  }
  void OnDisable() override { Physics2D::Current()->RemovePostStep(id_); }

 private:
  int id_ = 0;
};

TEST_F(PhysicsBodies, PostStepHookHoldsTheTiltAndStopsWithItsOwner) {
  physics.SetGravity({0, 0});
  Node* tank = Box("Tank", {0, 0}, {2, 1}, RigidbodyType2D::Dynamic);
  auto* limiter = tank->AddComponent<TiltLimit>();
  auto* rb = tank->GetComponent<Rigidbody2D>();
  rb->SetAngularVelocity(400);
  Run(1);
  EXPECT_NEAR(rb->Rotation(), 65, 1e-3f);
  EXPECT_NEAR(tank->Rotation2D(), 65, 1e-3f) << "the node shows the held angle";
  EXPECT_EQ(limiter->calls, 50) << "once per physics step";
  rb->SetAngularVelocity(-400);
  Run(1);
  EXPECT_NEAR(rb->Rotation(), -65, 1e-3f);
  Destroy(limiter);
  driver.RunFrames(1);
  rb->SetAngularVelocity(-400);
  Run(0.5f);
  EXPECT_LT(rb->Rotation(), -100) << "without the hook it turns freely";
}

TEST_F(PhysicsBodies, SwitchedOffBodiesFollowTheirNodeAndComeBackWhereTheyAre) {
  Box("Floor", {0, -0.5f}, {60, 1}, RigidbodyType2D::Static, "Ground");
  Node* hat = Box("Hat", {0, 3}, {0.5f, 0.5f}, RigidbodyType2D::Dynamic);
  auto* rb = hat->GetComponent<Rigidbody2D>();
  rb->SetSimulated(false);
  Run(0.5f);
  EXPECT_NEAR(hat->Position().y, 3, 1e-5f) << "not simulated: no gravity";
  EXPECT_EQ(physics.OverlapPoint({0, 3}), nullptr) << "and not in queries";
  hat->SetPosition({5, 4, 0});
  rb->SetSimulated(true);
  EXPECT_NEAR(rb->Position().x, 5, 1e-5f);
  rb->AddForce({-1, 1}, ForceMode2D::Impulse);
  Run(2);
  EXPECT_LT(hat->Position().x, 5);
  EXPECT_NEAR(hat->Position().y, 0.25f, 0.02f);
  // A node switched off takes its body out; switched on again it starts from the node.
  hat->SetActive(false);
  EXPECT_EQ(physics.BodyCount(), 0);
  hat->SetPosition({-4, 0.25f, 0});
  hat->SetActive(true);
  EXPECT_EQ(physics.BodyCount(), 1);
  EXPECT_EQ(physics.OverlapPoint({-4, 0.25f}), hat->GetComponent<Collider2D>());
}

// Rolling hills sampled like the level ground: an outline from the bottom-left corner,
// along the surface, to the bottom-right corner.
float Height(float x) { return std::sin(0.3f * x) + 0.2f * std::sin(1.1f * x); }

std::vector<Vec2> GroundOutline(float center) {
  const int columns = 120;
  const float width = 40;
  std::vector<Vec2> points;
  for (int j = 0; j < columns; ++j) {
    float x = center - width / 2 + j * width / columns;
    points.push_back({x, Height(x)});
  }
  points.insert(points.begin(), {points.front().x, points.front().y - 5});
  points.push_back({points.back().x, points.back().y - 5});
  return points;
}

// Both ways of cutting the outline: a few long convex pieces, or one strip per segment.
class GroundOutlines : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GroundOutlines, ReplacingTheGroundOutlineKeepsRestingBodiesResting) {
  const bool strips = GetParam();
  Node* ground = Node::Create("Ground");
  ground->SetLayer(L("Ground"));
  auto* poly = ground->AddComponent<PolygonCollider2D>();
  poly->SetFriction(1);
  poly->SetStrips(strips);
  poly->SetPoints(GroundOutline(0));
  std::vector<Node*> crates;
  std::vector<ContactLog*> logs;
  for (float x : {-6.f, 0.f, 5.f}) {
    Node* c = Box("Crate", {x, Height(x) + 0.7f}, {0.8f, 0.8f}, RigidbodyType2D::Dynamic);
    c->GetComponent<Collider2D>()->SetFriction(1);
    crates.push_back(c);
    logs.push_back(c->AddComponent<ContactLog>());
  }
  Run(5);  // the crates land unevenly; one tumbles into a hollow before it rests
  EXPECT_GT(poly->PieceCount(), 4) << "a concave outline in convex pieces";
  if (strips) {
    EXPECT_EQ(poly->PieceCount(), 119) << "one strip per surface segment";
    // Each crate (0.8 wide on segments a third wide) meets only the strips right under it.
    EXPECT_LE(physics.PairCount(), 3 * 5);
  }
  std::vector<Vec2> rest;
  for (Node* c : crates) {
    rest.push_back(Pos(c));
    ASSERT_LT(c->GetComponent<Rigidbody2D>()->Velocity().Magnitude(), 0.01f);
  }
  for (auto* log : logs) log->entries.clear();

  // The level rebuilds its ground as the player moves: sampled afresh around a new centre.
  for (int frame = 0; frame < 180; ++frame) {
    poly->SetPoints(GroundOutline(0.37f * static_cast<float>(frame % 7)));
    for (Node* c : crates) c->GetComponent<Rigidbody2D>()->WakeUp();  // no dozing through it
    driver.RunFrames(1);
  }
  for (size_t i = 0; i < crates.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(Vec2::Distance(Pos(crates[i]), rest[i]), 0.03f);
    EXPECT_LT(crates[i]->GetComponent<Rigidbody2D>()->Velocity().Magnitude(), 0.05f);
    EXPECT_EQ(logs[i]->Count("CollisionExit"), 0) << "the contact with the ground never broke";
    EXPECT_EQ(logs[i]->Count("CollisionEnter"), 0);
  }
  // The new outline is the one in the world: solid just under the surface, empty above.
  for (float x : {-8.f, -2.5f, 3.f, 9.f}) {
    EXPECT_EQ(physics.OverlapPoint({x, Height(x) - 0.05f}, LayerMask::GetMask("Ground")), poly) << x;
    EXPECT_EQ(physics.OverlapPoint({x, Height(x) + 0.05f}, LayerMask::GetMask("Ground")), nullptr) << x;
  }
  // Down to the bottom line and no further, at the ends as in the middle.
  const std::vector<Vec2> outline = poly->GetPath(0);
  for (float x : {outline.front().x + 0.01f, 0.f, outline.back().x - 0.01f}) {
    const float bottom = outline.front().y + (outline.back().y - outline.front().y) * (x - outline.front().x) /
                                                 (outline.back().x - outline.front().x);
    EXPECT_EQ(physics.OverlapPoint({x, bottom + 0.05f}, LayerMask::GetMask("Ground")), poly) << x;
    EXPECT_EQ(physics.OverlapPoint({x, bottom - 0.05f}, LayerMask::GetMask("Ground")), nullptr) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Pieces, GroundOutlines, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Strips" : "LongPieces"; });

// Outlines that do not run along x (a ring, an overhang) are still cut into convex pieces
// when strips are asked for.
TEST_F(PhysicsBodies, StripsFallBackWhereAnOutlineDoesNotRunAlongX) {
  Node* n = Node::Create("Hook");
  n->SetLayer(L("Ground"));
  auto* poly = n->AddComponent<PolygonCollider2D>();
  poly->SetStrips(true);
  // A hook: its top folds back over itself, so a vertical line crosses it four times.
  poly->SetPoints({{0, 0}, {4, 0}, {4, 3}, {1, 3}, {1, 2}, {3, 2}, {3, 1}, {0, 1}});
  physics.Flush();
  EXPECT_GT(poly->PieceCount(), 1);
  EXPECT_EQ(physics.OverlapPoint({2, 0.5f}), poly);
  EXPECT_EQ(physics.OverlapPoint({2, 2.5f}), poly);
  EXPECT_EQ(physics.OverlapPoint({2, 1.5f}), nullptr) << "the gap inside the hook stays empty";
  EXPECT_EQ(physics.OverlapPoint({0.5f, 2.5f}), nullptr);
}

}  // namespace
}  // namespace vt::test

namespace vt::test {
namespace {

// The same scene run twice gives the same poses to the last bit: nothing in the wrapper
// depends on addresses or unordered containers.
TEST(PhysicsDeterminism, SameSceneSameResult) {
  auto run = [] {
    Application app;
    Physics2D physics(app);
    HeadlessDriver driver(app);
    app.GetWorld().CreateScene("Pile");
    Node* g = Node::Create("Ground");
    g->SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider2D>()->SetSize({40, 1});
    std::vector<Rigidbody2D*> bodies;
    for (int i = 0; i < 30; ++i) {
      Node* n = Node::Create("Piece");
      n->SetPosition({static_cast<float>(i % 5) * 0.9f - 2, 1 + static_cast<float>(i / 5) * 1.1f, 0});
      n->SetEulerAngles({0, 0, static_cast<float>(i * 17 % 40)});
      bodies.push_back(n->AddComponent<Rigidbody2D>());
      if (i % 2) n->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
      else n->AddComponent<BoxCollider2D>()->SetSize({0.8f, 0.6f});
      n->AddComponent<ContactLog>();
    }
    driver.RunSeconds(3);
    std::vector<float> out;
    for (auto* b : bodies) {
      out.push_back(b->Position().x);
      out.push_back(b->Position().y);
      out.push_back(b->Rotation());
    }
    return out;
  };
  std::vector<float> first = run();
  std::vector<float> second = run();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

}  // namespace
}  // namespace vt::test
