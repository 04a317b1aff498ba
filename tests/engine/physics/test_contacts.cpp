// Contact callbacks after the step, the layer matrix, and callbacks that change the world.
#include "physics_fixture.h"

namespace vt::test {
namespace {

using PhysicsContacts = PhysicsTest;

// The zone spans y from -0.5 to 0.5, so a circle of radius 0.2 overlaps it while its centre is
// between about 0.7 and -0.7. The drop from 3 to below -3 therefore covers one complete pass.
TEST_F(PhysicsContacts, TriggerReportsEnterStayExitOnceEachToColliderAndBodyNodes) {
  Node* zone = Box("Zone", {0, 0}, {4, 1}, RigidbodyType2D::Static);
  zone->GetComponent<Collider2D>()->SetIsTrigger(true);
  auto* zoneLog = zone->AddComponent<ContactLog>();
  // The falling body's collider sits on a child node: both nodes hear about it.
  Node* ball = Node::Create("Ball");
  ball->SetPosition({0, 3, 0});
  ball->AddComponent<Rigidbody2D>();
  auto* bodyLog = ball->AddComponent<ContactLog>();
  Node* shell = ball->CreateChild("Shell");
  shell->AddComponent<CircleCollider2D>()->SetRadius(0.2f);
  auto* shellLog = shell->AddComponent<ContactLog>();

  ASSERT_TRUE(driver.RunUntil([&] { return ball->Position().y < -3; }, 600));
  for (auto* log : {zoneLog, bodyLog, shellLog}) {
    SCOPED_TRACE(log->GetNode()->Name());
    EXPECT_EQ(log->Count("TriggerEnter"), 1);
    EXPECT_EQ(log->Count("TriggerExit"), 1);
    // Only a lower bound, because the number of Stay calls depends on how many steps the fall
    // through the zone takes.
    EXPECT_GE(log->Count("TriggerStay"), 2);
    EXPECT_EQ(log->Count("CollisionEnter"), 0);
    EXPECT_EQ(log->entries.front().what, "TriggerEnter");
    EXPECT_EQ(log->entries.back().what, "TriggerExit");
  }
  // The zone is told about the node that holds the collider, not the parent that holds the body.
  EXPECT_EQ(zoneLog->entries.front().other, "Shell");
  EXPECT_EQ(bodyLog->entries.front().other, "Zone");
  // Both sides of a pair are told in the same steps, so their counts match exactly.
  EXPECT_EQ(zoneLog->Count("TriggerStay"), shellLog->Count("TriggerStay"));
}

TEST_F(PhysicsContacts, CollisionCarriesTheOtherSideAndContactSeenFromTheReceiver) {
  Node* ground = Box("Ground", {0, -0.5f}, {20, 1}, RigidbodyType2D::Static, "Ground");
  auto* groundLog = ground->AddComponent<ContactLog>();
  Node* box = Box("Crate", {0, 2}, {1, 1}, RigidbodyType2D::Dynamic);
  auto* log = box->AddComponent<ContactLog>();
  // The crate's underside starts at 1.5 and the ground's top is at 0. The fall ends well before
  // the time is up, which leaves many steps at rest for the Stay count.
  Run(1.5f);
  // ASSERT, because the lines below read the front entry and an empty log would make that
  // undefined.
  ASSERT_EQ(log->Count("CollisionEnter"), 1);
  EXPECT_EQ(groundLog->Count("CollisionEnter"), 1);
  EXPECT_GT(log->Count("CollisionStay"), 10) << "every step while resting";
  // Refers into the entries vector, which can reallocate when another callback is logged, so it
  // must not be read after the next Run.
  const Collision2D& c = log->entries.front().collision;
  // Seen from the receiver, collider, rigidbody and node are the other side, while otherCollider
  // and otherRigidbody are the receiver's own.
  EXPECT_EQ(c.collider, ground->GetComponent<Collider2D>());
  EXPECT_EQ(c.otherCollider, box->GetComponent<Collider2D>());
  EXPECT_EQ(c.rigidbody, nullptr) << "the ground has no body of its own";
  EXPECT_EQ(c.otherRigidbody, box->GetComponent<Rigidbody2D>());
  EXPECT_EQ(c.node, ground);
  ASSERT_GE(c.contactCount, 1);
  EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3f) << "from the ground up towards the crate";
  EXPECT_NEAR(c.contacts[0].point.y, 0, 0.05f);
  // The velocity is the other side's minus the receiver's: 0 minus a negative fall speed is
  // positive for the crate, and the ground's entry has the opposite sign.
  EXPECT_GT(c.relativeVelocity.y, 3) << "the ground comes up at the falling crate";
  const Collision2D& g = groundLog->entries.front().collision;
  EXPECT_NEAR(g.contacts[0].normal.y, -1, 1e-3f);
  EXPECT_LT(g.relativeVelocity.y, -3);

