#include <cmath>

#include "game/combat/enemy.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace vt::test {
namespace {

TEST(EnemyRecord, ShotsCycle) {
  EnemyTank t;
  t.shots = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  Enemy e;
  e.settings = &t;
  std::vector<float> aims;
  for (int i = 0; i < 4; ++i) {
    aims.push_back(e.GetAimDuration());
    e.NextShot();
  }
  EXPECT_EQ(aims, (std::vector<float>{1, 4, 7, 1}));
  EXPECT_FLOAT_EQ(e.GetMoveDuration(), 6);
  EnemyTank none;
  e.settings = &none;
  e.NextShot();
  EXPECT_EQ(e.currentShot, 0);
  EXPECT_FLOAT_EQ(e.GetShootDuration(), 0);
}

class EnemyLogicTest : public EnemyTest {
 protected:
  /// One enemy of type `type` at `x`, with its routine started.
  ProbeVehicle* Spawn(int type, float x) {
    ProbeVehicle* v = Probe({x, 0, 0}, match.root);
    match.state.enemies.push_back(Enemy{&vars->enemies[static_cast<size_t>(type)], v, false, 0, type});
    v->StartRoutine(EnemyDirector::EnemyLogic(&match, Ref<Vehicle>(v), 0));
    return v;
  }
  Node* Turret(Vehicle* v) { return v->GetNode()->Find("Turret"); }
};

TEST_F(EnemyLogicTest, HeldFireUntilSeen) {
  // A machine-gun jeep that likes 24 units, at 26: in its window, but further than the view
  // (screenWidth + cameraOffset = 22) reaches.
  for (bool mustBeSeen : {true, false}) {
    vars->enemies[1].distanceTarget = 24;
    vars->enemies[1].hasToBeSeenBeforeAttacks = mustBeSeen;
    ProbeVehicle* jeep = Spawn(1, 26);
    Run(3);
    EXPECT_EQ(jeep->shots > 0, !mustBeSeen) << "must be seen: " << mustBeSeen;
    EXPECT_EQ(match.state.enemies.back().hasBeenInView, false);
    if (mustBeSeen) {
      // Within 22 units of the player it is seen and opens fire.
      MovePlayerTo(5);
      Run(3);
      EXPECT_TRUE(match.state.enemies.back().hasBeenInView);
      EXPECT_GT(jeep->shots, 0);
    }
    Destroy(jeep->GetNode());
    RunFrames(1);
    match.state.enemies.clear();
    MovePlayerTo(0);
  }
}

TEST_F(EnemyLogicTest, EqualAnglesFireWithoutTurning) {
  vars->enemies[0].minAngle = vars->enemies[0].maxAngle = 10;
  ProbeVehicle* tank = Spawn(0, 12);
  Run(1.5f);
  EXPECT_GT(tank->shots, 0);
  EXPECT_FLOAT_EQ(Turret(tank)->LocalEulerAngles().z, 0);
}

TEST_F(EnemyLogicTest, AimSearchTurnsToTheBestOfFourAnglesOverHalfTheAimTime) {
  // Angles tried: 0, 10, 20, 30 (40 itself never); the shot at 20 degrees lands.
  match.miss = [](Vec3 d) {
    const float up = std::atan2(d.y, -d.x) * Mathf::Rad2Deg;
    return std::fabs(up - 20) * 0.5f;
  };
  ProbeVehicle* tank = Spawn(0, 12);
  // Wait a frame, then the move duration (0.1 s), then half the aim time (0.2 s) turning.
  Run(0.2f);
  const float midTurn = Turret(tank)->LocalEulerAngles().z;
  EXPECT_LT(midTurn, 0);
  EXPECT_GT(midTurn, -20);
  Run(0.2f);
  EXPECT_NEAR(Turret(tank)->LocalEulerAngles().z, -20, 1e-3);
  EXPECT_EQ(tank->shots, 0);  // holds for the other half first
  Run(0.3f);
  EXPECT_EQ(tank->shots, 1);
  Run(0.1f);  // the shot's duration, then the next shot of the pattern
  EXPECT_EQ(match.state.enemies[0].currentShot, 1);
}

TEST_F(EnemyLogicTest, NoShotWhenEveryAngleMisses) {
  match.miss = [](Vec3) { return 5.f; };
  ProbeVehicle* tank = Spawn(0, 12);
  Run(3);
  EXPECT_EQ(tank->shots, 0);
  EXPECT_EQ(match.state.enemies[0].currentShot, 0);
}

TEST_F(EnemyLogicTest, CannonsOutOfViewDoNotShoot) {
  ProbeVehicle* tank = Spawn(0, 40);
  Run(3);
  EXPECT_EQ(tank->shots, 0);
}

TEST_F(EnemyLogicTest, DistanceKeeping) {
  // Movement per situation for a type with distanceTarget 10 (throttle +1 drives towards −x).
  struct Case {
    float enemyX, playerX, speedWhileAttacking;
    bool getBack;
    float movement;
  };
  const Case cases[] = {{30, 0, 0, false, 1},   {5, 0, 0, false, -1},   {10.5f, 0, 0, false, 0},
                        {10.5f, 0, 2, false, -1}, {0, 5, 0, true, -1},   {0, 5, 0, false, 1}};
  for (const Case& c : cases) {
    vars->enemies[1].distanceTarget = 10;
    vars->enemies[1].speedWhileAttacking = c.speedWhileAttacking;
    vars->enemies[1].getBackToPlayerAfterPassing = c.getBack;
    MovePlayerTo(c.playerX);
    ProbeVehicle* jeep = Spawn(1, c.enemyX);
    RunFrames(2);
    EXPECT_FLOAT_EQ(jeep->lastMovement, c.movement) << c.enemyX << " vs " << c.playerX;
    Destroy(jeep->GetNode());
    RunFrames(1);
    match.state.enemies.clear();
  }
}

TEST_F(EnemyLogicTest, LowEndDevicesDecideOnOneFrameInFour) {
  match.lowEnd = true;
  vars->enemies[1].distanceTarget = 10;
  ProbeVehicle* jeep = Spawn(1, 10);
  Run(3);
  const int lowEndShots = jeep->shots;
  EXPECT_GT(lowEndShots, 0);  // staggered, not stalled
}

TEST_F(EnemyLogicTest, EnemiesWaitWhileThePlayerIsDead) {
  match.player->CurrentHealth = 0;
  vars->enemies[1].distanceTarget = 10;
  ProbeVehicle* jeep = Spawn(1, 10);
  Run(2);
  EXPECT_EQ(jeep->shots, 0);
}

}  // namespace
}  // namespace vt::test
