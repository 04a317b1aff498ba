// Every tank, as shipped, can fight: on level 1 it drives at a standing enemy and kills it, and
// it kills one parked against its hull — through the keys a player presses.
#include "app_harness.h"
#include "game/scenario/test_levers.h"
#include "engine/core/time.h"
#include "game/data/variables.h"
#include "game/enemies/enemy_director.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

struct Range {
  const char* name;
  float ahead;   // the target's distance ahead of the player's tank, centre to centre
  bool drive;    // the player holds forward as well as fire
  float bound;   // game seconds within which the target must be dead
};

const Range kRanges[] = {
    {"driving in from range", 12, true, 30},
    {"parked against the hull", 2.4f, true, 20},
};

class EveryTankKills : public ::testing::TestWithParam<int> {};

TEST_P(EveryTankKills, AStandingGunJeepAtEveryRange) {
  const int tank = GetParam();
  for (const Range& range : kRanges) {
    auto data = std::make_shared<SessionPlayerData>(false);
    data->SetSelectedTank(tank);
    test::AppHarness h(data);
    ASSERT_TRUE(h.StepUntilPlaying());
    h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
    h.Step(60);  // settle on the ground
    TankGame& game = *TankGame::instance;
    TestLever::NoEnemies(game);  // lever: nothing else comes along
    const std::string tankName = Variables::instance().GetTank(tank)->name;
    const Vec3 p = game.playerTankContainer->GetNode()->Position();
    const float x = p.x + range.ahead;
    Vehicle* placed = game.Director()->PlaceEnemy(test::EnemyTypeNamed("Gun Jeep"), {x, game.GetGroundHeight(x) + 1, 0});
    ASSERT_NE(placed, nullptr);
    Ref<Vehicle> target = placed;
    h.Step(2);
    target->StopAllRoutines();  // lever: it stands and does not shoot back
    target->SetSpeed(0, 0);
    Input::InjectKey(Key::Space, true);
    if (range.drive) Input::InjectKey(Key::Right, true);
    const double start = Time::time;
    h.StepUntil([&] { return !target || target->CurrentHealth <= 0 || Time::time - start > range.bound; },
                static_cast<int>(60 * (range.bound + 1)));
    Input::InjectKey(Key::Space, false);
    Input::InjectKey(Key::Right, false);
    const float moved = game.playerTankContainer->GetNode()->Position().x - p.x;
    EXPECT_TRUE(!target || target->CurrentHealth <= 0)
        << tankName << ", " << range.name << ": the jeep kept " << (target ? target->CurrentHealth : 0) << " health for "
        << range.bound << " s (played " << Time::time - start << " s, player at " << game.playerTankContainer->GetNode()->Position().x
        << ", jeep at " << (target ? target->GetNode()->Position().x : 0) << ", " << (target ? target->GetNode()->Position().y : 0) << ")";
    if (range.ahead > 5) {
      EXPECT_GT(moved, 3) << tankName << " did not drive";
    }
    // A sane speed: a walker or a tank that crossed the level in a blink has broken values.
    EXPECT_LT(moved, 8 * (Time::time - start) + 3) << tankName << " moved " << moved << " in " << Time::time - start << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(NineTanks, EveryTankKills, ::testing::Range(0, 9));

}  // namespace
}  // namespace vt
