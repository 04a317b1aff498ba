// Start-up and per-frame audio costs. The synthesiser renders every authored clip at
// start-up, so its speed is reported as a real-time factor (seconds of sound per second of
// CPU); the per-frame cost of the audio system is reported per playing source.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/application.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/core/node.h"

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

BENCHMARK(BM_SynthAuthoredClips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SynthAuthoredClipsCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioSystemFrame)->Arg(64)->Arg(256);
BENCHMARK_MAIN();
