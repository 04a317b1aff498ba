// A whole Adventure match through the app: drive into the road with the fire pad held until the
// level ends, read the results screen, and leave it through its back button to the main menu.
#include <cmath>
#include <string>

#include "app_harness.h"
#include "engine/core/random.h"
#include "engine/physics/physics_layers.h"
#include "engine/ui/text.h"
#include "game/combat/bullet_system.h"
#include "game/combat/weapon.h"
#include "game/results/game_end_menu.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

// The player's thumb on the fire pad: down while a shell from the muzzle would land near a
// living enemy ahead, or one is close in front.
bool WantsToFire(TankGame& match) {
  TankContainer* tank = match.playerTankContainer.Get();
  auto* weapon = tank ? tank->GetNode()->GetComponent<Weapon>() : nullptr;
  if (!weapon || !weapon->BulletDef || !weapon->turretMarker || !match.Bullets()) return false;
  const Vec3 start = weapon->turretMarker->Position();
  const Vec3 direction = weapon->turretMarker->TransformDirection({1, 0, 0});
  const int mask = LayerMask::GetMask("Ground", "EnemyTankMain") | weapon->hitMask;
  auto onTarget = [&](Vehicle* enemy) {
    if (!enemy || enemy->CurrentHealth <= 0) return false;
    const float ahead = enemy->GetNode()->Position().x - start.x;
    if (ahead < 0 || ahead > 40) return false;
    if (ahead < 8) return true;
    return std::fabs(match.Bullets()->PredictTrajectory(*weapon->BulletDef, start, direction, mask, enemy)) < 3;
  };
  for (auto& e : match.enemies)
    if (onTarget(e.vehicleContainer.Get())) return true;
  return match.boss && onTarget(match.boss->vehicleContainer.Get());
}

TEST(Results, AScriptedAdventureMatchEndsOnTheResultsScreenAndItsBackButtonReturnsToTheMenu) {
  Random::Seed(3);
  test::AppHarness h(std::make_shared<SessionPlayerData>(false));
  ASSERT_TRUE(h.StepUntilPlaying());
  h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
  ASSERT_NE(GameEndMenu::instance, nullptr);
  EXPECT_FALSE(GameEndMenu::instance->GetNode()->ActiveSelf());
  ASSERT_TRUE(h.PressButton("Right Button", 4));
  // Kept frame by frame: the match's counters are what the results must show.
  int score = 0, coins = 0, kills = 0;
  bool bossDefeated = false, firing = false;
  const bool ended = h.StepUntil(
      [&] {
        if (TankGame* g = TankGame::instance) {
          if (const bool fire = g->Running && WantsToFire(*g); fire != firing) {
            firing = fire;
            if (fire) h.PressButton("Fire Button", 5);
            else h.ReleaseButton("Fire Button", 5);
          }
          score = g->score;
          coins = g->coinsGotten;
          kills = g->enemiesKilled;
          bossDefeated = bossDefeated || g->BossKilled;
        }
        return GameEndMenu::instance && GameEndMenu::instance->GetNode()->ActiveInHierarchy();
      },
      60 * 240);
  h.ReleaseButton("Right Button", 4);
  h.ReleaseButton("Fire Button", 5);
  ASSERT_TRUE(ended) << "no results within four minutes of play (kills " << kills << ")";
  GameEndMenu& results = *GameEndMenu::instance;
  EXPECT_FALSE(h.IsActive("Game Menu"));
  EXPECT_FALSE(h.IsActive("Main Menu"));
  EXPECT_TRUE(results.gameOverAdventureContainer->ActiveSelf());
  EXPECT_EQ(results.gameOverBossDefeatedContainer->ActiveSelf(), bossDefeated);
  EXPECT_EQ(results.gameOverDiedContainer->ActiveSelf(), !bossDefeated);
  EXPECT_GT(kills, 0);
  EXPECT_GT(score, 0);
  EXPECT_EQ(results.scoreGotten, score);
  EXPECT_EQ(results.coinsGotten, coins);

  // The rolls count up to what the match earned.
  ASSERT_TRUE(h.StepUntil([&] { return !results.ScoreRollRunning(); }, 60 * 10));
  h.Step(2);
  EXPECT_EQ(results.newScoreText->text, std::to_string(score));
  if (coins > 0) {
    EXPECT_EQ(results.coinsText->text, std::to_string(coins));
  }
  h.SaveScreenshot("results_after_match.png");

  // Back: a rank reached shows its promotion first, the next press runs the pass to the menu.
  ASSERT_TRUE(h.ClickButton("Continue"));
  h.Step(2);
  if (results.PromotionShown() && results.GetNode()->ActiveSelf()) {
    ASSERT_TRUE(h.ClickButton("Continue"));
    h.Step(2);
  }
  EXPECT_TRUE(h.StepUntil([&] { return h.IsActive("Main Menu") && !LoadingScreen::IsLoading(); }, 60 * 10));
  EXPECT_FALSE(GameEndMenu::instance && GameEndMenu::instance->GetNode()->ActiveSelf());
  EXPECT_EQ(h.Data().SelectedGameMode(), GameMode::Adventure);
}

}  // namespace
}  // namespace vt
