/*
 * Drives weapons through a simulated match, frame by frame, and checks reloading, salvos, heat,
 * flames, lightning and trigger handling. Arm builds the player's tank and equips one weapon from
 * a bullet definition; a test then pulls the trigger, advances frames and reads the weapon's
 * counters and the targets' health. The match, the bullet pools and the driver belong to the
 * fixture and last for a whole test, so a test that arms the player more than once destroys its
 * tanks and clears the match's enemy lists between cases.
 */
#include <algorithm>

#include "tests/game/combat/combat_fixture.h"

namespace vt::test {
namespace {

class WeaponTest : public CombatTest {
 protected:
  // Arm copies the definition here because Setup takes its address, and callers often pass a
  // temporary that dies when Arm returns.
  BulletDefinition def;
  Vehicle* shooter = nullptr;
  Weapon* weapon = nullptr;

  void SetUp() override { Ground(); }

  /// The player's tank at x = 0 carrying a weapon for `d` (pools for it when it launches bullets).
  void Arm(const BulletDefinition& d, float damage = 20) {
    def = d;
    shooter = Tank("Player", 0, "PlayerTank", 100, {1.6f, 1.f}, damage);
    match.player = shooter;
    bullets->Setup(&match, {&def}, matchNode);
    weapon = Weapon::Equip(*shooter, def, 0, bullets, &match);
    weapon->followVehicleTrigger = false;  // the test pulls the weapon's own trigger
    Run(0.1f);
  }

