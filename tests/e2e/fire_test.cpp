// The fire pad reaches the tank's weapon: holding it launches shells into the match's bullets.
#include "app_harness.h"
#include "game/scenario/test_levers.h"
#include "game/combat/bullet_system.h"
#include "game/combat/weapon.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

// Holds the fire pad on a road without enemies until the player's weapon has counted two launches,
// and notes along the way whether a bullet was ever live.
TEST(FirePad, HoldingFireLaunchesShellsFromThePlayersTank) {
  test::AppHarness h(std::make_shared<SessionPlayerData>(false));
  ASSERT_TRUE(h.StepUntilPlaying());
  h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
  TankGame& game = *TankGame::instance;
  TestLever::NoEnemies(game);
  auto* weapon = game.playerTankContainer->GetNode()->GetComponent<Weapon>();
  ASSERT_NE(weapon, nullptr);
  ASSERT_TRUE(h.PressButton("Fire Button", 5));
  bool flew = false;
  h.StepUntil(
      [&] {
        // Latched on the first live bullet, so the later check doesn't depend on one still flying
        // when the loop ends.
        if (!flew && game.Bullets()->LiveCount() > 0) {
          flew = true;
          // These six steps run inside the predicate, so the launch count returned below is read
          // after them.
          h.Step(6);
          h.SaveScreenshot("level1_firing.png");
        }
        return weapon->projectilesLaunched >= 2;
      },
      60 * 10);
  h.ReleaseButton("Fire Button", 5);
  // The wait's own result is unused; running out of frames shows up here as too few launches.
  EXPECT_GE(weapon->projectilesLaunched, 2);
  EXPECT_TRUE(flew);
}

}  // namespace
}  // namespace vt
