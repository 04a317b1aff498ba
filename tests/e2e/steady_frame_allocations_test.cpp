// A real match in steady play allocates nothing per frame: the scripted player drives level 1
// (the road kept clear) until pools, routines and scratch lists have grown to what play needs,
// then its frames (physics, terrain rebuilds, parallax, camera, HUD, dust, engine sound, and
// the drawing where there is any) are counted on the game loop's thread. The offline
// backend's reconnection probe is a network request every few real seconds, not frame work,
// so it is stopped first.
#include <iostream>

#include "app_harness.h"
#include "game/scenario/test_levers.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/match/scripted_player.h"
#include "game/online/backend_manager.h"
#include "tests/support/allocation_counter.h"

namespace vt {
namespace {

using test::AppHarness;

// Headless for long stretches, and drawn by the software renderer for a shorter one.
class SteadyFrame : public ::testing::TestWithParam<RenderBackend> {};

TEST_P(SteadyFrame, ARealMatchAllocatesNothingPerFrame) {
  const bool drawn = GetParam() != RenderBackend::Null;
  const double warmUp = drawn ? 6 : 20, counted = drawn ? 1 : 10;
  Random::Seed(5);
  auto data = std::make_shared<SessionPlayerData>(false);
  AppHarness h(data, GetParam());
  ASSERT_TRUE(h.StepUntilPlaying());
  TestLever::NoEnemies(*TankGame::instance);  // lever: the road stays clear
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
  play(warmUp);
  ASSERT_TRUE(TankGame::instance && TankGame::instance->playerTankContainer);
  ASSERT_NE(BackendManager::Instance(), nullptr);
  BackendManager::Instance()->StopPing();  // lever: no network request in the counted frames
  const long before = test::ThisThreadAllocationCount();
  const int64_t frameBefore = Time::frameCount;
  play(counted);
  const long allocations = test::ThisThreadAllocationCount() - before;
  const int64_t frames = Time::frameCount - frameBefore;
  std::cout << allocations << " allocations over " << frames << " frames\n";
  ASSERT_GE(frames, static_cast<int64_t>(counted * 60) - 1);
  EXPECT_EQ(allocations, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, SteadyFrame, ::testing::Values(RenderBackend::Null, RenderBackend::Offscreen),
                         [](const auto& info) { return info.param == RenderBackend::Null ? "Headless" : "Drawn"; });

}  // namespace
}  // namespace vt