  /// Holds the trigger the way the controllers do: pressed every frame.
  void Hold(float seconds) {
    // Counts 60 frames to the second. Adding 0.5 rounds to the nearest frame, so a product just
    // under a whole number does not lose one; 1.5 s gives 90 frames.
    int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) {
      weapon->Shoot(true);
      driver.RunFrames(1);
    }
  }
};

TEST_F(WeaponTest, CannonReloadsOnceWithItsSoundAndRefusesEarlyShots) {
  BulletDefinition d = Shell(3);
  Arm(d);
  EXPECT_NE(weapon->Shoot(true), nullptr);
  EXPECT_FLOAT_EQ(weapon->ReloadTime, 1.15f);
  EXPECT_FALSE(weapon->WantingToShoot);
  // With 0.01 s still to go the gun is reloading, so the pull returns null and leaves neither a
  // pending request nor a second projectile.
  weapon->ReloadTime = 0.01f;
  EXPECT_EQ(weapon->Shoot(true), nullptr);
  EXPECT_FALSE(weapon->WantingToShoot);
  EXPECT_EQ(weapon->projectilesLaunched, 1);
  // The reload ends early in this stretch. The sound count must still be 1 afterwards, so the
  // sound may not repeat while the gun stands ready.
  Run(1.5f);
  EXPECT_EQ(weapon->reloadSoundsPlayed, 1);
  EXPECT_LT(weapon->ReloadTime, 0);
}

TEST_F(WeaponTest, ReloadLightsFillEachBatch) {
  Arm(Shell(3));
  weapon->lightsPerBatch = {3};
  std::vector<Node*> lights;
  for (int i = 0; i < 3; ++i) {
    lights.push_back(shooter->GetNode()->CreateChild("Light"));
    weapon->reloadLights.push_back(lights.back());
  }
  // ReloadTime counts down, so a reloaded share of 0.34 leaves 0.66 of the full time. In a batch
  // of three a light stands for a third: at 0 the first is already on, 0.34 is just past one third
  // and adds the second, 0.67 is just past two thirds and adds the last.
  struct Case {
    float reloaded;
    bool on[3];
  } cases[] = {{0, {true, false, false}}, {0.34f, {true, true, false}}, {0.67f, {true, true, true}}};
  for (const Case& c : cases) {
    weapon->ReloadTime = shooter->GetStats().reloadTime * (1 - c.reloaded);
    weapon->UpdateReloadLights();
    for (int j = 0; j < 3; ++j) EXPECT_EQ(lights[static_cast<size_t>(j)]->ActiveSelf(), c.on[j]) << c.reloaded << " light " << j;
  }
}

TEST_F(WeaponTest, MissileSalvoFiresAtMostTwelveThenCoolsTo70Percent) {
  BulletDefinition d;
  d.type = BulletType::Missile;
  d.bulletTemplate = "bullets/missile";
  d.speed = 12;
  d.bulletGravityScale = 0.3f;
  // With maxTime at 3 s this spacing gives 3 / 0.25 = 12 missiles, the count expected below.
  d.perMissileTime = 0.25f;
  d.maxTime = 3;
  d.angleRandomization = 8;
  Arm(d);
  shooter->GetNode()->Find("Muzzle")->SetLocalEulerAngles({0, 0, 60});
  weapon->Shoot(true);  // held: the flag stays set
  ASSERT_TRUE(driver.RunUntil([&] { return !weapon->IsRoutineRunning(weapon->BulletRoutine); }, 600));
  EXPECT_EQ(weapon->projectilesLaunched, 12);
  // 2.1 is 70 percent of the 3 s maxTime. The narrow window under it allows for the little
  // countdown that can pass before the loop notices that the routine has ended.
  EXPECT_LT(weapon->ReloadTime, 2.1f);
  EXPECT_GE(weapon->ReloadTime, 2.1f - 0.021f);
  // Still held: the next salvo starts at once.
  weapon->Shoot(true);
  EXPECT_TRUE(weapon->IsRoutineRunning(weapon->BulletRoutine));
}

BulletDefinition MachineGun(float warmup, float maxTime = 3) {
  BulletDefinition d;
  d.type = BulletType::Small;
  d.warmupTime = warmup;
  d.shootTime = 0.1f;
  d.maxTime = maxTime;
  d.maxDistance = 24;
  d.damageRange = 0;
  d.recoil = 0;
  return d;
}

TEST_F(WeaponTest, MachineGunWarmsUpBeforeItsFirstShot) {
  struct Case {
    float warmup;
    double earliest, latest;
  } cases[] = {{0, 0.0, 0.17}, {1, 1.0, 1.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warmup);
    Arm(MachineGun(c.warmup));
    Vehicle* target = Enemy("Target", 8, 100, {1.6f, 2.5f});
    Run(0.1f);
    weapon->Shoot(true);
    double start = Time::time;
    if (c.warmup == 0) {
      // Frames and fixed steps need not coincide, so wait until at least one more step has run.
      // With no warm-up the gun must be Shooting by then and not still Starting.
      int64_t steps = Time::fixedStepCount;
      driver.RunUntil([&] { return Time::fixedStepCount > steps; }, 5);
      EXPECT_EQ(weapon->smallState, Weapon::SmallBulletState::Shooting);
    }
    ASSERT_TRUE(driver.RunUntil([&] { return weapon->smallShotsFired > 0; }, 200));
    double first = Time::time - start;
    EXPECT_GE(first, c.earliest);
    EXPECT_LE(first, c.latest);
    Run(0.5f);
    EXPECT_LT(target->CurrentHealth, 100);
    EXPECT_EQ(target->LastDamageDealer.Get(), shooter);
    weapon->Shoot(false);
    Run(5);
    EXPECT_FALSE(weapon->IsRoutineRunning(weapon->BulletRoutine));
    // The enemy lists are emptied together with the tanks, so the second case does not start with
    // an enemy left from the first.
    Destroy(shooter->GetNode());
    Destroy(target->GetNode());
    match.enemyVehicles.clear();
    match.enemySettings.clear();
    Run(0.1f);
  }
}

TEST_F(WeaponTest, MachineGunOverheatsAndWaitsForItsWarmUpToDrain) {
  Arm(MachineGun(0.2f, 1));
  weapon->Shoot(true);
  ASSERT_TRUE(driver.RunUntil([&] { return weapon->smallState == Weapon::SmallBulletState::Cooldown; }, 300));
  // The gun stops itself once its firing time has passed maxTime, here 1 s, although the trigger
  // is still held.
  EXPECT_GT(weapon->ShootTimeTotal, 1);
  int shots = weapon->smallShotsFired;
  // A second of fire at 0.1 s per shot makes about ten shots; nine leaves room for timing at
  // either end.
  EXPECT_GE(shots, 9);
  // Held all along: no shot while cooling, then warm-up, then fire again.
  driver.RunUntil([&] { return weapon->smallState != Weapon::SmallBulletState::Cooldown; }, 300);
  EXPECT_EQ(weapon->smallShotsFired, shots);
  EXPECT_EQ(weapon->smallState, Weapon::SmallBulletState::Starting);
  ASSERT_TRUE(driver.RunUntil([&] { return weapon->smallShotsFired > shots; }, 300));
}

BulletDefinition Flamer() {
  BulletDefinition d;
  d.type = BulletType::Flame;
  d.damageRange = 6;
  d.maxTime = 3;
  d.recoil = 0;
  return d;
}

TEST_F(WeaponTest, FlameBurnsATankUnlessAHillIsInTheWay) {
  for (bool hill : {false, true}) {
    SCOPED_TRACE(hill ? "behind a hill" : "in the open");
    Arm(Flamer());
    Vehicle* target = Enemy("Target", 6);
    Node* h = nullptr;
    if (hill) {
      // The box covers x from 3.2 to 4.0 and y from 0 to 3, so it stands between the shooter at 0
      // and the target at 6.
      h = Node::Create("Hill");
      h->SetLayer(LayerMask::NameToLayer("Ground"));
      h->SetPosition({3.6f, 1.5f, 0});
      h->AddComponent<BoxCollider2D>()->SetSize({0.8f, 3});
    }
    Run(0.1f);
    // In the open this must cost the target more than 6 health, 0.3 times the default damage of
    // 20. Behind the hill its health must not change at all.
    Hold(1.5f);
    if (hill) EXPECT_EQ(target->CurrentHealth, 100);
    else EXPECT_LT(target->CurrentHealth, 100 - 20 * 0.3f);
    weapon->Shoot(false);
    Run(0.1f);
    for (Node* n : {shooter->GetNode(), target->GetNode(), h})
      if (n) Destroy(n);
    match.enemyVehicles.clear();
    match.enemySettings.clear();
    Run(0.1f);
  }
}

TEST_F(WeaponTest, FlameBurnsAMissileOutOfTheAir) {
  Arm(Flamer());
  Vehicle* enemy = Enemy("Launcher", 14);
  BulletDefinition missile;
  missile.type = BulletType::Missile;
  missile.bulletTemplate = "bullets/missile";
  missile.bulletGravityScale = 0;
  // Setup runs again with the missile's definition, before Launch, because Arm set up the pools
  // for the flamer alone.
  bullets->Setup(&match, {&missile}, matchNode);
  // From x = 5 at 2 units per second the missile covers 1.2 units in the 0.6 s of flame and would
  // still be at 3.8. It is therefore the flame, not a hit on the tank, that removes it.
  Bullet* m = Launch(0, enemy, {5, 1}, {-2, 0}, 20, "EnemyBullet");
  // The node is expected to be destroyed; a Ref then tests false, where a raw pointer would
  // dangle.
  Ref<Node> body = m->transform;
  Hold(0.6f);
  EXPECT_EQ(bullets->LiveCount(), 0);
  EXPECT_FALSE(body);
  EXPECT_EQ(shooter->CurrentHealth, 100);
}

TEST_F(WeaponTest, LightningChainsFullThenHalfThenAThird) {
  BulletDefinition d;
  d.type = BulletType::Lightning;
  d.maxTime = 2.5f;
  d.recoil = 0;
  Arm(d, 30);
  Vehicle* a = Enemy("A", 5);
  Vehicle* b = Enemy("B", 8);
  Vehicle* c = Enemy("C", 11);
  Run(0.2f);
  weapon->Shoot(true);
  driver.RunFrames(60);  // one second of steps
  weapon->Shoot(false);
  float la = 100 - a->CurrentHealth, lb = 100 - b->CurrentHealth, lc = 100 - c->CurrentHealth;
  ASSERT_GT(la, 20);
  // Dividing by the first target's loss cancels small timing differences. Losses of 30, 15 and 10
  // give 0.5 and 0.333. Taking max and min lets B and C be second and third in either order.
  float second = std::max(lb, lc) / la, third = std::min(lb, lc) / la;
  EXPECT_NEAR(second, 0.5f, 0.01f);
  EXPECT_NEAR(third, 1.f / 3.f, 0.01f);
  EXPECT_NEAR(la, 30, 30 * 0.05f);
  EXPECT_EQ(shooter->CurrentHealth, 100);
}

}  // namespace
}  // namespace vt::test

