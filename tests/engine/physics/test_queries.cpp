// Rays, circle casts and overlap queries with layer masks.
#include "physics_fixture.h"

namespace vt::test {
namespace {

// Each test starts from the same row of unit boxes along y = 0. Their left faces lie at x = 2.5,
// 5.5, 8.5 and 11.5 and their tops at y = 0.5; the distances expected below come from these
// numbers, so moving a box changes them.
class PhysicsQueries : public PhysicsTest {
 protected:
  PhysicsQueries() {
    // Unit boxes centred at x = 3, 6, 9 on three layers, and a trigger at x = 12.
    Box("Ground3", {3, 0}, {1, 1}, RigidbodyType2D::Static, "Ground");
    Box("Enemy6", {6, 0}, {1, 1}, RigidbodyType2D::Kinematic, "EnemyTank");
    Box("Right9", {9, 0}, {1, 1}, RigidbodyType2D::Static, "PlayerTankRight");
    Node* field = Box("Field12", {12, 0}, {1, 1}, RigidbodyType2D::Static, "ForceField");
    field->GetComponent<Collider2D>()->SetIsTrigger(true);
  }
  // Keeps the order of the hits, so comparing the result with a list checks the sorting as well as
  // the contents.
  static std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.node->Name());
    return out;
  }
};

TEST_F(PhysicsQueries, RaycastListsEveryHitNearestFirstWithinMaskAndLength) {
  struct Case {
    const char* what;
    Vec2 origin;
    float length;
    int mask;
    std::vector<std::string> expected;
    // Distance from the origin to the first face met, such as 3 - 0.5 = 2.5 from x = 0. Cases that
    // expect no hit never read it.
    float firstDistance;
  };
  const int all = LayerMask::kEverything;
  const Case cases[] = {
      {"everything", {0, 0}, 20, all, {"Ground3", "Enemy6", "Right9", "Field12"}, 2.5f},
      {"masked", {0, 0}, 20, LayerMask::GetMask("EnemyTank", "PlayerTankRight"), {"Enemy6", "Right9"}, 5.5f},
      {"short", {0, 0}, 7, all, {"Ground3", "Enemy6"}, 2.5f},
      {"starts inside", {3, 0}, 4, all, {"Ground3", "Enemy6"}, 0},
      {"above everything", {0, 0.6f}, 20, all, {}, 0},
  };
  std::vector<RaycastHit2D> hits;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The direction has length 2 on purpose: the length counts in world units, not in multiples of
    // the direction. If it were scaled, the "short" ray of 7 would reach x = 14 and list all four
    // boxes instead of two.
    EXPECT_EQ(physics.Raycast(c.origin, {2, 0}, c.length, c.mask, hits), static_cast<int>(c.expected.size()));
    EXPECT_EQ(Names(hits), c.expected);
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
    // The form that returns a single hit has to agree with the head of the list, and converts to
    // false when nothing was hit.
    RaycastHit2D first = physics.Raycast(c.origin, {1, 0}, c.length, c.mask);
    EXPECT_EQ(static_cast<bool>(first), !c.expected.empty());
    if (!first) continue;
    EXPECT_NEAR(first.distance, c.firstDistance, 1e-3f);
    EXPECT_NEAR(first.point.x, c.origin.x + c.firstDistance, 1e-3f);
    // This also holds for the ray that starts inside Ground3: its hit lies at the origin with
    // distance 0, and the normal points back against the ray.
    EXPECT_NEAR(first.normal.x, -1, 1e-3f);
    EXPECT_EQ(first.collider, first.node->GetComponent<Collider2D>());
  }
  // Set after the cases because they count Field12; the same ray that listed four boxes now lists
  // three.
  physics.SetQueriesHitTriggers(false);
  EXPECT_EQ(physics.Raycast({0, 0}, {1, 0}, 20, all, hits), 3) << "the trigger is left out";
}

