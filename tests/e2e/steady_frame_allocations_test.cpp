// A real match in steady play allocates nothing per frame: the scripted player drives level 1
// (the road kept clear) until pools, routines and scratch lists have grown to what play needs,
// then ten seconds of frames (physics, terrain rebuilds, parallax, camera, HUD, dust, engine
// sound) are counted on the game loop's thread. The offline backend's reconnection probe is a
// network request every few real seconds, not frame work, so it is stopped first.
#include <iostream>

#include "app_harness.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/match/scripted_player.h"
#include "game/online/backend_manager.h"
#include "tests/support/allocation_counter.h"

namespace vt {
namespace {

using test::AppHarness;

TEST(SteadyFrame, ARealMatchAllocatesNothingPerFrame) {
  Random::Seed(5);
  auto data = std::make_shared<SessionPlayerData>(false);
  AppHarness h(data);
  ASSERT_TRUE(h.StepUntilPlaying());
  TankGame::instance->State().nextSpawnPosition = 1e9f;  // lever: the road stays clear
  bool firing = false;
  auto play = [&](double seconds) {
    const double until = Time::time + seconds;
    while (Time::time < until && TankGame::instance && TankGame::instance->playerTankContainer) {
      const int drive = ScriptedPlayer::Drive(*TankGame::instance);
      Input::InjectKey(Key::Right, drive > 0);
      Input::InjectKey(Key::Left, drive < 0);
      const bool fire = ScriptedPlayer::WantsToFire(*TankGame::instance);
      if (fire != firing) Input::InjectKey(Key::Space, fire);
      firing = fire;
      h.Step();
    }
  };
  play(20);
  ASSERT_TRUE(TankGame::instance && TankGame::instance->playerTankContainer);
  ASSERT_NE(BackendManager::Instance(), nullptr);
  BackendManager::Instance()->StopPing();  // lever: no network request in the counted frames
  const long before = test::ThisThreadAllocationCount();
  const int64_t frameBefore = Time::frameCount;
  play(10);
  const long allocations = test::ThisThreadAllocationCount() - before;
  const int64_t frames = Time::frameCount - frameBefore;
  std::cout << allocations << " allocations over " << frames << " frames\n";
  ASSERT_GT(frames, 500);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace vt