#include "game/combat/scripted_gunner.h"

namespace vt::test {
namespace {

TEST_F(WeaponTest, ScriptedGunnerFiresOnlyWhenThePredictionLandsOnAnEnemy) {
  BulletDefinition d = Shell(3, 2);
  d.speed = 10;
  // Built by hand because Arm would cut the weapon off from the vehicle's trigger.
  shooter = Tank("Player", 0, "PlayerTank");
  match.player = shooter;
  def = d;
  bullets->Setup(&match, {&def}, matchNode);
  weapon = Weapon::Equip(*shooter, def, 0, bullets, &match);
  shooter->GetNode()->Find("Muzzle")->SetLocalEulerAngles({0, 0, 45});
  auto* gunner = shooter->GetNode()->AddComponent<ScriptedGunner>();
  gunner->match = &match;
  gunner->bullets = bullets;
  Vehicle* far = Enemy("Far", 40);
  Run(0.5f);
  EXPECT_FALSE(gunner->OnTarget());  // the shell lands well short of it
  EXPECT_EQ(weapon->projectilesLaunched, 0);
  // An enemy where the shell comes down (about 9 units ahead at this speed and angle).
  Vehicle* near = Enemy("Near", 9.5f);
  Run(0.1f);
  EXPECT_TRUE(gunner->OnTarget());
  Run(2.5f);
  EXPECT_GT(weapon->projectilesLaunched, 0);
  EXPECT_LT(near->CurrentHealth, 100);
  EXPECT_EQ(far->CurrentHealth, 100);
}

}  // namespace
}  // namespace vt::test

namespace vt::test {
namespace {

TEST_F(WeaponTest, TriggerFollowsTheVehicleWithoutReleasingDirectPulls) {
  Arm(MachineGun(0));
  // Arm turns this off, so it has to be switched on again for this test.
  weapon->followVehicleTrigger = true;
  weapon->Shoot(true);  // pulled directly, as the enemy logic does
  Run(0.5f);
  EXPECT_EQ(weapon->smallState, Weapon::SmallBulletState::Shooting);
  EXPECT_TRUE(weapon->WantingToShoot);
  // Through the vehicle, as the controllers do: held, then let go once.
  shooter->Shoot(true);
  Run(0.2f);
  EXPECT_TRUE(weapon->WantingToShoot);
  // Going from held to released on the vehicle clears the weapon's trigger. During the first half
  // second the vehicle's trigger was never pulled, and that left the direct pull alone.
  shooter->Shoot(false);
  Run(0.1f);
  EXPECT_FALSE(weapon->WantingToShoot);
}

}  // namespace
}  // namespace vt::test
