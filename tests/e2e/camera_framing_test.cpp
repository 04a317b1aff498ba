// The camera keeps the fight in the picture through a long Boss Rush on the Moon: the player's
// tank stays in view and is never squeezed against the top edge, and a boss close enough to be
// framed is inside the view too. (This run, the Tesla on the Moon with seed 3, is also the one
// that used to read a boss's freed wheels; the sanitizer build runs it.)
#include <cmath>

#include "scripted_thumbs.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "game/data/variables.h"
#include "game/ui/game_menu.h"
#include "game/ui/menu_controller.h"

namespace vt {
namespace {

struct View {
  float left, right, bottom, top;
  bool Contains(Vec3 p, float margin) const {
    return p.x > left + margin && p.x < right - margin && p.y > bottom + margin && p.y < top - margin;
  }
};

View ViewOf(const TankGame& game) {
  const Camera* cam = game.ingameCameras.front();
  const Vec3 c = cam->GetNode()->Position();
  const float halfHeight = cam->orthographicSize;
  const float halfWidth = Variables::instance().screenWidth;
  return {c.x - halfWidth, c.x + halfWidth, c.y - halfHeight, c.y + halfHeight};
}

TEST(CameraFraming, ALongBossRushKeepsThePlayerAndTheBossInView) {
  Random::Seed(3);
  auto data = std::make_shared<SessionPlayerData>(true);
  data->SetSelectedLevel(4);
  data->SetSelectedTank(6);
  test::AppHarness h(data);
  ASSERT_TRUE(test::StartMatch(h, GameMode::BossRush));
  TankGame& g = *TankGame::instance;
  test::ScriptedThumbs thumbs(h);
  const Variables& vars = Variables::instance();
  // After each boss the camera holds where it fell for a moment, then comes back.
  const int holdFrames = static_cast<int>(60 * 6);
  // Each boss's intro shows the boss alone; the camera takes a moment to come back after it.
  const int backFromIntroFrames = 90;
  GameMenu* hud = MenuController::GetMenu<GameMenu>();
  ASSERT_NE(hud, nullptr);
  int playerOutOfView = 0, playerAtTheTop = 0, bossOutOfView = 0, bossesSeen = 0, sinceBossFell = holdFrames,
      sinceIntro = backFromIntroFrames;
  bool bossOn = false;
  h.StepUntil(
      [&] {
        thumbs.Frame(true);
        if (!TankGame::instance || !g.playerTankContainer) return true;
        const bool on = g.State().boss && g.State().boss->vehicleContainer && g.State().boss->vehicleContainer->CurrentHealth > 0;
        if (bossOn && !on) sinceBossFell = 0;
        if (on && !bossOn) ++bossesSeen;
        bossOn = on;
        if (hud->PauseBlocked()) sinceIntro = 0;
        if (++sinceBossFell < holdFrames || ++sinceIntro < backFromIntroFrames) return false;
        const View view = ViewOf(g);
        const Vec3 player = g.playerTankContainer->GetNode()->Position();
        if (!view.Contains(player, 0.5f)) ++playerOutOfView;
        if (player.y > view.top - 0.3f * (view.top - view.bottom)) ++playerAtTheTop;
        if (on) {
          const Vec3 boss = g.State().boss->vehicleContainer->GetNode()->Position();
          // A boss close to the player is framed with it (the view leads ahead of the player, so
          // one far behind may fall out on the left).
          if (std::fabs(boss.x - player.x) < vars.screenWidth / 2 && !view.Contains(boss, 0)) ++bossOutOfView;
        }
        return false;
      },
      60 * 300);
  EXPECT_GE(bossesSeen, 2) << "the run reaches a second boss";
  EXPECT_EQ(playerOutOfView, 0);
  EXPECT_EQ(playerAtTheTop, 0) << "frames with the player in the top 30 % of the view";
  EXPECT_EQ(bossOutOfView, 0);
}

}  // namespace
}  // namespace vt
