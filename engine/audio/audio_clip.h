#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vt {

/// Sampled sound in memory: interleaved float PCM (−1…1), mono or stereo, at its own
/// sample rate. Clips are shared, immutable once made. A clip may be made before its sound
/// (a synthesised clip rendered on a worker thread): its name and length are known at once,
/// its samples once Ready().
class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
  /// A clip of `frames` frames whose samples arrive later through Fill.
  static std::shared_ptr<AudioClip> Pending(std::string name, int sampleRate, int channels, size_t frames);
  /// From 16-bit PCM (interleaved).
  static std::shared_ptr<AudioClip> FromInt16(std::string name, int sampleRate, int channels,
                                              const std::vector<int16_t>& samples);

  const std::string& Name() const { return name_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  /// Samples per channel.
  size_t Frames() const { return frames_; }
  /// Length in seconds.
  float Length() const { return sampleRate_ > 0 ? static_cast<float>(Frames()) / static_cast<float>(sampleRate_) : 0.f; }
  /// The samples are there (never blocks; safe from any thread).
  bool Ready() const { return ready_.load(std::memory_order_acquire); }
  /// Blocks until Ready().
  void WaitReady() const;
  /// The samples; waits for them if the clip is still pending. Real-time code checks Ready()
  /// first.
  const std::vector<float>& Samples() const;
  /// Gives a pending clip its samples (once, from any thread); false if the count is not
  /// frames × channels or the clip already has them.
  bool Fill(std::vector<float> samples);
  /// The largest absolute sample.
  float Peak() const;
  /// Root mean square over all samples.
  float Rms() const;
  /// Loudness as heard: the RMS over the clip's active part — the 10 ms blocks no more than
  /// 20 dB below its loudest block — so a long quiet tail does not make a hit seem quiet.
  float ActiveRms() const;
  static float ActiveRms(const std::vector<float>& samples, int sampleRate, int channels);

 private:
  std::string name_;
  int sampleRate_;
  int channels_;
  size_t frames_;
  std::vector<float> samples_;
  std::atomic<bool> ready_{true};
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// Writes a clip as a 16-bit PCM WAV file (for people to listen to). False on failure.
bool WriteWav(const AudioClip& clip, const std::filesystem::path& path);

}  // namespace vt
