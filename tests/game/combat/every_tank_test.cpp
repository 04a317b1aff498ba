#include "game/vehicles/tank_container.h"
#include "game/vehicles/vehicle_template.h"
#include "tests/game/combat/combat_fixture.h"

namespace vt::test {
namespace {

/// Each of the nine tanks, built from its template and armed with its own weapon, holds the
/// trigger for five seconds at a target in front of it, as the player would.
class EveryTankTest : public CombatTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryTankTest, FiresItsWeaponAndTheTargetLosesHealth) {
  const int index = GetParam();
  Ground();
  std::vector<const BulletDefinition*> defs;
  for (const vt::Tank& t : vars->tanks) defs.push_back(&t.bullet);
  bullets->Setup(&match, defs, matchNode);
  const vt::Tank& tank = vars->tanks[static_cast<size_t>(index)];
  TankContainer* player = VehicleTemplates::Instantiate(tank.vehicleTemplate, {0, 0.9f});
  ASSERT_NE(player, nullptr) << tank.vehicleTemplate;
  player->SetStats(tank.GetProgression(0));
  match.player = player;
  Weapon* weapon = Weapon::Equip(*player, tank.bullet, index, bullets, &match);
  ASSERT_TRUE(weapon->turretMarker);
  Vehicle* target = Enemy("Target", 7.5f, 1000, {1.6f, 4});
  Run(0.5f);
  for (int frame = 0; frame < 300; ++frame) {
    player->Shoot(true);  // as the controllers do; the weapon follows the vehicle's trigger
    driver.RunFrames(1);
  }
  EXPECT_LT(target->CurrentHealth, 1000) << tank.name << " (" << static_cast<int>(tank.bullet.type) << ")";
}

INSTANTIATE_TEST_SUITE_P(NineTanks, EveryTankTest, ::testing::Range(0, 9));

}  // namespace
}  // namespace vt::test
