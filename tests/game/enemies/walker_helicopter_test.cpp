/*
 * Drives walkers and helicopters one physics step or a few frames at a time and compares how far
 * they move with hand-worked distances. Each fixture builds its enemy on an inactive node, points
 * it at the fixture's shared match and only then activates it. The walker tests feed throttle,
 * contacts and walls into a collision matrix that the next step obeys, so the matrix has to be
 * refreshed before the step. The helicopter tests either call the flight step directly or let
 * frames run it.
 */
#include <cmath>

#include "engine/physics/rigidbody2d.h"
#include "game/enemies/helicopter.h"
#include "game/enemies/walker.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace vt::test {
namespace {

class WalkerTest : public EnemyTest {
 protected:
  /// A walker standing on flat ground at x, feet a unit either side, 2 units a second.
  Walker* MakeWalker(float x) {
    Node* n = Node::Create("Walker");
    // The node stays inactive until the body, both pivots and the match are in place, so
    // activation finds a complete walker.
    n->SetActive(false);
    n->SetPosition({x, 1, 0});
    auto* body = n->AddComponent<Rigidbody2D>();
    body->SetBodyType(RigidbodyType2D::Kinematic);
    Node* back = n->CreateChild("PivotBack");
    back->SetLocalPosition({-1, -1, 0});
    Node* front = n->CreateChild("PivotFront");
    front->SetLocalPosition({1, -1, 0});
    auto* w = n->AddComponent<Walker>();
    w->pivotBack = back;
    w->pivotFront = front;
    w->world = &match;
    n->SetActive(true);
    Stats s;
    s.health = 100;
    s.maxSpeed = 2;
    w->SetStats(s);
    return w;
  }
  /// How far one physics step carries the walker with throttle `movement`.
  float Step(Walker* w, float movement) {
    w->SetSpeed(0, movement);
    // The matrix must be rebuilt before the step, because the step moves by what the matrix
    // allows. With nothing in the way, 2 units a second over 0.02 s gives 0.04.
    w->UpdateCollisionMatrix();
    const float before = w->GetNode()->Position().x;
    w->WalkStep(0.02f);
    return w->GetNode()->Position().x - before;
  }
};

TEST_F(WalkerTest, StandsOnItsFeetAndWalksAtThrottleTimesMaxSpeed) {
  Walker* w = MakeWalker(0);
  EXPECT_NEAR(Step(w, 1), -0.04f, 1e-5);  // throttle +1 walks towards −x
  EXPECT_NEAR(w->GetNode()->Position().y, 0.75f, 1e-5);  // body above the feet, less the 0.25 of sink
  EXPECT_NEAR(Step(w, -1), 0.04f, 1e-5);
  EXPECT_FLOAT_EQ(w->animationSpeed, 1.1f);
}

TEST_F(WalkerTest, SlowedByAnOrdinaryTankButStoppedByTheBoss) {
  // Throttle +1 walks into the tank on the left: an ordinary tank leaves a fifth of the step, 0.04
  // × 0.2 = 0.008, and the boss leaves nothing. Throttle −1 walks away from it and keeps the full
  // 0.04.
  struct Case {
    bool boss;
    float movement, expected;
  };
  // The tank stands on the walker's left (−x).
  const Case cases[] = {{false, 1, -0.04f * 0.2f}, {true, 1, 0}, {false, -1, 0.04f}, {true, -1, 0.04f}};
  for (const Case& c : cases) {
    Walker* w = MakeWalker(0);
    ProbeVehicle* tank = Probe({-1.5f, 0.5f, 0});
    if (c.boss) match.state.boss = Enemy{&vars->enemies[2], tank, false, 0, 2};
    w->AddContact(tank);
    w->AddContact(tank);  // listed once
    EXPECT_EQ(w->activeCollisions.size(), 1u);
    EXPECT_NEAR(Step(w, c.movement), c.expected, 1e-5) << "boss " << c.boss << " movement " << c.movement;
    // The match outlives the loop pass, so the boss is cleared before the next case.
    match.state.boss.reset();
  }
}

TEST_F(WalkerTest, ContactsEndWhenTheTankMovesAwayOrDies) {
  Walker* w = MakeWalker(0);
  ProbeVehicle* a = Probe({-1.5f, 1, 0});
  ProbeVehicle* b = Probe({1.5f, 1, 0});
  w->AddContact(a);
  w->AddContact(b);
  // Each tank tests one way out of the list: a is alive but six units away, b is still close but
  // has no health left.
  a->GetNode()->SetPosition({-6, 1, 0});
  b->CurrentHealth = 0;
  w->UpdateCollisionMatrix();
  EXPECT_TRUE(w->activeCollisions.empty());
  EXPECT_NEAR(Step(w, 1), -0.04f, 1e-5);
}

TEST_F(WalkerTest, TheBackWallBlocksWithinTheCollisionRadius) {
  Walker* w = MakeWalker(0);
  w->moveBoundaries.min = -1.5f;  // within collisionRadius (2) behind it
  EXPECT_FLOAT_EQ(Step(w, 1), 0);
  EXPECT_TRUE(w->collisionMatrix.immovableLeft);
  // Only the side facing the wall is blocked, so walking away still covers the full step.
  EXPECT_NEAR(Step(w, -1), 0.04f, 1e-5);
  w->moveBoundaries.min = -2.5f;
  EXPECT_NEAR(Step(w, 1), -0.04f, 1e-5);
}

TEST_F(WalkerTest, TheWallFollowsTheMatchOnceRunning) {
  Walker* w = MakeWalker(0);
  match.backWall = -1;
  RunFrames(3);  // first frame: boundaries from the walls; then walking under physics
  EXPECT_FLOAT_EQ(w->moveBoundaries.min, -1);
  const float x = w->GetNode()->Position().x;
  // Throttle +1 heads for the wall one unit to the left, which is inside the radius of 2, so ten
  // frames must leave x unchanged.
  w->SetSpeed(0, 1);
  RunFrames(10);
  EXPECT_FLOAT_EQ(w->GetNode()->Position().x, x);
}

TEST_F(WalkerTest, DestroyedWalkersStopWalking) {
  Walker* w = MakeWalker(0);
  RunFrames(1);
  w->PreDestroy();
  // The throttle is set after PreDestroy, so standing still cannot be put down to a missing
  // command.
  w->SetSpeed(0, 1);
  const float x = w->GetNode()->Position().x;
  RunFrames(10);
  EXPECT_FLOAT_EQ(w->GetNode()->Position().x, x);
  EXPECT_FALSE(w->Rigidbody->Simulated());
}

class HelicopterTest : public EnemyTest {
 protected:
  Helicopter* MakeHelicopter(Vec3 at) {
    Node* n = Node::Create("Helicopter");
    n->SetActive(false);
    n->SetPosition(at);
    auto* body = n->AddComponent<Rigidbody2D>();
    body->SetBodyType(RigidbodyType2D::Kinematic);
    auto* h = n->AddComponent<Helicopter>();
    h->world = &match;
    n->SetActive(true);
    return h;
  }
};

TEST_F(HelicopterTest, APushFadesOutInAboutASecond) {
  Helicopter* h = MakeHelicopter({0, 5, 0});
  h->ExtraMove = {10, 0};
  float previous = 10;
  // 125 steps of 0.02 s make 2.5 seconds; index 49 is the fiftieth step, the end of the first
  // second.
  for (int i = 0; i < 125; ++i) {
    h->FlyStep(0.02f);
    EXPECT_LE(h->ExtraMove.x, previous);
    EXPECT_GE(h->ExtraMove.x, 0);  // fades, never swings back
    previous = h->ExtraMove.x;
    if (i == 49) {
      EXPECT_LT(h->ExtraMove.x, 5) << "after one second";
    }
  }
  EXPECT_LT(h->ExtraMove.x, 0.5f);
  EXPECT_GT(h->GetNode()->Position().x, 4);  // the push moved it
}

TEST_F(HelicopterTest, HoversAbovePlayerAndFliesTowardsIt) {
  Helicopter* h = MakeHelicopter({20, 0, 0});
  h->SetSpeed(4, 1);
  Run(6);
  const Vec3 p = h->GetNode()->Position();
  EXPECT_NEAR(p.y, 5, 0.8f);
  EXPECT_LT(p.x, 20 - 10);
  EXPECT_NEAR(h->currentSpeed, 4, 0.2f);
  EXPECT_GT(h->GetNode()->Rotation2D(), 5);  // leans into flight towards −x
}

TEST_F(HelicopterTest, LosesItsBodyWhenItDies) {
  Helicopter* h = MakeHelicopter({0, 5, 0});
  RunFrames(1);
  h->DisableAliveStuff();
  // The body is looked for one frame later, which leaves room for a removal that is put off until
  // the frame ends.
  RunFrames(1);
  EXPECT_EQ(h->GetNode()->GetComponent<Rigidbody2D>(), nullptr);
}

}  // namespace
}  // namespace vt::test
