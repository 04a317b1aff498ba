// The player's engine as heard: holding the drive button revs it up (pitch and volume rise
// together), letting go lets it fall back twice as fast to its idle, and it sounds from where
// the tank is on screen.
#include "app_harness.h"
#include "game/scenario/test_levers.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "game/data/variables.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

using test::AppHarness;

TEST(EngineSound, HoldingDriveRevsTheEngineUpAndLettingGoLetsItFall) {
  auto data = std::make_shared<SessionPlayerData>(false);
  AppHarness h(data);
  ASSERT_TRUE(h.StepUntilPlaying());
  h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
  TankGame& game = *TankGame::instance;
  TestLever::NoEnemies(game);  // an empty road: only the engine to hear
  AudioSource* engine = game.playerTankContainer->audioSourceEngine.Get();
  ASSERT_NE(engine, nullptr);
  const Variables& v = Variables::instance();
  h.Step(30);
  EXPECT_TRUE(engine->IsPlaying()) << "the engine runs while the tank stands";
  EXPECT_FLOAT_EQ(engine->pitch, 1.f);
  EXPECT_FLOAT_EQ(engine->volume, v.engineMinVolume);
  EXPECT_GT(engine->EffectiveVolume(), 0.9f * v.engineMinVolume) << "on screen: heard at its own level";

  h.PressButton("Right Button");
  float lastPitch = engine->pitch, lastVolume = engine->volume;
  bool rising = true;
  const double revUntil = Time::time + 0.2;
  while (Time::time < revUntil) {
    h.Step();
    rising = rising && engine->pitch >= lastPitch && engine->volume >= lastVolume;
    lastPitch = engine->pitch;
    lastVolume = engine->volume;
  }
  EXPECT_TRUE(rising);
  EXPECT_NEAR(engine->pitch, 1 + 0.2f * v.engineSoundAlteringSpeed, 0.05f) << "revs at the altering speed";
  h.Step(120);
  EXPECT_FLOAT_EQ(engine->pitch, v.engineMaxPitch) << "held: at full revs";
  EXPECT_FLOAT_EQ(engine->volume, v.engineMaxVolume);

  h.ReleaseButton("Right Button");
  const double released = Time::time;
  ASSERT_TRUE(h.StepUntil([&] { return engine->pitch <= 1.f; }, 600));
  const double fell = Time::time - released;
  EXPECT_NEAR(fell, (v.engineMaxPitch - 1) / (2 * v.engineSoundAlteringSpeed), 0.05) << "falls twice as fast";
  EXPECT_FLOAT_EQ(engine->volume, v.engineMinVolume) << "back to idle";
  EXPECT_TRUE(engine->IsPlaying());
}

}  // namespace
}  // namespace vt
