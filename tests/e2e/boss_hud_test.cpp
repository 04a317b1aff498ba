// The HUD around a boss, through the real app: the intro that freezes the world while the
// boss's name crosses the screen, the health bar it fills, and the classic stage-cleared banner.
#include <string>

#include "scripted_thumbs.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/scenario/test_levers.h"
#include "game/ui/game_menu.h"
#include "game/ui/menu_controller.h"

namespace vt {
namespace {

using test::AppHarness;

void Key(AppHarness& h, Key key) {
  Input::InjectKey(key, true);
  h.Step();
  Input::InjectKey(key, false);
  h.Step();
}

float EffectsDb() {
  float db = 0;
  AudioMixer::Main().GetFloat("EffectsVolume", db);
  return db;
}

// Into a match of `mode` with enemies on the road, then the boss brought.
bool BossArrives(AppHarness& h, test::ScriptedThumbs& thumbs, GameMode mode) {
  if (!test::StartMatch(h, mode)) return false;
  TankGame& g = *TankGame::instance;
  if (!h.StepUntil([&] { thumbs.Frame(true); return !g.State().enemies.empty(); }, 60 * 60)) return false;
  TestLever::BringBoss(g);
  return h.StepUntil([&] { thumbs.Frame(true); return g.BossOnField(); }, 60 * 60);
}

TEST(BossHud, TheIntroFreezesTheWorldShowsTheNameAndHandsOverToTheBossBar) {
  Random::Seed(5);
  AppHarness h(std::make_shared<SessionPlayerData>(true));
  test::ScriptedThumbs thumbs(h);
  ASSERT_TRUE(BossArrives(h, thumbs, GameMode::Adventure));
  TankGame& g = *TankGame::instance;
  GameMenu& hud = *MenuController::GetMenu<GameMenu>();
  ASSERT_TRUE(h.IsActive("Boss"));
  EXPECT_FALSE(h.IsActive("Match Info"));
  EXPECT_FALSE(h.IsActive("Stage Progress"));
  EXPECT_FALSE(hud.bossHealthbarBase->ActiveSelf()) << "the bar waits for the end of the intro";
  EXPECT_EQ(hud.bossName->text, g.State().boss->settings->name);
  // Back does not pause during the intro.
  Key(h, Key::Escape);
  EXPECT_FALSE(h.IsActive("Pause Menu"));

  // The world freezes and falls silent while the name slides in on real time.
  ASSERT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return Time::timeScale == 0; }, 60 * 4));
  EXPECT_LE(EffectsDb(), -79.f);
  const double frozenAt = Time::time;
  const Vec2 nameBefore = hud.bossName->GetNode()->GetComponent<RectTransform>()->AnchoredPosition();
  h.Step(20);
  EXPECT_EQ(Time::time, frozenAt);
  EXPECT_NE(hud.bossName->GetNode()->GetComponent<RectTransform>()->AnchoredPosition().x, nameBefore.x);

  // Then the fight: everything back, the bar filling from empty with the boss's health.
  ASSERT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return h.IsActive("Match Info") && !hud.PauseBlocked(); }, 60 * 6));
  EXPECT_EQ(Time::timeScale, 1.f);
  EXPECT_EQ(EffectsDb(), 0.f);
  EXPECT_TRUE(hud.bossHealthbarBase->ActiveSelf());
  auto* bar = hud.bossHealthbar->GetComponent<Image>();
  EXPECT_LT(bar->fillAmount, 0.5f);
  h.Step(90);
  const Vehicle& boss = *g.State().boss->vehicleContainer;
  EXPECT_NEAR(bar->fillAmount, boss.CurrentHealth / boss.GetStats().health, 0.05f);
  // And the back key pauses again.
  Key(h, Key::Escape);
  EXPECT_TRUE(h.IsActive("Pause Menu"));
  Key(h, Key::Escape);
  EXPECT_FALSE(h.IsActive("Pause Menu"));

  // The boss falls: its part of the HUD goes.
  ASSERT_TRUE(TestLever::KillBoss(g));
  ASSERT_TRUE(h.StepUntil([&] { return !h.IsActive("Boss"); }, 60 * 2));
}

TEST(BossHud, AClassicBossClearsTheStageWithABannerThatGoesWhenPlayResumes) {
  Random::Seed(11);
  AppHarness h(std::make_shared<SessionPlayerData>(true));
  test::ScriptedThumbs thumbs(h);
  ASSERT_TRUE(BossArrives(h, thumbs, GameMode::Classic));
  TankGame& g = *TankGame::instance;
  // The classic bar ends in a skull (the bar itself waits out the boss intro).
  EXPECT_TRUE(h.Find("Skull")->ActiveSelf());
  EXPECT_FALSE(h.Find("Star")->ActiveSelf());
  ASSERT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return h.IsActive("Match Info"); }, 60 * 8));
  ASSERT_TRUE(TestLever::KillBoss(g));
  ASSERT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return h.IsActive("Stage Cleared"); }, 10));
  h.Step(30);
  EXPECT_FLOAT_EQ(h.Find("Stage Cleared")->LocalScale().x, 1.f) << "grown to full size";
  // Play goes on with the next stage; the banner shrinks away.
  ASSERT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return TankGame::running && h.IsActive("Match Info"); }, 60 * 8));
  ASSERT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return !h.IsActive("Stage Cleared"); }, 60));
  EXPECT_EQ(g.State().stagesCleared, 1);
  EXPECT_TRUE(h.IsActive("Stage Progress"));
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// The boss's HUD, the stage-cleared banner and the revive offer drawn for a person to look at:
// build/screenshots/hud_boss_intro.png, hud_boss_bar.png, hud_stage_cleared.png, popup_revive.png.
TEST(BossHudScreenshots, IntroBarStageClearedAndRevive) {
  Random::Seed(11);
  // Headless: each shot is drawn when it is taken.
  AppHarness h(std::make_shared<SessionPlayerData>(true));
  test::ScriptedThumbs thumbs(h);
  ASSERT_TRUE(BossArrives(h, thumbs, GameMode::Classic));
  TankGame& g = *TankGame::instance;
  GameMenu& hud = *MenuController::GetMenu<GameMenu>();
  ASSERT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return Time::timeScale == 0; }, 60 * 4));
  h.Step(40);
  EXPECT_TRUE(h.SaveScreenshot("hud_boss_intro.png"));
  ASSERT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return h.IsActive("Match Info") && !hud.PauseBlocked(); }, 60 * 6));
  h.StepUntil([&] { thumbs.Frame(true); return false; }, 90);
  EXPECT_TRUE(h.SaveScreenshot("hud_boss_bar.png"));
  thumbs.Lift();
  ASSERT_TRUE(TestLever::KillBoss(g));
  h.Step(40);
  EXPECT_TRUE(h.SaveScreenshot("hud_stage_cleared.png"));
  ASSERT_TRUE(h.StepUntil([&] { return TankGame::running && h.IsActive("Match Info"); }, 60 * 8));
  h.Step(30);
  // One shell ends the tank: the offer.
  TestLever::SetPlayerHealth(g, 1);
  h.PressButton("Right Button", 4);
  ASSERT_TRUE(h.StepUntil([&] { return h.IsActive("Revive Popup"); }, 60 * 60));
  h.ReleaseButton("Right Button", 4);
  h.Step(20);
  EXPECT_TRUE(h.SaveScreenshot("popup_revive.png"));
}

}  // namespace
}  // namespace vt