  // At height 10 the crate cannot land again within 0.1 seconds, so the only new event is the
  // exit.
  box->GetComponent<Rigidbody2D>()->SetPosition({0, 10});
  Run(0.1f);
  EXPECT_EQ(log->Count("CollisionExit"), 1);
  EXPECT_EQ(groundLog->Count("CollisionExit"), 1);
}

TEST_F(PhysicsContacts, LayerMatrixDecidesWhichPairsCollide) {
  struct Pair {
    const char* falling;
    const char* resting;
    bool collide;
  };
  const Pair pairs[] = {
      {"PlayerTank", "Ground", true},          {"PlayerTank", "PlayerTankRight", true},
      {"PlayerTank", "EnemyTank", true},       {"PlayerTank", "EnemyTankPassable", false},
      {"PlayerTank", "PlayerTank", false},     {"EnemyTank", "EnemyTankMain", false},
      {"PlayerTankRight", "PlayerTankRight", false},
      {"Bullet", "Ground", true},              {"Bullet", "EnemyTankMain", true},
      {"Bullet", "PlayerTank", true},          {"Bullet", "Bullet", false},
      {"Bullet", "ForceField", true},          {"AllyBullet", "PlayerTank", false},
      {"AllyBullet", "PlayerTankRight", true}, {"EnemyBullet", "PlayerTank", true},
      {"EnemyBullet", "EnemyTank", false},     {"EnemyBullet", "ForceFieldRight", false},
      {"Scrap", "Ground", true},               {"Scrap", "PlayerTank", false},
      {"TankDriver", "Ground", true},          {"GarageTank", "PlayerTank", false},
      {"Default", "Scrap", true},              {"ShockwaveRight", "PlayerTank", true},
      {"Wall", "PlayerTank", true},            {"Wall", "Bullet", false},
  };
  std::vector<Node*> fallers;
  float x = 0;
  for (const Pair& p : pairs) {
    Box(std::string("Rest-") + p.resting, {x, 0}, {2, 0.5f}, RigidbodyType2D::Static, p.resting);
    fallers.push_back(Box(std::string("Fall-") + p.falling, {x, 1}, {0.5f, 0.5f}, RigidbodyType2D::Dynamic, p.falling));
    // Resting boxes are 2 wide and 5 apart, which leaves 3 units between neighbours so that pairs
    // cannot affect each other.
    x += 5;
  }
  Run(1);
  for (size_t i = 0; i < std::size(pairs); ++i) {
    SCOPED_TRACE(std::string(pairs[i].falling) + " on " + pairs[i].resting);
    // The resting box's top is at 0.25 and the falling box is 0.25 from centre to edge, so a held
    // box settles near 0.5. One that passes through is far below 0.3 after a second.
    bool held = fallers[i]->Position().y > 0.3f;
    EXPECT_EQ(held, pairs[i].collide);
    // Asked in both orders because the layer matrix must be symmetric. This also checks the table
    // itself and not only its effect on bodies.
    EXPECT_EQ(PhysicsLayers::Collides(L(pairs[i].falling), L(pairs[i].resting)), pairs[i].collide);
    EXPECT_EQ(PhysicsLayers::Collides(L(pairs[i].resting), L(pairs[i].falling)), pairs[i].collide);
  }
}

TEST_F(PhysicsContacts, ChangingLayerOrMatrixRefiltersAtOnce) {
  Node* ground = Box("Ground", {0, -0.5f}, {20, 1}, RigidbodyType2D::Static, "Ground");
  Node* crate = Box("Crate", {0, 0.5f}, {1, 1}, RigidbodyType2D::Dynamic, "Scrap");
  Node* ball = Ball("Ball", {5, 0.5f}, 0.5f, "PlayerTank");
  Run(1);
  auto* groundCol = ground->GetComponent<Collider2D>();
  EXPECT_TRUE(crate->GetComponent<Collider2D>()->IsTouching(groundCol));
  EXPECT_TRUE(ball->GetComponent<Collider2D>()->IsTouchingLayers(LayerMask::GetMask("Ground")));

  crate->SetLayer(L("ForceField"));  // meets nothing on the ground layer
  // Queried before any frame runs: the layer change must reach the query filter at once, under the
  // new layer and no longer under the old one.
  EXPECT_EQ(physics.OverlapPoint({0, 0.5f}, LayerMask::GetMask("ForceField")), crate->GetComponent<Collider2D>());
  EXPECT_EQ(physics.OverlapPoint({0, 0.5f}, LayerMask::GetMask("Scrap")), nullptr);
  // Two frames last about 0.033 seconds, enough for at least one 0.02 second physics step to give
  // the crate a downward speed.
  driver.RunFrames(2);
  EXPECT_FALSE(crate->GetComponent<Collider2D>()->IsTouching(groundCol));
  EXPECT_LT(crate->GetComponent<Rigidbody2D>()->Velocity().y, 0) << "it started to fall through";

  // Set as tank and ground but read back as ground and tank, since a pair has no order. The ball
  // is already resting, so its existing contact has to be refiltered too.
  physics.IgnoreLayerCollision(L("PlayerTank"), L("Ground"));
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(L("Ground"), L("PlayerTank")));
  Run(1);
  // The ground's underside is at -1, so a centre below that has passed into or through the whole
  // slab.
  EXPECT_LT(ball->Position().y, -1);
  EXPECT_LT(crate->Position().y, -1);
}

