// The game as a desktop window: it waits while the player is away from it, and keeps what
// was earned when it is told to stop.
#include <SDL.h>

#include <csignal>

#include "app_harness.h"
#include "engine/audio/audio_system.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/match/scripted_player.h"
#include "game/save/player_data_manager.h"
#include "game/vehicles/tank_container.h"
#include "game/scenario/test_levers.h"

namespace vt {
namespace {

// What the window manager sends when the player minimises the window or clicks elsewhere.
void SendWindowEvent(SDL_Window* window, Uint8 event) {
  // The event is only queued here; the app sees it when a later step pumps window events, so
  // callers step once after sending.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
}

// `leave` and `back` are a matching pair of SDL window event subtypes. `name` becomes the test's
// suffix, so it must be unique and hold only letters, digits or underscores, as googletest
// requires.
struct AwayCase {
  const char* name;
  Uint8 leave, back;
};

class Desktop : public testing::TestWithParam<AwayCase> {};

TEST_P(Desktop, FortySecondsAwayMidMatchLeaveHealthAndGameClockAsTheyWere) {
  Random::Seed(11);
  // The case needs a real window, because the events are addressed by its SDL window ID, and
  // pumping switched on so that the queued events reach the app.
  test::AppHarness h(std::make_shared<SessionPlayerData>(false), RenderBackend::Window, {}, /*pumpWindowEvents=*/true);
  SDL_Window* window = h.Game().Render().Window();
  ASSERT_NE(window, nullptr) << "the offscreen video driver opens windows";
  ASSERT_TRUE(h.StepUntilPlaying());
  h.Step(60 * 3);  // the enemies are on their way
  TankContainer* tank = TankGame::instance->playerTankContainer.Get();
  ASSERT_NE(tank, nullptr);

  // The frame that sees the event has already stepped its physics; from the next one on,
  // nothing moves.
  SendWindowEvent(window, GetParam().leave);
  h.Step();
  // The baseline is read after the step that handled the event, since that frame still moved the
  // world; values taken before it would not match exactly.
  const float health = tank->CurrentHealth;
  const double gameTime = Time::time;
  const float x = tank->GetNode()->Position().x;
  // At 60 steps a second this is 2400 frames, and the checks below use exact equality, so even one
  // frame of play would show.
  h.Step(60 * 40);
  EXPECT_TRUE(h.Game().App().Paused());
  EXPECT_TRUE(AudioSystem::Current()->Muted());
  EXPECT_EQ(tank->CurrentHealth, health);
  EXPECT_EQ(Time::time, gameTime) << "the game clock stands while the player is away";
  EXPECT_EQ(tank->GetNode()->Position().x, x);

  SendWindowEvent(window, GetParam().back);
  h.Step();
  EXPECT_FALSE(h.Game().App().Paused());
  EXPECT_FALSE(AudioSystem::Current()->Muted());
  EXPECT_EQ(tank->CurrentHealth, health);
  // The frame that handles the return lifts the pause but does not yet advance the clock; time
  // grows only over the 30 frames that follow.
  EXPECT_EQ(Time::time, gameTime);
  h.Step(30);
  EXPECT_GT(Time::time, gameTime) << "play goes on once the player is back";
  EXPECT_TRUE(TankGame::running);
}

INSTANTIATE_TEST_SUITE_P(AwayFromTheWindow, Desktop,
                         testing::Values(AwayCase{"Minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                                         AwayCase{"FocusLost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Desktop, SigtermDuringAMatchLeavesASaveWithTheMatchsCoins) {
  Random::Seed(4);
  const auto dir = test::AppHarness::NewDataDir();
  // Declared outside the block because both values are still needed once the first harness is
  // gone.
  int coinsAtStop = 0, matchCoins = 0;
  {
    test::AppHarness h(dir);
    ASSERT_TRUE(h.StepUntilPlaying());
    const int coinsBefore = PlayerDataManager::GetCoins();
    int driving = 0;
    bool firing = false;
    // The scripted player's thumbs on the pads until a coin has been picked up.
    const bool gotCoins = h.StepUntil(
        [&] {
          TankGame* g = TankGame::instance;
          if (!g) return false;
          TestLever::FillPlayerHealth(*g);
          // Buttons are touched only when the wanted direction changes, and the old one is
          // released first: going from 1 to -1 releases Right, then presses Left, while a change
          // to 0 only releases.
          if (const int drive = ScriptedPlayer::Drive(*g); drive != driving) {
            if (driving > 0) h.ReleaseButton("Right Button", 4);
            if (driving < 0) h.ReleaseButton("Left Button", 4);
            if (drive > 0) h.PressButton("Right Button", 4);
            if (drive < 0) h.PressButton("Left Button", 4);
            driving = drive;
          }
          if (const bool fire = ScriptedPlayer::WantsToFire(*g); fire != firing) {
            firing = fire;
            if (fire) h.PressButton("Fire Button", 5);
            else h.ReleaseButton("Fire Button", 5);
          }
          return g->State().coinsGotten > 0;
        },
        60 * 120);
    ASSERT_TRUE(gotCoins) << "no coin within two minutes of play";
    matchCoins = TankGame::instance->State().coinsGotten;
    // This has to come before the raise, as the default action of SIGTERM would end the test
    // process.
    Application::QuitOnTerminationSignals();
    std::raise(SIGTERM);
    h.Step();
    EXPECT_TRUE(h.Game().App().QuitRequested());
    coinsAtStop = PlayerDataManager::GetCoins();
    EXPECT_EQ(coinsAtStop, coinsBefore + matchCoins);
    // Signal handlers belong to the whole process, so the defaults are put back for the tests that
    // run after this one.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
  }
  test::AppHarness again(dir);
  // The first harness has been destroyed by now, so the coins must come from the directory; they
  // are read only once the player data has loaded.
  ASSERT_TRUE(again.StepUntil([] { return PlayerDataManager::IsInitialized(); }, 600));
  EXPECT_EQ(PlayerDataManager::GetCoins(), coinsAtStop) << "the save on disk holds the " << matchCoins << " coins of the match";
  test::AppHarness::RemoveDataDir(dir);
}

}  // namespace
}  // namespace vt
