#include "engine/audio/audio_clip.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace vt {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels < 1 ? 1 : (channels > 2 ? 2 : channels)),
      samples_(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::FromInt16(std::string name, int sampleRate, int channels,
                                                const std::vector<int16_t>& samples) {
  std::vector<float> f(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) f[i] = static_cast<float>(samples[i]) / 32768.f;
  return std::make_shared<AudioClip>(std::move(name), sampleRate, channels, std::move(f));
}

float AudioClip::Peak() const {
  float p = 0;
  for (float s : samples_) p = std::max(p, std::fabs(s));
  return p;
}

float AudioClip::Rms() const {
  if (samples_.empty()) return 0;
  double sum = 0;
  for (float s : samples_) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples_.size())));
}

namespace {
void Put16(std::FILE* f, uint16_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
}  // namespace

bool WriteWav(const AudioClip& clip, const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const auto& s = clip.Samples();
  uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
  uint16_t channels = static_cast<uint16_t>(clip.Channels());
  uint32_t rate = static_cast<uint32_t>(clip.SampleRate());
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, 36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * channels * 2);
  Put16(f, static_cast<uint16_t>(channels * 2));
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, dataBytes);
  for (float v : s) {
    float c = v < -1 ? -1 : (v > 1 ? 1 : v);
    Put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.f))));
  }
  bool ok = std::ferror(f) == 0;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace vt
