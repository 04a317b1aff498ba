#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"

namespace vt {

/// Renders sound records off the main thread. Request answers at once with a clip that is
/// pending until the worker has rendered it, or read it back from the cache folder: every
/// rendered clip is kept there under a key of its record and the synthesiser's version, so
/// a returning player's start reads files instead of synthesising.
class SynthWorker {
 public:
  /// Bump whenever rendering changes what a record sounds like: cached clips of another
  /// version are never read.
  static constexpr uint32_t kVersion = 6;

  /// The worker the game uses (one per process).
  static SynthWorker& Shared();

  SynthWorker();
  ~SynthWorker();
  SynthWorker(const SynthWorker&) = delete;
  SynthWorker& operator=(const SynthWorker&) = delete;

  /// Where rendered clips are kept; empty: nowhere (every start renders).
  void SetCacheFolder(std::filesystem::path folder);
  /// Stops using the cache folder: queued clips are no longer written there and a write under
  /// way finishes before this returns, so the folder's owner may remove it afterwards.
  void ReleaseCacheFolder();
  /// A clip for one record (the JSON text of a sound or music-loop record, as the
  /// synthesiser reads them), pending until rendered; null for a malformed record (logged).
  /// The same record asked for again gets the same clip.
  AudioClipPtr Request(std::string_view recordJson);
  /// Deletes the cache folder's clips that no request of this process asked for (clips of
  /// old versions or edited records); queued behind the requests made so far.
  void PruneCache();
  /// Blocks until every clip requested so far is ready.
  void WaitIdle();

  struct Stats {
    int rendered = 0;   // synthesised
    int fromCache = 0;  // read back from the cache folder
    double renderSeconds = 0;  // worker time spent synthesising
  };
  Stats GetStats() const;

  /// The cache key of a record text: its canonical form and kVersion hashed.
  static uint64_t Key(std::string_view recordJson);

 private:
  struct Job {
    std::shared_ptr<AudioClip> clip;
    std::variant<SoundRecord, MusicLoopRecord> record;
    uint64_t key = 0;
    std::filesystem::path cacheFolder;
    bool prune = false;
    uint64_t folderGeneration = 0;  // the cache folder's generation when queued
  };
  void Run(std::stop_token stop);
  void Do(Job& job);
  bool ReadCached(const Job& job);
  void WriteCached(const Job& job);
  void Prune(const std::filesystem::path& folder);
  bool FolderCurrent(const Job& job);

  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  std::condition_variable_any idle_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  std::map<uint64_t, std::shared_ptr<AudioClip>> clips_;  // every clip requested, by key
  std::filesystem::path cacheFolder_;
  Stats stats_;
  // Held around every read or write in the cache folder; a job queued before the folder was
  // released (its generation is older) leaves the folder alone.
  std::mutex folderMutex_;
  uint64_t folderGeneration_ = 0;
  std::jthread thread_;
};

}  // namespace vt
