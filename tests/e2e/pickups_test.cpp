// What the match places beside the vehicles: the health pack a boss leaves, and the clean-up zone
// that follows the back wall.
#include "app_harness.h"
#include "game/scenario/test_levers.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/combat/pickups.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

TEST(MatchPickups, ADroppedHealthPackFallsOnThePlayerAndHealsIt) {
  test::AppHarness h(std::make_shared<SessionPlayerData>(false));
  ASSERT_TRUE(h.StepUntilPlaying());
  TankGame& game = *TankGame::instance;
  TestLever::NoEnemies(game);  // no enemies on the road
  h.Step(60);
  TankContainer& tank = *game.playerTankContainer;
  const float full = tank.GetStats().health;
  TestLever::SetPlayerHealth(game, full * 0.5f);
  game.DropHealthPack(tank.GetNode()->Position() + Vec3{0, 4, 0});
  ASSERT_NE(game.GetNode()->GetComponentInChildren<HealthPack>(), nullptr);
  h.Step(60 * 3);
  EXPECT_GT(tank.CurrentHealth, full * 0.55f);
  EXPECT_LE(tank.CurrentHealth, full * 0.71f);
}

TEST(MatchPickups, WhatFallsBehindTheBackWallLeavesTheMatchAndTheZoneFollowsTheWall) {
  test::AppHarness h(std::make_shared<SessionPlayerData>(false));
  ASSERT_TRUE(h.StepUntilPlaying());
  TankGame& game = *TankGame::instance;
  TestLever::NoEnemies(game);
  ASSERT_TRUE(h.PressButton("Right Button", 4));
  h.Step(60 * 12);  // far enough that the wall has moved up behind the tank
  h.ReleaseButton("Right Button", 4);
  Node* zone = h.Find("Clear Zone");
  ASSERT_NE(zone, nullptr);
  const Vec3 wall = game.backBlockerContainer->Position();
  EXPECT_GT(wall.x, -50.f);
  EXPECT_LT(zone->Position().x, wall.x);
  EXPECT_GT(zone->Position().x, wall.x - 10);

  // A loose plate dropped just behind the wall, and one in front of it for comparison.
  auto plate = [&](const char* name, float x) {
    Node* n = Node::Create(name, game.GetNode());
    n->SetPosition({x, wall.y + 8, 0});
    n->AddComponent<Rigidbody2D>();
    n->AddComponent<BoxCollider2D>()->SetSize({0.4f, 0.2f});
    return Ref<Node>(n);
  };
  Ref<Node> behind = plate("Behind", zone->Position().x);
  Ref<Node> ahead = plate("Ahead", wall.x + 5);
  h.Step(60);
  EXPECT_FALSE(behind);
  EXPECT_TRUE(ahead);
}

}  // namespace
}  // namespace vt
