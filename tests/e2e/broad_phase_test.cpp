// A seeded scripted match on every level keeps the physics broad phase small: the ground is
// built so that a body only meets the few ground pieces under it, so the pairs Box2D keeps per
// step stay near the pairs that really touch.
#include <algorithm>
#include <iostream>

#include "app_harness.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "game/match/scripted_player.h"

namespace vt {
namespace {

using test::AppHarness;

struct PairFigures {
  double mean = 0;
  int max = 0;
  int frames = 0;
};

PairFigures PlayLevel(int level) {
  Random::Seed(11);
  auto data = std::make_shared<SessionPlayerData>(false);
  data->SetSelectedLevel(level - 1);
  AppHarness h(data);
  PairFigures f;
  if (!h.StepUntilPlaying()) return f;
  Physics2D* physics = Physics2D::Current();
  double sum = 0;
  bool firing = false;
  const double until = Time::time + 25;
  while (Time::time < until && TankGame::instance && TankGame::instance->playerTankContainer) {
    const int drive = ScriptedPlayer::Drive(*TankGame::instance);
    Input::InjectKey(Key::Right, drive > 0);
    Input::InjectKey(Key::Left, drive < 0);
    const bool fire = ScriptedPlayer::WantsToFire(*TankGame::instance);
    if (fire != firing) Input::InjectKey(Key::Space, fire);
    firing = fire;
    h.Step();
    const int pairs = physics->PairCount();
    sum += pairs;
    f.max = std::max(f.max, pairs);
    ++f.frames;
  }
  f.mean = f.frames ? sum / f.frames : 0;
  return f;
}

class BroadPhase : public ::testing::TestWithParam<int> {};

TEST_P(BroadPhase, PairsPerStepStayNearWhatTouches) {
  const PairFigures f = PlayLevel(GetParam());
  std::cout << "level " << GetParam() << ": " << f.mean << " broad-phase pairs per frame on average, " << f.max
            << " at most, over " << f.frames << " frames\n";
  ASSERT_GT(f.frames, 60 * 20) << "the match ended early";
  EXPECT_LE(f.max, 250);
  EXPECT_LE(f.mean, 150);
}

INSTANTIATE_TEST_SUITE_P(Levels, BroadPhase, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace
}  // namespace vt