// What a Smasher saw; kept outside it because it destroys itself.
struct SmashReport {
  int enters = 0;
  std::string below;  // the node the downward ray hit first
  int overlaps = 0;
};

// Looks around and breaks things from inside its contact callback.
class Smasher : public Component {
 public:
  // The test sets both pointers before the first step; the callback uses them without a check.
  Physics2D* physics = nullptr;
  SmashReport* report = nullptr;
  bool destroyOtherNow = false;
  void OnCollisionEnter2D(const Collision2D& c) override {
    ++report->enters;
    Vec3 p = GetNode()->Position();
    // The ray starts inside the ball, so the ball's own layer is masked out to keep it from
    // hitting itself. Other nodes on that layer are skipped as well.
    RaycastHit2D below =
        physics->Raycast({p.x, p.y}, {0, -1}, 5, LayerMask::kEverything & ~LayerMask::Bit(GetNode()->Layer()));
    report->below = below ? below.node->Name() : "";
    std::vector<Collider2D*> near;
    report->overlaps = physics->OverlapCircle({p.x, p.y}, 2, LayerMask::kEverything, near);
    // Runs while other contacts of the same step may still be waiting for delivery. The body is
    // null when the other side is plain static ground.
    if (c.rigidbody) c.rigidbody->SetSimulated(false);
    // The other node is gone when this returns, so nothing may read the pointers in c afterwards.
    // That is why the body is switched off first.
    if (destroyOtherNow) World::Current()->DestroyImmediate(c.collider->GetNode());
    // Deferred to the end of the frame, so this component stays valid until its callback has
    // returned.
    Destroy(GetNode());
  }
};

