// Start-up and per-frame audio costs. The synthesiser renders every authored clip, so its
// speed is reported as a real-time factor (seconds of sound per second of CPU); the game's
// start to its first frame is timed in a fresh process with the clips synthesised before
// the first frame (the reference), on the worker with no cache, and read back from the
// cache; the per-frame cost of the audio system is reported per playing source.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/application.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/audio/synth_worker.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/platform/paths.h"
#include "game/audio/audio_map.h"
#include "game/shell/game_app.h"

namespace {

// RenderFolder caches by text; the benchmark wants the rendering itself every time.
std::map<std::string, vt::AudioClipPtr> RenderFolderUncached(const std::filesystem::path& dir) {
  std::map<std::string, vt::AudioClipPtr> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    for (auto& [name, clip] : vt::Synth::RenderJsonUncached(ss.str())) out[name] = clip;
  }
  return out;
}

void BM_SynthAuthoredClips(benchmark::State& state) {
  auto dir = std::filesystem::path(VT_SOURCE_DIR) / "assets" / "audio" / "clips";
  double seconds = 0;
  size_t clips = 0;
  for (auto _ : state) {
    auto all = RenderFolderUncached(dir);
    clips = all.size();
    for (auto& [name, clip] : all) seconds += clip->Length();
  }
  state.counters["realtime_factor"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
  state.counters["clips"] = static_cast<double>(clips);
}

void BM_AudioSystemFrame(benchmark::State& state) {
  vt::Application app;
  vt::AudioSystem audio;
  app.AddSystem(&audio);
  auto clip = std::make_shared<vt::AudioClip>("c", 44100, 1, std::vector<float>(44100, 0.f));
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* s = vt::Node::Create("s")->AddComponent<vt::AudioSource>();
    s->clip = clip;
    s->loop = true;
    s->pitch = 0.5f + 0.01f * static_cast<float>(i);
    s->Play();
  }
  for (auto _ : state) audio.Advance(1.f / 60.f);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel("items = playing sources advanced");
}

}  // namespace

void BM_SynthAuthoredClipsCached(benchmark::State& state) {
  auto dir = std::filesystem::path(VT_SOURCE_DIR) / "assets" / "audio" / "clips";
  vt::Synth::RenderFolder(dir);
  for (auto _ : state) benchmark::DoNotOptimize(vt::Synth::RenderFolder(dir));
}

namespace {

enum class Start { SynthesisedFirst, Worker, WorkerFromCache };

// Seconds from a new process's GameApp to the end of its first frame, and the main
// thread's share of it spent waiting for synthesis (the reference start only).
struct FirstFrame {
  double seconds = 0, waitingForSynthesis = 0;
};

FirstFrame MeasureInChild(Start start, const std::filesystem::path& dataDir) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    using Clock = std::chrono::steady_clock;
    FirstFrame f;
    const auto t0 = Clock::now();
    if (start == Start::SynthesisedFirst) {
      // What a start did before the worker: every clip rendered on the main thread first.
      RenderFolderUncached(vt::Paths::Assets() / "audio" / "clips");
      f.waitingForSynthesis = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    {
      vt::GameAppOptions options;
      options.dataDir = dataDir;
      vt::GameApp game(options);
      game.Tick(1.f / 60.f);
      f.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
      // The cache is complete for the next start.
      vt::SynthWorker::Shared().WaitIdle();
    }
    if (write(fds[1], &f, sizeof f) != sizeof f) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  FirstFrame f;
  if (read(fds[0], &f, sizeof f) != sizeof f) f = {};
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return f;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  const auto start = static_cast<Start>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / ("vt_bench_first_frame_" + std::to_string(getpid()));
  double waiting = 0, total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (start == Start::WorkerFromCache) MeasureInChild(Start::Worker, dir);  // the first start fills the cache
    state.ResumeTiming();
    FirstFrame f = MeasureInChild(start, dir);
    state.SetIterationTime(f.seconds);
    total += f.seconds;
    waiting += f.waitingForSynthesis;
  }
  std::filesystem::remove_all(dir);
  state.counters["synthesis_share"] = total > 0 ? waiting / total : 0;
  state.SetLabel(start == Start::SynthesisedFirst ? "clips synthesised before the first frame (reference)"
                 : start == Start::Worker         ? "clips synthesised on the worker, empty cache"
                                                  : "clips read from the cache on the worker");
}

}  // namespace

BENCHMARK(BM_StartToFirstFrame)->DenseRange(0, 2)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SynthAuthoredClips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SynthAuthoredClipsCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioSystemFrame)->Arg(64)->Arg(256);
BENCHMARK_MAIN();
