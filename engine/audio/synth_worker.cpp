/*
 * Turns the JSON text of a sound into a clip at once and fills in its samples later on a single
 * background thread. Request hashes the record, shares one clip per hash and queues a job; Run
 * takes jobs in order, and Do first tries the cache file, else renders, fills the clip and writes
 * the file. mutex_ guards the queue, the clip map and the counters, while folderMutex_ covers file
 * work. Where both are needed, folderMutex_ is taken first; the reverse order could deadlock.
 */
#include "engine/audio/synth_worker.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace vt {

namespace {

constexpr char kMagic[8] = {'V', 'T', 'C', 'L', 'I', 'P', '1', '\0'};

// Written and read as raw bytes, so its layout is the file format: 8 + 8 + 4 + 4 + 8 = 32 bytes,
// followed by the float samples.
struct CacheHeader {
  char magic[8];
  uint64_t key;
  uint32_t sampleRate;
  uint32_t channels;
  uint64_t frames;
};

// Parsing and dumping drops whitespace and sorts object keys, so {"b":1, "a":2} and {"a":2,"b":1}
// give the same text and share one clip.
std::string CanonicalText(const nlohmann::json& j) { return j.dump(); }

// Passing an earlier result as h continues that hash, which is how the version prefix is joined to
// the record text.
uint64_t Fnv1a64(std::string_view s, uint64_t h = 14695981039346656037ull) {
  for (char c : s) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t KeyOfCanonical(std::string_view canonical) {
  return Fnv1a64(canonical, Fnv1a64("synth v" + std::to_string(SynthWorker::kVersion) + "\n"));
}

// The key is padded to 16 hex digits: 0xab becomes 00000000000000ab.clip.
std::filesystem::path CachePath(const std::filesystem::path& folder, uint64_t key) {
  char name[32];
  std::snprintf(name, sizeof name, "%016" PRIx64 ".clip", key);
  return folder / name;
}

}  // namespace

SynthWorker& SynthWorker::Shared() {
  static SynthWorker worker;
  return worker;
}

// thread_ is the last member declared, so the mutexes and the queue exist before Run first touches
// them.
SynthWorker::SynthWorker() : thread_([this](std::stop_token stop) { Run(stop); }) {}

// A job already being done is finished before the join returns. After that no worker is left to
// share jobs_ with, so the loop needs no lock; prune jobs carry no clip and are passed over, the
// others become silence of their promised length.
SynthWorker::~SynthWorker() {
  thread_.request_stop();
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // Nobody may wait for ever on a clip that will not be rendered now.
  for (auto& job : jobs_)
    if (job.clip) job.clip->Fill(std::vector<float>(job.clip->Frames() * static_cast<size_t>(job.clip->Channels())));
}

void SynthWorker::SetCacheFolder(std::filesystem::path folder) {
  std::lock_guard lock(mutex_);
  cacheFolder_ = std::move(folder);
}

void SynthWorker::ReleaseCacheFolder() {
  std::lock_guard folderLock(folderMutex_);
  std::lock_guard lock(mutex_);
  // A job already taken off the queue has its own copy of the path, which the clearing below
  // cannot reach; the raised generation stops that one.
  ++folderGeneration_;
  cacheFolder_.clear();
  for (auto& job : jobs_) job.cacheFolder.clear();
}

// The answer holds only while the caller keeps folderMutex_, since ReleaseCacheFolder needs it to
// raise the generation. Locks mutex_, so it must not be held on entry.
bool SynthWorker::FolderCurrent(const Job& job) {
  std::lock_guard lock(mutex_);
  return job.folderGeneration == folderGeneration_;
}

uint64_t SynthWorker::Key(std::string_view recordJson) {
  auto j = nlohmann::json::parse(recordJson, nullptr, false);
  return KeyOfCanonical(j.is_discarded() ? std::string(recordJson) : CanonicalText(j));
}

AudioClipPtr SynthWorker::Request(std::string_view recordJson) {
  auto j = nlohmann::json::parse(recordJson, nullptr, false);
  const std::string name = j.is_object() && j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
  if (j.is_discarded()) {
    Log::Error("sound record \"{}\" skipped: not JSON", name);
    return nullptr;
  }
  const std::string canonical = CanonicalText(j);
  const uint64_t key = KeyOfCanonical(canonical);
  std::unique_lock lock(mutex_);
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  // Parsing and counting frames run unlocked, so the worker and other callers are not held up.
  lock.unlock();

  Job job;
  job.key = key;
  std::string why;
  if (j.is_object() && j.contains("tempo")) {
    MusicLoopRecord r;
    if (!Synth::ParseLoop(canonical, r, &why)) {
      Log::Error("sound record \"{}\" skipped: {}", name, why);
      return nullptr;
    }
    // The frame count is fixed here, before rendering, and the samples given to Fill later must
    // match it.
    job.clip = AudioClip::Pending(r.name, r.sampleRate, 1, Synth::FrameCount(r));
    job.record = std::move(r);
  } else {
    SoundRecord r;
    if (!Synth::ParseSound(canonical, r, &why)) {
      Log::Error("sound record \"{}\" skipped: {}", name, why);
      return nullptr;
    }
    job.clip = AudioClip::Pending(r.name, r.sampleRate, 1, Synth::FrameCount(r));
    job.record = std::move(r);
  }
  lock.lock();
  // Two threads may both miss the first lookup; the later one drops its own clip here and takes
  // the registered one.
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;  // asked for meanwhile
  job.cacheFolder = cacheFolder_;
  job.folderGeneration = folderGeneration_;
  clips_[key] = job.clip;
  AudioClipPtr clip = job.clip;
  jobs_.push_back(std::move(job));
  lock.unlock();
  wake_.notify_one();
  return clip;
}

void SynthWorker::PruneCache() {
  std::unique_lock lock(mutex_);
  if (cacheFolder_.empty()) return;
  Job job;
  job.prune = true;
  job.cacheFolder = cacheFolder_;
  job.folderGeneration = folderGeneration_;
  jobs_.push_back(std::move(job));
  lock.unlock();
  wake_.notify_one();
}

void SynthWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough, as the last job leaves it before it is done.
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

SynthWorker::Stats SynthWorker::GetStats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

void SynthWorker::Run(std::stop_token stop) {
#if defined(__linux__)
  // Below the game's own threads: on a busy machine the frame comes first.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (jobs_.empty()) {
      busy_ = false;
      idle_.notify_all();
      wake_.wait(lock, stop, [this] { return !jobs_.empty(); });
      // The wait also ends on a stop request with nothing queued, so both conditions are tested
      // again.
      continue;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set under the same lock as the pop, so WaitIdle cannot see an empty queue and an idle worker
    // in between.
    busy_ = true;
    lock.unlock();
    Do(job);
    lock.lock();
  }
  busy_ = false;
  idle_.notify_all();
}

