// 1,000 headless frames of an Adventure match on level 1 with the right button held: the
// mean frame cost split into the physics step, terrain work (parallax and ground mesh
// rebuilds) and the rest of the game logic, and the frame's cost over the physics alone and
// over Box2D's own step alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/shell/game_app.h"

namespace {

void BM_DrivingMatchFrame(benchmark::State& state) {
  vt::Log::SetMinimumLevel(vt::Log::Level::Error);
  auto data = std::make_shared<vt::SessionPlayerData>(false);
  data->SetSelectedLevel(static_cast<int>(state.range(0)) - 1);
  vt::GameAppOptions options;
  options.dataDir = std::filesystem::temp_directory_path() / "vt_bench_match";
  options.playerData = data;
  vt::GameApp game(options);
  constexpr float kFrame = 1.f / 60.f;
  for (int i = 0; i < 60 * 20 && !(vt::TankGame::instance && vt::TankGame::instance->PlayBegun()); ++i) game.Tick(kFrame);
  if (!vt::TankGame::instance) {
    state.SkipWithError("the match did not start");
    return;
  }
  vt::Input::InjectKey(vt::Key::Right, true);
  game.Tick(kFrame);
  double frame = 0, terrain = 0;
  const double physicsBefore = game.PhysicsSeconds();
  const double stepBefore = game.WorldStepSeconds();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    game.Tick(kFrame);
    frame += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() - game.LastRenderSeconds();
    terrain += vt::TankGame::instance->TerrainSecondsThisFrame();
  }
  const double n = static_cast<double>(state.iterations());
  const double physics = game.PhysicsSeconds() - physicsBefore;
  const double step = game.WorldStepSeconds() - stepBefore;
  state.counters["frame_ms"] = frame / n * 1e3;
  state.counters["physics_ms"] = physics / n * 1e3;
  state.counters["terrain_ms"] = terrain / n * 1e3;
  state.counters["logic_ms"] = (frame - physics - terrain) / n * 1e3;
  state.counters["frame_over_physics"] = physics > 0 ? frame / physics : 0;
  state.counters["frame_over_world_step"] = step > 0 ? frame / step : 0;
  vt::Input::InjectKey(vt::Key::Right, false);
}
BENCHMARK(BM_DrivingMatchFrame)->Arg(1)->Arg(4)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
