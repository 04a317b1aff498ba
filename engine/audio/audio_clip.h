#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vt {

/// Sampled sound in memory: interleaved float PCM (−1…1), mono or stereo, at its own
/// sample rate. Clips are shared, immutable once made.
class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
  /// From 16-bit PCM (interleaved).
  static std::shared_ptr<AudioClip> FromInt16(std::string name, int sampleRate, int channels,
                                              const std::vector<int16_t>& samples);

  const std::string& Name() const { return name_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  /// Samples per channel.
  size_t Frames() const { return channels_ > 0 ? samples_.size() / static_cast<size_t>(channels_) : 0; }
  /// Length in seconds.
  float Length() const { return sampleRate_ > 0 ? static_cast<float>(Frames()) / static_cast<float>(sampleRate_) : 0.f; }
  const std::vector<float>& Samples() const { return samples_; }
  /// The largest absolute sample.
  float Peak() const;
  /// Root mean square over all samples.
  float Rms() const;

 private:
  std::string name_;
  int sampleRate_;
  int channels_;
  std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// Writes a clip as a 16-bit PCM WAV file (for people to listen to). False on failure.
bool WriteWav(const AudioClip& clip, const std::filesystem::path& path);

}  // namespace vt
