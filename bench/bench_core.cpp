// One frame of the core runtime: 10,000 nodes with an updating component and 10,000 live
// routines waiting a frame. Reported per component update and per routine resume.
#include <benchmark/benchmark.h>

#include "engine/app/application.h"
#include "engine/core/node.h"

namespace {

// The update is a single addition, so the time measured is almost wholly the cost of reaching each
// component.
struct Spinner : vt::Component {
  float angle = 0;
  void Update() override { angle += 1.f; }
};

// Has no behaviour; it only gives the routines a component to run on.
struct Host : vt::Component {};

// Never finishes, so the number of live routines stays constant. The counter must outlive every
// resume.
vt::Routine EveryFrame(int* counter) {
  while (true) {
    ++*counter;
    co_await vt::Wait::NextFrame();
  }
}

void BM_FrameComponents(benchmark::State& state) {
  vt::Application app;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) vt::Node::Create("n")->AddComponent<Spinner>();
  // An untimed first tick keeps one-off start work out of the measurement.
  app.Tick(1.f / 60.f);
  for (auto _ : state) app.Tick(1.f / 60.f);
  // With 10,000 nodes, 100 iterations count as 1,000,000 items.
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel("items = component updates");
}

void BM_FrameRoutines(benchmark::State& state) {
  vt::Application app;
  const int n = static_cast<int>(state.range(0));
  auto* host = vt::Node::Create("host")->AddComponent<Host>();
  int counter = 0;
  for (int i = 0; i < n; ++i) host->StartRoutine(EveryFrame(&counter));
  app.Tick(1.f / 60.f);
  for (auto _ : state) app.Tick(1.f / 60.f);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel("items = routine resumes");
}

// The fixed cost of a tick, to set against the two loaded frames.
void BM_EmptyFrame(benchmark::State& state) {
  vt::Application app;
  for (auto _ : state) app.Tick(1.f / 60.f);
}

}  // namespace

BENCHMARK(BM_EmptyFrame);
BENCHMARK(BM_FrameComponents)->Arg(10000);
BENCHMARK(BM_FrameRoutines)->Arg(10000);
BENCHMARK_MAIN();
