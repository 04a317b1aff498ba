// Enemies thrown off the road never soft-lock a stage: each regular type, put on its back in
// front of the player who holds forward and fire, is killed or taken out of the match — never
// left alive under the ground — and the boss still comes.
#include <algorithm>

#include "app_harness.h"
#include "game/scenario/test_levers.h"
#include "engine/core/time.h"
#include "game/data/variables.h"
#include "game/enemies/enemy_director.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

bool IsBossType(int type) {
  for (const Level& level : Variables::instance().levels)
    if (std::find(level.bosses.begin(), level.bosses.end(), type) != level.bosses.end()) return true;
  return false;
}

bool Listed(TankGame& game, const Vehicle* v) {
  for (const Enemy& e : game.State().enemies)
    if (e.vehicleContainer.Get() == v) return true;
  return false;
}

TEST(OffTheRoad, EveryEnemyTypeOnItsBackIsKilledOrRemovedAndTheBossComes) {
  test::AppHarness h(std::make_shared<SessionPlayerData>(false));
  ASSERT_TRUE(h.StepUntilPlaying());
  h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
  TankGame& game = *TankGame::instance;
  TestLever::NoEnemies(game);  // lever: only the enemies this test puts down,
  const int bossKills = TestLever::HoldBossBack(game);  // and no boss before they have all been dealt with
  Vehicle* player = game.playerTankContainer.Get();
  auto keepPlayerAlive = [&] { TestLever::FillPlayerHealth(game); };  // the test is about them
  Input::InjectKey(Key::Right, true);
  Input::InjectKey(Key::Space, true);
  const auto& types = Variables::instance().enemies;
  for (int type = 0; type < static_cast<int>(types.size()); ++type) {
    if (IsBossType(type)) continue;
    const float x = player->GetNode()->Position().x + 4;
    Ref<Vehicle> enemy = game.Director()->PlaceEnemy(type, {x, game.GetGroundHeight(x) + 1.5f, 0}, 180);
    ASSERT_TRUE(enemy) << types[static_cast<size_t>(type)].name;
    int framesUnder = 0;
    const bool done = h.StepUntil(
        [&] {
          keepPlayerAlive();
          if (!enemy || !Listed(game, enemy.Get())) return true;
          const Vec3 p = enemy->GetNode()->Position();
          if (enemy->CurrentHealth > 0 && p.y < game.GetGroundHeight(p.x) - EnemyDirector::kSunkDepth - 0.5f) ++framesUnder;
          return false;
        },
        60 * 60);
    EXPECT_TRUE(done) << types[static_cast<size_t>(type)].name << " was still on the road after a minute"
                      << (enemy ? " at dx " + std::to_string(enemy->GetNode()->Position().x - player->GetNode()->Position().x) +
                                      ", above ground " + std::to_string(enemy->GetNode()->Position().y - game.GetGroundHeight(enemy->GetNode()->Position().x)) +
                                      ", health " + std::to_string(enemy->CurrentHealth) + ", rotation " + std::to_string(enemy->GetNode()->Rotation2D())
                                : std::string());
    EXPECT_LE(framesUnder, 2) << types[static_cast<size_t>(type)].name << " stayed alive under the ground";
  }
  // The road opens again: the stage goes on to its boss.
  TestLever::LetBossCome(game, bossKills);
  TestLever::SpawnEnemiesFrom(game, player->GetNode()->Position().x + 10);
  const bool bossCame = h.StepUntil(
      [&] {
        keepPlayerAlive();
        const auto& boss = game.State().boss;
        return boss && boss->vehicleContainer;
      },
      60 * 300);
  Input::InjectKey(Key::Right, false);
  Input::InjectKey(Key::Space, false);
  EXPECT_TRUE(bossCame) << "kills " << game.State().enemiesKilled << " of " << game.State().nextBossKillCount;
}

}  // namespace
}  // namespace vt