TEST_F(PhysicsQueries, CircleCastSweepsItsWidthAndSortsByDistance) {
  std::vector<RaycastHit2D> hits;
  // Just over the tops of the boxes: the thin ray misses, the circle grazes their corners.
  EXPECT_EQ(physics.Raycast({0, 0.9f}, {1, 0}, 20, LayerMask::kEverything, hits), 0);
  // The centre runs at y = 0.9 with radius 0.5, so the circle reaches down to y = 0.4, which is
  // 0.1 below the tops of the boxes.
  ASSERT_EQ(physics.CircleCast({0, 0.9f}, 0.5f, {1, 0}, 20, LayerMask::kEverything, hits), 4);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Ground3", "Enemy6", "Right9", "Field12"}));
  // Touching the corner (2.5, 0.5) from 0.4 above: the centre stops 0.3 short of it.
  EXPECT_NEAR(hits[0].distance, 2.2f, 0.02f);
  // The centroid is the circle's centre at the moment of contact, while the point lies on the box.
  // With radius 0.5 and height 0.4 the centre is sqrt(0.25 - 0.16) = 0.3 before the corner, at 2.5
  // - 0.3 = 2.2.
  EXPECT_NEAR(hits[0].centroid.x, 2.2f, 0.02f);
  EXPECT_NEAR(hits[0].point.x, 2.5f, 0.02f);
  EXPECT_NEAR(hits[0].point.y, 0.5f, 0.02f);
  // From the corner to the centre is (-0.3, 0.4), which is (-0.6, 0.8) at unit length.
  EXPECT_GT(hits[0].normal.y, 0.5f) << "pointing back up at the circle";
  // The mask names the farther layer first, yet the hits still come sorted by distance.
  EXPECT_EQ(physics.CircleCast({0, 0.9f}, 0.5f, {1, 0}, 20, LayerMask::GetMask("PlayerTankRight", "Ground"), hits), 2);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Ground3", "Right9"}));
  // Starting over a box reports it at once.
  RaycastHit2D in = physics.CircleCast({6, 0.8f}, 0.5f, {1, 0}, 1);
  // The centre is 0.3 above the top of Enemy6, less than the radius, so they overlap before the
  // circle moves.
  EXPECT_EQ(in.node->Name(), "Enemy6");
  EXPECT_EQ(in.distance, 0);
}

TEST_F(PhysicsQueries, OverlapsHonourMasksAndEachColliderComesOnce) {
  std::vector<Collider2D*> found;
  // The circle covers x = 3.4 to 5.6 and so reaches 0.1 into both neighbours, whose faces are at
  // 3.5 and 5.5. With radius 0.5 it covers only 4 to 5 and fits in the gap.
  EXPECT_EQ(physics.OverlapCircle({4.5f, 0}, 1.1f, LayerMask::kEverything, found), 2);
  EXPECT_EQ(physics.OverlapCircle({4.5f, 0}, 1.1f, LayerMask::GetMask("EnemyTank"), found), 1);
  EXPECT_EQ(found[0]->GetNode()->Name(), "Enemy6");
  EXPECT_EQ(physics.OverlapCircle({4.5f, 0}, 0.5f), nullptr);
  EXPECT_EQ(physics.OverlapPoint({6.2f, 0.2f})->GetNode()->Name(), "Enemy6");
  EXPECT_EQ(physics.OverlapPoint({6.2f, 0.2f}, LayerMask::GetMask("Ground")), nullptr);
  EXPECT_EQ(physics.OverlapPoint({12, 0}, LayerMask::kEverything, found), 1) << "triggers count";

  // A U-shaped outline is several convex pieces but one collider: one hit, the nearest.
  Node* cup = Node::Create("Cup");
  cup->SetPosition({0, 5, 0});
  auto* poly = cup->AddComponent<PolygonCollider2D>();
  // In world space the base fills y = 4 to 5 and the two arms rise to y = 6, over x = -2 to -1 and
  // x = 1 to 2.
  poly->SetPoints({{-2, -1}, {2, -1}, {2, 1}, {1, 1}, {1, 0}, {-1, 0}, {-1, 1}, {-2, 1}});
  std::vector<RaycastHit2D> hits;
  // At y = 5.5 the ray crosses both arms, but they belong to one collider. The hit kept is the
  // left arm's outer face, at -2 - (-3) = 1.
  ASSERT_EQ(physics.Raycast({-3, 5.5f}, {1, 0}, 6, LayerMask::kEverything, hits), 1);
  EXPECT_NEAR(hits[0].distance, 1, 1e-3f);
  // Without several pieces the single hit above would prove nothing about merging.
  EXPECT_GT(poly->PieceCount(), 1);
  EXPECT_EQ(physics.OverlapPoint({0, 5.5f}), nullptr) << "inside the cup's mouth is empty";
  EXPECT_EQ(physics.OverlapPoint({0, 4.5f}), poly);
  EXPECT_EQ(physics.OverlapPoint({1.5f, 5.5f}), poly);
}