// The folder lock is dropped while rendering, so ReleaseCacheFolder never waits for synthesis. The
// folder may be released meanwhile, hence the second FolderCurrent before writing.
void SynthWorker::Do(Job& job) {
  if (job.prune) {
    std::lock_guard folderLock(folderMutex_);
    if (FolderCurrent(job)) Prune(job.cacheFolder);
    return;
  }
  bool cached = false;
  {
    std::lock_guard folderLock(folderMutex_);
    cached = FolderCurrent(job) && ReadCached(job);
  }
  if (cached) {
    std::lock_guard lock(mutex_);
    ++stats_.fromCache;
    return;
  }
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<float> samples = std::visit([](const auto& r) { return Synth::RenderSamples(r); }, job.record);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!job.clip->Fill(std::move(samples))) Log::Error("sound \"{}\" rendered to the wrong length", job.clip->Name());
  {
    std::lock_guard lock(mutex_);
    ++stats_.rendered;
    stats_.renderSeconds += seconds;
  }
  std::lock_guard folderLock(folderMutex_);
  if (FolderCurrent(job)) WriteCached(job);
}

bool SynthWorker::ReadCached(const Job& job) {
  if (job.cacheFolder.empty()) return false;
  const auto path = CachePath(job.cacheFolder, job.key);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  CacheHeader h{};
  const AudioClip& clip = *job.clip;
  // Sized from the clip, not the file, so a damaged header cannot cause a huge allocation.
  const size_t count = clip.Frames() * static_cast<size_t>(clip.Channels());
  std::vector<float> samples;
  bool ok = std::fread(&h, sizeof h, 1, f) == 1 && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 &&
            h.key == job.key && h.sampleRate == static_cast<uint32_t>(clip.SampleRate()) &&
            h.channels == static_cast<uint32_t>(clip.Channels()) && h.frames == clip.Frames();
  if (ok) {
    samples.resize(count);
    // Short and overlong files are both refused: a mono clip of 44100 frames needs 176400 bytes
    // after the header and then the end.
    ok = std::fread(samples.data(), sizeof(float), count, f) == count && std::fgetc(f) == EOF;
  }
  std::fclose(f);
  // A damaged or foreign file is rendered again and overwritten.
  return ok && job.clip->Fill(std::move(samples));
}

void SynthWorker::WriteCached(const Job& job) {
  if (job.cacheFolder.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(job.cacheFolder, ec);
  const auto path = CachePath(job.cacheFolder, job.key);
  // Written beside and renamed over, so a reader never sees half a clip.
  auto temp = path;
  temp += ".tmp" + std::to_string(reinterpret_cast<uintptr_t>(&job));
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return;
  const AudioClip& clip = *job.clip;
  CacheHeader h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.key = job.key;
  h.sampleRate = static_cast<uint32_t>(clip.SampleRate());
  h.channels = static_cast<uint32_t>(clip.Channels());
  h.frames = clip.Frames();
  const auto& samples = clip.Samples();
  bool ok = std::fwrite(&h, sizeof h, 1, f) == 1 &&
            std::fwrite(samples.data(), sizeof(float), samples.size(), f) == samples.size();
  // Closing comes first so that it happens even after a failed write; it also flushes, so a full
  // disk may show up only here.
  ok = std::fclose(f) == 0 && ok;
  if (ok) std::filesystem::rename(temp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    Log::Warn("sound cache: cannot write {}", path.string());
  }
}

// Runs with folderMutex_ held by Do. The names to keep are gathered now, so clips requested after
// the prune was queued survive too.
void SynthWorker::Prune(const std::filesystem::path& folder) {
  std::set<std::filesystem::path> keep;
  {
    std::lock_guard lock(mutex_);
    for (auto& [key, clip] : clips_) keep.insert(CachePath(folder, key).filename());
  }
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(folder, ec)) {
    // Temporary files end in .tmp and a number, so they are left alone here.
    if (e.path().extension() != ".clip" || keep.count(e.path().filename())) continue;
    std::filesystem::remove(e.path(), ec);
  }
}

}  // namespace vt
