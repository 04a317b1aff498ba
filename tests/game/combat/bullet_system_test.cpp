/*
 * Fires projectiles through BulletSystem at box tanks and checks damage, blast effects, pooling
 * and trajectory prediction. SetUp lays a ground, puts the player at x = 0 and registers three
 * definitions, whose order gives the indices that Launch and PooledCount take: 0 arcs, 1 flies
 * flat, 2 is the grenade. The flight tests launch, step the driver until LiveCount is zero, then
 * read health and effects. LiveCount covers the flight alone: a grenade still has its delay to run
 * by then, and sets get another half second to return to their pools.
 */
#include <cfloat>

#include "engine/render/particle_system.h"
#include "tests/game/combat/combat_fixture.h"

namespace vt::test {
namespace {

class BulletTest : public CombatTest {
 protected:
  BulletDefinition shell = Shell();
  BulletDefinition flatShell = Shell(6, 0);
  BulletDefinition grenade;
  Vehicle* player = nullptr;

  void SetUp() override {
    grenade.type = BulletType::Grenade;
    grenade.bulletTemplate = "bullets/grenade";
    grenade.bulletGravityScale = 1;
    grenade.damageRange = 10;
    grenade.explosionDelay = 1;
    Ground();
    player = Tank("Player", 0, "PlayerTank");
    match.player = player;
    // The system is handed pointers to the fixture's members, and Launch reads them back from
    // bulletDefs, so the definitions must stay alive and be filled in before any shot.
    bullets->Setup(&match, {&shell, &flatShell, &grenade}, matchNode);
  }
};

TEST_F(BulletTest, ShellBetweenTwoEnemiesIsAGroundHitThatHurtsBoth) {
  // The boxes are 1.6 wide, so A ends at 10.8 and B starts at 12.2. A shell dropped at 11.5 lands
  // in the gap, 0.7 from each.
  Vehicle* a = Enemy("A", 10);
  Vehicle* b = Enemy("B", 13);
  Run(0.3f);
  Bullet* r = Launch(0, player, {11.5f, 3}, {0, -6});
  // Copied while the shell is in flight, so the checks after the blast need not go through the
  // record.
  BulletObject set = r->bulletObject;
  ASSERT_TRUE(driver.RunUntil([&] { return bullets->LiveCount() == 0; }, 120));
  EXPECT_LT(a->CurrentHealth, 100);
  EXPECT_LT(b->CurrentHealth, 100);
  EXPECT_NEAR(a->CurrentHealth, b->CurrentHealth, 1.f);  // the same distance from the blast
  ASSERT_TRUE(set.groundHitExplosion);
  EXPECT_TRUE(set.groundHitExplosion->ActiveSelf());
  EXPECT_FALSE(set.tankHitExplosion->ActiveSelf());
  // The radius ring with its blast wave.
  Node* ring = nullptr;
  for (size_t i = 0; i < matchNode->ChildCount(); ++i)
    if (matchNode->Child(i)->Name() == "damageRange") ring = matchNode->Child(i);
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->ActiveSelf());
  EXPECT_TRUE(ring->Child(1)->ActiveSelf());
}

TEST_F(BulletTest, ShellTouchingALiveEnemyHurtsOnlyItAndPushesTheOthers) {
  Vehicle* a = Enemy("A", 10);
  Vehicle* b = Enemy("B", 12);
  Run(0.3f);
  // The flat shell meets A's face at 9.2. B starts at 11.2, well inside the blast range of 6, yet
  // it may only be shoved.
  Launch(1, player, {7, 0.5f}, {20, 0});
  ASSERT_TRUE(driver.RunUntil([&] { return bullets->LiveCount() == 0; }, 120));
  // The shot travels about 3 units, far short of the 18 where damage starts to drop, so all 20
  // points count.
  EXPECT_NEAR(a->CurrentHealth, 100 - 20, 0.01f);  // full hit, no fall-off this close
  EXPECT_EQ(b->CurrentHealth, 100);
  EXPECT_GT(b->rigidbodies[0]->Velocity().x, 0.5f);
  EXPECT_EQ(a->LastDamageDealer.Get(), player);
}

TEST_F(BulletTest, GrenadeBouncesAndExplodesAfterItsDelayWithAreaDamage) {
  Vehicle* a = Enemy("A", 10, 100, {1.6f, 2.f});
  Run(0.3f);
  // Ignoring the grenade's own size, it covers the 3.2 units to A's face in 0.4 s and drops about
  // 0.55, so it strikes the 2-high box near y = 0.95, before it reaches the ground.
  Bullet* r = Launch(2, player, {6, 1.5f}, {8, 0});
  BulletObject set = r->bulletObject;
  // The grenade leaves the live list at its first contact, not at its explosion, which makes this
  // the moment the delay is measured from.
  ASSERT_TRUE(driver.RunUntil([&] { return bullets->LiveCount() == 0; }, 120));
  double touched = Time::time;
  Vec2 contact = set.bullet->Position().xy();
  // Health is sampled 0.05 s before the delay ends and again 0.1 s after it, so a burst that is
  // early or late by more than that fails.
  driver.RunUntil([&] { return Time::time >= touched + grenade.explosionDelay - 0.05; }, 200);
  EXPECT_EQ(a->CurrentHealth, 100);  // still bouncing about
  EXPECT_GT((set.bullet->Position().xy() - contact).Magnitude(), 0.05f);
  driver.RunUntil([&] { return Time::time >= touched + grenade.explosionDelay + 0.1; }, 200);
  EXPECT_LT(a->CurrentHealth, 100);
  // An area hit may fall off with distance but may not exceed the full 20 points.
  EXPECT_GT(a->CurrentHealth, 80 - 0.01f);
  // It touched a tank when it first hit something: the burst is the tank-hit one.
  EXPECT_TRUE(set.tankHitExplosion->ActiveSelf());
}

TEST_F(BulletTest, PlayerShellFarAwayIsDroppedWithoutExploding) {
  // The enemy's face at 65.2 is straight ahead on the shell's flat path, so untouched health means
  // the shell was dropped before it got there.
  Vehicle* far = Enemy("Far", 66);
  Run(0.3f);
  // The counter is static and keeps its value between tests, so only the difference from this
  // snapshot has a meaning.
  int created = BulletSystem::objectsCreated;
  Bullet* r = Launch(1, player, {55, 0.5f}, {30, 0});
  Ref<Node> body = r->transform;
  ASSERT_TRUE(driver.RunUntil([&] { return bullets->LiveCount() == 0; }, 120));
  Run(0.5f);
  EXPECT_EQ(far->CurrentHealth, 100);
  ASSERT_TRUE(body);  // returned to its pool, switched off, not destroyed
  EXPECT_FALSE(body->ActiveSelf());
  EXPECT_EQ(bullets->PooledCount(1), BulletSystem::kPoolStart);
  EXPECT_EQ(BulletSystem::objectsCreated, created);
}

TEST_F(BulletTest, LongRunOfFarShotsAndBurstsKeepsThePoolsBounded) {
  // A match where the player's shells keep flying out of range while others burst nearby:
  // every set comes back, so the pool neither drains nor refills.
  Run(0.1f);
  int created = BulletSystem::objectsCreated;
  for (int round = 0; round < 6; ++round) {
    // These start at x = 58 to 61.5 and fly away from the player. Together with the next eight, 16
    // sets are out at once, and the starting pool has to cover them without creating more.
    for (int i = 0; i < 8; ++i) Launch(1, player, {58.f + static_cast<float>(i) * 0.5f, 0.5f}, {30, 0});
    // With no gravity on this definition, falling 2 units at 4 a second takes about half a second.
    for (int i = 0; i < 8; ++i) Launch(1, player, {10.f + static_cast<float>(i) * 0.5f, 2}, {0, -4});
    ASSERT_TRUE(driver.RunUntil([&] { return bullets->LiveCount() == 0; }, 200)) << "round " << round;
    Run(0.5f);  // trails fade, the sets return
    EXPECT_EQ(bullets->PooledCount(1), BulletSystem::kPoolStart) << "round " << round;
  }
  EXPECT_EQ(BulletSystem::objectsCreated, created);
}

// Calls DoDamage on hand-built records, without any flight. Between 18 and 25 units the factor
// runs from 0.75 down to 0.4: a start at 8.5 against the enemy at 30 is 21.5 units, halfway, which
// gives 0.575 and 11.5 points. Beyond 25 it stays at 0.4. Hits on oneself use the owner's own
// scale instead, 0.5 for the player and 0.25 for the enemy.
TEST_F(BulletTest, DamageScalesWithSelfHitsAndShotDistance) {
  Vehicle* enemy = Enemy("E", 30);
  Run(0.1f);
  BulletDefinition direct = Shell(0);
  struct Case {
    const char* what;
    Vehicle* owner;
    Vehicle* tank;
    float startX;
    float expected;
  } cases[] = {
      {"player shell on the player", player, player, 0, 20 * 0.5f},
      {"enemy shell on itself", enemy, enemy, 30, 20 * 0.25f},
      {"player shell at 30 units", player, enemy, 0, 20 * 0.4f},
      {"player shell at 21.5 units", player, enemy, 8.5f, 20 * 0.575f},
      {"player shell at 10 units", player, enemy, 20, 20},
  };
  for (const Case& c : cases) {
    Bullet b;
    b.definition = &direct;
    b.damage = 20;
    b.owner = c.owner->GetNode();
    // The tank's own node stands in for the projectile, which puts the impact at the tank's
    // position and makes the distance depend on startX alone.
    b.transform = c.tank->GetNode();
    b.startX = c.startX;
    EXPECT_NEAR(bullets->DoDamage(b, *c.tank, true), c.expected, 1e-3f) << c.what;
    EXPECT_EQ(c.tank->LastDamageDealer.Get(), c.owner) << c.what;
  }
}

TEST_F(BulletTest, ShellsGoBackToTheirOwnPoolAndFiringStopsCreatingObjects) {
  Run(0.1f);
  auto volley = [&](int count) {
    // All shells are launched before a frame is stepped, so the whole volley is out of the pool
    // together.
    for (int i = 0; i < count; ++i) Launch(0, player, {20.f + static_cast<float>(i) * 0.5f, 2}, {0, -4});
    driver.RunUntil([&] { return bullets->LiveCount() == 0; }, 200);
    Run(0.5f);  // trails fade, the sets return
  };
  volley(1);
  EXPECT_EQ(bullets->PooledCount(0), BulletSystem::kPoolStart);
  // The other pool keeps its count, which shows that the returned shell did not land in the wrong
  // one.
  EXPECT_EQ(bullets->PooledCount(1), BulletSystem::kPoolStart);
  volley(25);  // more than the pool holds: it grows once by 10
  // Taken after the pool has grown, so the three volleys that follow must be served entirely from
  // returned sets.
  int created = BulletSystem::objectsCreated;
  EXPECT_EQ(bullets->PooledCount(0), BulletSystem::kPoolStart + BulletSystem::kPoolRefill);
  for (int round = 0; round < 3; ++round) volley(25);
  EXPECT_EQ(BulletSystem::objectsCreated, created);
  EXPECT_EQ(bullets->PooledCount(0), BulletSystem::kPoolStart + BulletSystem::kPoolRefill);
}

TEST_F(BulletTest, InvinciblePlayerTakesNoShellDamageForItsSeconds) {
  Run(0.1f);
  destruction->StartRoutine(destruction->PlayerInvincible(0.5f));
  EXPECT_TRUE(match.state.playerInvincible);
  // The shell has no owner, so it cannot count as the player's own. It needs about 0.16 s to cover
  // the 3.2 units to the player's face, well inside the 0.5 s of protection.
  Launch(1, nullptr, {-4, 0.5f}, {20, 0});
  driver.RunUntil([&] { return bullets->LiveCount() == 0; }, 120);
  EXPECT_EQ(player->CurrentHealth, 100);
  Run(0.5f);
  EXPECT_FALSE(match.state.playerInvincible);
  Launch(1, nullptr, {-4, 0.5f}, {20, 0});
  driver.RunUntil([&] { return bullets->LiveCount() == 0; }, 120);
  EXPECT_LT(player->CurrentHealth, 100);
}

TEST_F(BulletTest, PredictionTellsTheMissDistancePerWeapon) {
  Vehicle* target = Enemy("Target", 12);
  Run(0.2f);
  BulletDefinition flame;
  flame.type = BulletType::Flame;
  flame.damageRange = 15;
  BulletDefinition gun;
  gun.type = BulletType::Small;
  gun.angleRandomization = 15;
  int mask = LayerMask::GetMask("Ground", "EnemyTankMain");
  // A flame reaches the target's face: about −0.8 (its half width).
  EXPECT_NEAR(bullets->PredictTrajectory(flame, {2, 0.5f, 0}, {1, 0, 0}, mask, target), -0.8f, 0.05f);
  EXPECT_EQ(bullets->PredictTrajectory(flame, {2, 0.5f, 0}, {-1, 0, 0}, mask, target), FLT_MAX);
  // The machine gun: in reach and in the cone gives the distance, otherwise nothing.
  EXPECT_NEAR(bullets->PredictTrajectory(gun, {2, 0.5f, 0}, {1, 0, 0}, mask, target), 10, 1e-3f);
  // From x = -1 the target is 13 units off, out of reach; the next case is near enough but aims
  // straight up, outside the cone.
  EXPECT_EQ(bullets->PredictTrajectory(gun, {-1, 0.5f, 0}, {1, 0, 0}, mask, target), FLT_MAX);
  EXPECT_EQ(bullets->PredictTrajectory(gun, {2, 0.5f, 0}, {0, 1, 0}, mask, target), FLT_MAX);
  // A shell lobbed at 45° lands near where the flight formula says it lands.
  BulletDefinition lob = Shell(3, 3);
  lob.speed = 10;
  Vec3 dir{0.7071f, 0.7071f, 0};
  float miss = bullets->PredictTrajectory(lob, {0, 0.5f, 0}, dir, LayerMask::GetMask("Ground"), target);
  // Gravity is the fixture's 6.93 times the shell's scale of 3. The flight lasts about 0.745 s and
  // covers 5.27 units, so the miss against the target at 12 is about -6.7; a negative value means
  // short.
  float g = 3 * 6.93f, v = 10 * 0.7071f;
  float t = (v + std::sqrt(v * v + 2 * g * 0.5f)) / g;
  EXPECT_NEAR(miss, v * t - 12, 0.3f);
  // Arena: only the pass shifted the way the target drives counts.
  match.mode = GameMode::Arena;
  // Driving left moves the expected answer one unit left, from about -6.7 to -7.7.
  target->rigidbodies[0]->SetVelocity({-3, 0});
  float left = bullets->PredictTrajectory(lob, {0, 0.5f, 0}, dir, LayerMask::GetMask("Ground"), target);
  EXPECT_NEAR(left, miss - 1, 0.3f);
}

}  // namespace
}  // namespace vt::test
