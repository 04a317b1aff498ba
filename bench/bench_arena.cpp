// An arena frame with four AI tanks (a 2v2 match, the player's tank driven by the AI too)
// against the same match's frame with the AI not thinking, measured in one run: the AI's
// frames and its idle frames alternate, so both see the same fight and the same physics.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/log.h"
#include "game/match/arena_match.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/shell/game_app.h"
#include "game/shell/loading_screen.h"

namespace {

void BM_ArenaFrameWithFourAiTanks(benchmark::State& state) {
  vt::Log::SetMinimumLevel(vt::Log::Level::Error);
  auto data = std::make_shared<vt::SessionPlayerData>(true);
  vt::GameAppOptions options;
  options.dataDir = std::filesystem::temp_directory_path() / "vt_bench_arena";
  options.playerData = data;
  vt::GameApp game(options);
  constexpr float kFrame = 1.f / 60.f;
  for (int i = 0; i < 60 * 20 && (vt::LoadingScreen::IsLoading() || vt::LoadingScreen::PassCount() == 0); ++i) game.Tick(kFrame);
  vt::ArenaMatch::aiDrivesPlayer = true;
  data->SetSelectedGameMode(vt::GameMode::Arena2v2);
  vt::TankGame::running = true;
  vt::LoadingScreen::ReloadGame([] { vt::TankGame::running = true; });
  auto arena = [] { return vt::TankGame::instance ? vt::TankGame::instance->Arena() : nullptr; };
  for (int i = 0; i < 60 * 60 && !(arena() && vt::TankGame::instance->State().arenaIntroDone); ++i) game.Tick(kFrame);
  if (!arena() || !vt::TankGame::instance->State().arenaIntroDone) {
    state.SkipWithError("the arena match did not begin");
    vt::ArenaMatch::aiDrivesPlayer = false;
    return;
  }
  double withAi = 0, withoutAi = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    vt::ArenaMatch* a = arena();
    if (!a || vt::TankGame::instance->State().arenaOutcome >= 0) {
      state.SkipWithError("the match ended before the measurement did");
      break;
    }
    for (bool on : {true, false}) {
      a->aiRuns = on;
      const auto t0 = std::chrono::steady_clock::now();
      game.Tick(kFrame);
      (on ? withAi : withoutAi) += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() - game.LastRenderSeconds();
    }
    ++frames;
  }
  if (vt::ArenaMatch* a = arena()) a->aiRuns = true;
  vt::ArenaMatch::aiDrivesPlayer = false;
  state.counters["frame_ai_ms"] = frames ? withAi / static_cast<double>(frames) * 1e3 : 0;
  state.counters["frame_no_ai_ms"] = frames ? withoutAi / static_cast<double>(frames) * 1e3 : 0;
  state.counters["ai_over_no_ai"] = withoutAi > 0 ? withAi / withoutAi : 0;
}
BENCHMARK(BM_ArenaFrameWithFourAiTanks)->Iterations(240)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
