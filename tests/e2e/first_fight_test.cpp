// What a first-timer does on level 1 with the starter tank — hold forward and fire and nothing
// else — wins fights: the first enemy falls within half a minute, and more follow.
#include "app_harness.h"
#include "engine/core/time.h"

namespace vt {
namespace {

TEST(FirstFight, HoldingForwardAndFireWithTheStarterTankKillsEnemies) {
  test::AppHarness h(std::make_shared<SessionPlayerData>(false));
  ASSERT_TRUE(h.StepUntilPlaying());
  Input::InjectKey(Key::Right, true);
  Input::InjectKey(Key::Space, true);
  const double start = Time::time;
  double firstKill = -1;
  int kills = 0;
  h.StepUntil(
      [&] {
        if (!TankGame::instance) return true;
        kills = TankGame::instance->State().enemiesKilled;
        if (firstKill < 0 && kills > 0) firstKill = Time::time - start;
        return kills >= 3 || Time::time - start > 90;
      },
      60 * 95);
  Input::InjectKey(Key::Right, false);
  Input::InjectKey(Key::Space, false);
  ASSERT_GE(firstKill, 0) << "no kill in 90 s";
  EXPECT_LE(firstKill, 30);
  EXPECT_GE(kills, 3) << "kills in 90 s";
}

}  // namespace
}  // namespace vt
