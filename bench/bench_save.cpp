// The save store's cost against the disk's: Save() of a 2,000-key store (encode, scramble,
// write through a temporary file, sync, rename, sync the folder) next to the same durable
// sequence done raw with the same number of bytes, and the load of that store. The ratio is
// printed at the end of the run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "engine/platform/paths.h"
#include "game/save/save_codec.h"
#include "game/save/save_settings.h"
#include "game/save/tank_prefs.h"

namespace {
// Set in main before the benchmarks run. The store and the raw write both use this folder, so they
// are compared on the same file system.
std::filesystem::path gDir;

// Writes the same keys and values on each call, so the benchmarks work on equal content in
// whatever order they run.
void FillStore() {
  vt::TankPrefs::Reset();
  vt::TankPrefs::Initialize();
  for (int i = 0; i < 2000; ++i) {
    const std::string key = "tank" + std::to_string(i % 9) + "key" + std::to_string(i);
    // 667 of the 2,000 entries are strings and the other 1,333 are integers; i = 10 stores 370
    // under "tank1key10".
    if (i % 3 == 0)
      vt::TankPrefs::SetString(key, "12/23/2026 10:00:" + std::to_string(i % 60));
    else
      vt::TankPrefs::SetInt(key, i * 37);
  }
}

// Encodes the whole store again to learn its size, so it needs a filled store and is called
// outside the timed loops.
size_t FileBytes() {
  return vt::SaveCodec::EncodeFile(vt::TankPrefs::Data(), vt::SaveSettings::Get().keys).size();
}

void BM_SaveStore2000Keys(benchmark::State& state) {
  FillStore();
  for (auto _ : state) vt::TankPrefs::Save();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes()));
}

void BM_RawDurableWriteSameBytes(benchmark::State& state) {
  FillStore();
  const std::string bytes(FileBytes(), 'x');
  // The temporary file sits beside its target because rename cannot cross file systems.
  const std::string path = (gDir / "raw").string(), temp = path + ".tmp";
  for (auto _ : state) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(temp.c_str(), path.c_str());
    // The data was synced before the rename, so the final name cannot point at unwritten content
    // after a crash. Syncing the folder then makes the rename itself durable.
    int dir = ::open(gDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_EncodeStore2000Keys(benchmark::State& state) {
  FillStore();
  for (auto _ : state) benchmark::DoNotOptimize(vt::SaveCodec::EncodeFile(vt::TankPrefs::Data(), vt::SaveSettings::Get().keys));
}

void BM_LoadStore2000Keys(benchmark::State& state) {
  FillStore();
  // Puts a file on disk for the timed Initialize() calls to read.
  vt::TankPrefs::Save();
  for (auto _ : state) {
    vt::TankPrefs::Reset();
    vt::TankPrefs::Initialize();
  }
  // Without this check a load that found nothing would pass as a very fast one.
  if (vt::TankPrefs::Data().Size() < 2000) state.SkipWithError("the store did not load");
}

/// Keeps each benchmark's time per iteration so the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> perIteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    // The time is in the benchmark's own unit. All four are registered in microseconds, so their
    // ratios need no conversion.
    for (const Run& r : runs) perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};
}  // namespace

BENCHMARK(BM_SaveStore2000Keys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawDurableWriteSameBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeStore2000Keys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadStore2000Keys)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/vt_bench_save_XXXXXX";
  gDir = mkdtemp(tmpl);
  vt::Paths::SetPersistent(gDir);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.perIteration;
  // Gives 0 for a benchmark that did not run, for instance one left out by a filter on the command
  // line.
  auto at = [&](const char* name) {
    auto it = t.find(name);
    return it == t.end() ? 0.0 : it->second;
  };
  const double save = at("BM_SaveStore2000Keys"), raw = at("BM_RawDurableWriteSameBytes");
  const double encode = at("BM_EncodeStore2000Keys"), load = at("BM_LoadStore2000Keys");
  // A save of 300 against a raw write of 200 prints 1.50x. Both must have run, since each is a
  // divisor here.
  if (save > 0 && raw > 0)
    std::printf("Save() / raw write+sync+rename+sync folder of the same %zu bytes: %.2fx (encoding alone: %.2fx of raw); load / save: %.2fx\n",
                FileBytes(), save / raw, encode / raw, load / save);
  // The overload with an error code does not throw if the folder cannot be removed.
  std::error_code ec;
  std::filesystem::remove_all(gDir, ec);
  benchmark::Shutdown();
  return 0;
}
