// A match frame with a busy HUD against the same frame with the HUD hidden, in one run on the
// null renderer: a boss fight on a road with enemies, the boss's health bar live, 60 coins always
// in flight into the coin counter (relaunched as they land) and the score changing every frame. Blocks of
// busy and hidden frames alternate so both see the same match.
// Counters: "ratio" (busy frame cost over hidden), "busyFrameMs", "hiddenFrameMs",
// "allocsPerFrame" (operator new calls per busy frame on the game loop's thread, once warm),
// "allocsHidden", "coinsInFlight" (the mean number of coin pictures flying in busy frames).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/core/time.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/online/backend_manager.h"
#include "game/scenario/test_levers.h"
#include "game/shell/game_app.h"
#include "game/ui/animated_currency_controller.h"
#include "game/ui/game_menu.h"
#include "game/ui/menu_controller.h"
#include "game/vehicles/tank_container.h"
#include "tests/support/allocation_counter.h"

namespace {

using namespace vt;

constexpr float kFrame = 1.f / 60.f;
constexpr int kCoinsFlying = 60;

struct Hud {
  GameApp& game;
  GameMenu* menu = nullptr;
  // One burst of at most a dozen at a time: one picture per coin.
  void KeepCoinsFlying() {
    TankGame& match = *TankGame::instance;
    const int flying = AnimatedCurrencyController::instance->InFlight();
    if (flying >= kCoinsFlying) return;
    const int burst = std::min(12, kCoinsFlying - flying);
    match.State().coinsGotten += burst;
    menu->AnimateCoins(burst, match.playerTankContainer->GetNode()->Position());
  }
  bool rollScore = true, flyCoins = true;
  void Frame(bool busy) {
    TankGame& match = *TankGame::instance;
    TestLever::FillPlayerHealth(match);
    if (rollScore) match.State().score += 7;  // the score text changes every frame
    if (busy && flyCoins) KeepCoinsFlying();
    game.Tick(kFrame);
  }
};

struct Block {
  double seconds = 0;
  long allocs = 0;
  long coinFrames = 0;
  int frames = 0;
};

// Hidden: the HUD's counters, bars and boss part are off; the on-screen controls it hosts
// still drive the tank, as they would in any frame of the match.
void ShowHud(Hud& hud, bool shown) {
  hud.menu->otherThanBossContainer->SetActive(shown);
  hud.menu->bossContainer->SetActive(shown);
}

void RunBlock(Hud& hud, bool busy, int frames, Block& into) {
  ShowHud(hud, busy);
  for (int i = 0; i < 30; ++i) hud.Frame(busy);  // the switch itself is not measured
  const long before = test::ThisThreadAllocationCount();
  double spent = 0;
  for (int i = 0; i < frames; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    hud.Frame(busy);
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() - hud.game.LastRenderSeconds();
    into.coinFrames += AnimatedCurrencyController::instance->InFlight();
  }
  into.allocs += test::ThisThreadAllocationCount() - before;
  into.seconds += spent;
  into.frames += frames;
}

void BM_HudFrame(benchmark::State& state) {
  Log::SetMinimumLevel(Log::Level::Error);
  GameAppOptions options;
  options.dataDir = std::filesystem::temp_directory_path() / "vt_bench_hud";
  options.playerData = std::make_shared<SessionPlayerData>(false);
  GameApp game(options);
  for (int i = 0; i < 60 * 20 && !(TankGame::instance && TankGame::instance->PlayBegun()); ++i) game.Tick(kFrame);
  GameMenu* menu = MenuController::GetMenu<GameMenu>();
  if (!TankGame::instance || !menu || !menu->GetNode()->ActiveSelf() || !AnimatedCurrencyController::instance) {
    state.SkipWithError("no match with its HUD");
    return;
  }
  TankGame& match = *TankGame::instance;
  if (BackendManager::Instance()) BackendManager::Instance()->StopPing();  // no network work in the frames
  Hud hud{game, menu};
  // A road with enemies on it first, as a boss finds it in play.
  Input::InjectKey(Key::Right, true);
  for (int i = 0; i < 60 * 60 && match.State().enemies.size() < 3; ++i) hud.Frame(false);
  Input::InjectKey(Key::Right, false);
  // The boss comes, and its intro plays out, so its bar is live.
  TestLever::BringBoss(match);
  for (int i = 0; i < 60 * 30 && !(match.BossOnField() && !menu->PauseBlocked() && Time::timeScale == 1); ++i) hud.Frame(false);
  for (int i = 0; i < 60 * 8 && menu->PauseBlocked(); ++i) hud.Frame(false);
  if (!match.BossOnField() || menu->PauseBlocked()) {
    state.SkipWithError("the boss fight did not begin");
    return;
  }
  // Warm: pools, scratch lists and text caches reach their peak in both states.
  Block warm;
  RunBlock(hud, true, 300, warm);
  RunBlock(hud, false, 300, warm);
  Block busy, hidden, still, coinsOnly, scoreOnly;
  const double gameTimeBefore = Time::time, physicsBefore = game.PhysicsSeconds();
  for (auto _ : state) {
    for (int round = 0; round < 6; ++round) {
      RunBlock(hud, true, 200, busy);
      RunBlock(hud, false, 200, hidden);
      // The parts apart: the HUD shown with nothing moving, only the coins, only the score.
      hud.rollScore = hud.flyCoins = false;
      RunBlock(hud, true, 200, still);
      hud.flyCoins = true;
      RunBlock(hud, true, 200, coinsOnly);
      hud.flyCoins = false;
      hud.rollScore = true;
      RunBlock(hud, true, 200, scoreOnly);
      hud.flyCoins = true;
    }
  }
  ShowHud(hud, true);
  state.counters["gameSeconds"] = Time::time - gameTimeBefore;
  state.counters["physicsMs"] = (game.PhysicsSeconds() - physicsBefore) * 1e3 / (busy.frames + hidden.frames);
  state.counters["timeScale"] = Time::timeScale;
  const double busyFrame = busy.seconds / busy.frames, hiddenFrame = hidden.seconds / hidden.frames;
  state.counters["ratio"] = hiddenFrame > 0 ? busyFrame / hiddenFrame : 0;
  state.counters["busyFrameMs"] = busyFrame * 1e3;
  state.counters["hiddenFrameMs"] = hiddenFrame * 1e3;
  state.counters["allocsPerFrame"] = static_cast<double>(busy.allocs) / busy.frames;
  state.counters["allocsHidden"] = static_cast<double>(hidden.allocs) / hidden.frames;
  state.counters["stillOverHidden"] = still.seconds / still.frames / hiddenFrame;
  state.counters["coinsOverHidden"] = coinsOnly.seconds / coinsOnly.frames / hiddenFrame;
  state.counters["scoreOverHidden"] = scoreOnly.seconds / scoreOnly.frames / hiddenFrame;
  state.counters["enemies"] = static_cast<double>(match.State().enemies.size());
  state.counters["coinsInFlight"] = static_cast<double>(busy.coinFrames) / busy.frames;
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