TEST_F(PhysicsContacts, CallbacksMayQueryAndRemoveBodiesSafely) {
  Box("Ground", {0, -0.5f}, {40, 1}, RigidbodyType2D::Static, "Ground");
  Node* plank = Box("Plank", {0, 0.25f}, {4, 0.5f}, RigidbodyType2D::Dynamic, "Default");
  Box("Rock", {10, 0.25f}, {2, 0.5f}, RigidbodyType2D::Dynamic, "Default");
  // Lives in the test because the balls are already destroyed when the results are read.
  SmashReport reports[3];
  std::vector<Ref<Node>> balls;
  // Two balls land on the plank in the same step; one lands on the rock and deletes it at once.
  Vec2 drops[3] = {{-1, 2}, {1, 2}, {10, 2}};
  for (int i = 0; i < 3; ++i) {
    Node* b = Ball("Ball", drops[i], 0.25f, "Scrap");
    auto* s = b->AddComponent<Smasher>();
    s->physics = &physics;
    s->report = &reports[i];
    s->destroyOtherNow = i == 2;
    balls.emplace_back(b);
  }
  // Plank and rock both have their top at 0.5 and all balls start at height 2, so the three
  // landings fall in the same step and every report is filled when the first one is.
  driver.RunUntil([&] { return reports[0].enters > 0; }, 200);
  ASSERT_EQ(reports[0].enters, 1);
  EXPECT_EQ(reports[0].below, "Plank") << "the query saw the world as it was after the step";
  // A circle of radius 2 around the ball at x = -1 reaches the plank, the ground and the ball
  // itself, whose layer is not masked out here.
  EXPECT_GE(reports[0].overlaps, 3);
  EXPECT_EQ(reports[1].enters, 1) << "the second ball still hears about its landing";
  EXPECT_FALSE(plank->GetComponent<Rigidbody2D>()->Simulated());
  EXPECT_EQ(reports[2].enters, 1);
  for (auto& b : balls) EXPECT_FALSE(b) << "destroyed at the end of the frame";
  EXPECT_EQ(physics.OverlapPoint({10, 0.25f}), nullptr) << "the rock is gone";
  Run(0.5f);
  EXPECT_NEAR(plank->Position().y, 0.25f, 0.05f) << "a switched-off body stays where it was";
  EXPECT_EQ(physics.Raycast({0, 3}, {0, -1}, 5).node->Name(), "Ground") << "and takes no part in queries";
}

// The saw covers x from 0.7 to 1.7. It overlaps its own tank, which ends at 1, and the enemy,
// which starts at 1.5.
TEST_F(PhysicsContacts, ColliderCastInPlaceFindsWhatItOverlapsButNotItsOwnBody) {
  Node* tank = Box("Tank", {0, 0}, {2, 1}, RigidbodyType2D::Kinematic, "PlayerTank");
  Node* saw = tank->CreateChild("Saw");
  saw->SetLayer(L("PlayerTank"));
  saw->SetLocalPosition({1.2f, 0, 0});
  auto* sawCol = saw->AddComponent<CircleCollider2D>();
  sawCol->SetRadius(0.5f);
  sawCol->SetIsTrigger(true);
  Box("Enemy", {2, 0}, {1, 1}, RigidbodyType2D::Kinematic, "EnemyTank");
  Box("Far", {6, 0}, {1, 1}, RigidbodyType2D::Kinematic, "EnemyTank");
  std::vector<RaycastHit2D> hits;
  // The tank's own layer is included on purpose: leaving the tank out must come from the shared
  // body and not from the mask.
  int mask = LayerMask::GetMask("EnemyTank", "EnemyTankMain", "PlayerTank");
  // With no direction and no distance the cast becomes an overlap test at the current position.
  ASSERT_EQ(sawCol->Cast({0, 0}, 0, mask, hits), 1);
  EXPECT_EQ(hits[0].node->Name(), "Enemy");
  EXPECT_EQ(sawCol->AttachedRigidbody(), tank->GetComponent<Rigidbody2D>());
  // Swept to the right it meets the far one too, nearest first.
  ASSERT_EQ(sawCol->Cast({1, 0}, 5, mask, hits), 2);
  EXPECT_EQ(hits[0].node->Name(), "Enemy");
  EXPECT_EQ(hits[1].node->Name(), "Far");
  // The far box begins at 5.5 and the rim is at 1.7, so the travel is 3.8, inside the cast length
  // of 5.
  EXPECT_NEAR(hits[1].distance, (6 - 0.5f) - (1.2f + 0.5f), 0.05f);  // far box face to the saw's rim
  std::vector<Collider2D*> over;
  // Overlap skips the own body in the same way, so only the near enemy is counted.
  EXPECT_EQ(sawCol->Overlap(mask, over), 1);
}

}  // namespace
}  // namespace vt::test