TEST_F(PhysicsQueries, EdgesAreHitFromBothSides) {
  Node* line = Node::Create("Line");
  line->SetPosition({0, 10, 0});
  // At x = -2.5 the line is halfway up its left slope, so its world height is 10 + 0.5 = 10.5
  // whether the ray comes from above or below.
  line->AddComponent<EdgeCollider2D>()->SetPoints({{-5, 0}, {0, 1}, {5, 0}});
  EXPECT_NEAR(physics.Raycast({-2.5f, 20}, {0, -1}, 20).point.y, 10.5f, 1e-3f);
  EXPECT_NEAR(physics.Raycast({-2.5f, 5}, {0, 1}, 20).point.y, 10.5f, 1e-3f);
  // The point is under the peak at y = 11 and above the ends at y = 10, so a filled shape would
  // contain it.
  EXPECT_EQ(physics.OverlapPoint({0, 10.5f}), nullptr) << "a line has no inside";
}

TEST(PhysicsLayerNames, EveryLayerTheGameUsesHasANameAndABit) {
  Physics2D physics;
  int seen = 0;
  for (const char* name : {"Default", "Ground", "PlayerTank", "PlayerTankRight", "EnemyTank", "EnemyTankMain",
                           "EnemyTankPassable", "Bullet", "AllyBullet", "EnemyBullet", "Scrap", "TankDriver",
                           "ForceField", "ForceFieldRight", "ShockwaveRight", "GarageTank"}) {
    int layer = LayerMask::NameToLayer(name);
    ASSERT_GE(layer, 0) << name;
    EXPECT_EQ(LayerMask::LayerToName(layer), name);
    // The bits of the names checked so far gather in seen, so two names on one layer show up as an
    // overlap.
    EXPECT_EQ(seen & LayerMask::Bit(layer), 0) << name << " shares a layer";
    seen |= LayerMask::GetMask(name);
  }
  EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
  // An unknown name adds nothing to the mask; its index of -1 must not become a bit.
  EXPECT_EQ(LayerMask::GetMask("Ground", "NoSuchLayer"), LayerMask::GetMask("Ground"));
  EXPECT_EQ(LayerMask::GetMask("Ground", "Scrap"), LayerMask::Bit(1) | LayerMask::Bit(LayerMask::NameToLayer("Scrap")));
}

TEST(PhysicsLayerTable, MalformedTextIsRefusedAndTheTableKept) {
  Physics2D physics;
  int ground = LayerMask::NameToLayer("Ground");
  EXPECT_FALSE(PhysicsLayers::LoadFromJson("{\"layers\": 5}"));
  EXPECT_FALSE(PhysicsLayers::LoadFromJson("not json"));
  EXPECT_EQ(LayerMask::NameToLayer("Ground"), ground);
  // Layers are numbered by their place in the list: A is 0, B is 1, C is 2. A pair named from one
  // side collides both ways, and "*" stands for every layer, C itself included. A does not name
  // itself, so 0 with 0 stays off.
  EXPECT_TRUE(PhysicsLayers::LoadFromJson(R"({"layers": ["A", "B", "C"], "collisions": {"A": ["B"], "C": ["*"]}})"));
  EXPECT_TRUE(PhysicsLayers::Collides(0, 1));
  EXPECT_TRUE(PhysicsLayers::Collides(1, 0));
  EXPECT_FALSE(PhysicsLayers::Collides(0, 0));
  EXPECT_TRUE(PhysicsLayers::Collides(0, 2));
  EXPECT_TRUE(PhysicsLayers::Collides(2, 2));
  // The table is shared by the whole process, so the default goes back in before another test
  // looks up names such as "Ground".
  PhysicsLayers::Load(PhysicsLayers::DefaultFile());
}

}  // namespace
}  // namespace vt::test
