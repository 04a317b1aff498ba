/*
 * Holds decoded sound as floats, measures its loudness and writes it out as WAV. A pending clip is
 * handed between threads through ready_: Fill stores the samples and then releases the flag, and
 * readers acquire the flag before touching them. The measurements and WriteWav go through
 * Samples(), so they block until a pending clip is filled.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vt {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels < 1 ? 1 : (channels > 2 ? 2 : channels)),
      samples_(std::move(samples)) {
  // Uses the clamped channel count, and the division drops an incomplete last frame: 5 stereo
  // samples make 2 frames.
  frames_ = samples_.size() / static_cast<size_t>(channels_);
}

std::shared_ptr<AudioClip> AudioClip::Pending(std::string name, int sampleRate, int channels, size_t frames) {
  auto clip = std::make_shared<AudioClip>(std::move(name), sampleRate, channels, std::vector<float>{});
  clip->frames_ = frames;
  // The constructor leaves the clip ready, so the flag is lowered here before the pointer is
  // shared with any other thread.
  clip->ready_.store(false, std::memory_order_release);
  return clip;
}

void AudioClip::WaitReady() const { ready_.wait(false, std::memory_order_acquire); }

const std::vector<float>& AudioClip::Samples() const {
  WaitReady();
  return samples_;
}

bool AudioClip::Fill(std::vector<float> samples) {
  // The check and the store below are separate steps, so a clip must have a single filler.
  if (Ready() || samples.size() != frames_ * static_cast<size_t>(channels_)) return false;
  samples_ = std::move(samples);
  // The release store must follow the move: a reader that sees true then also sees the samples.
  ready_.store(true, std::memory_order_release);
  ready_.notify_all();
  return true;
}

std::shared_ptr<AudioClip> AudioClip::FromInt16(std::string name, int sampleRate, int channels,
                                                const std::vector<int16_t>& samples) {
  std::vector<float> f(samples.size());
  // Dividing by 32768 maps −32768 to exactly −1, while 32767 ends just below 1.
  for (size_t i = 0; i < samples.size(); ++i) f[i] = static_cast<float>(samples[i]) / 32768.f;
  return std::make_shared<AudioClip>(std::move(name), sampleRate, channels, std::move(f));
}

float AudioClip::Peak() const {
  float p = 0;
  for (float s : Samples()) p = std::max(p, std::fabs(s));
  return p;
}

float AudioClip::Rms() const {
  const auto& samples = Samples();
  if (samples.empty()) return 0;
  double sum = 0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

float AudioClip::ActiveRms() const { return ActiveRms(Samples(), sampleRate_, channels_); }

float AudioClip::ActiveRms(const std::vector<float>& samples, int sampleRate, int channels) {
  // 10 ms of interleaved samples: 882 for 44100 Hz stereo. The minimum of 1 keeps the loop below
  // moving when the rate is under 100.
  const size_t block = std::max<size_t>(1, static_cast<size_t>(sampleRate / 100) * static_cast<size_t>(channels));
  std::vector<double> energy;  // mean square per block
  for (size_t at = 0; at < samples.size(); at += block) {
    size_t end = std::min(samples.size(), at + block);
    double sum = 0;
    for (size_t i = at; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    // The last block may be short, so it is averaged over its own length.
    energy.push_back(sum / static_cast<double>(end - at));
  }
  double loudest = 0;
  for (double e : energy) loudest = std::max(loudest, e);
  // Empty or silent input ends here, so at least the loudest block passes the test below and n is
  // not zero.
  if (loudest <= 0) return 0;
  double sum = 0;
  size_t n = 0;
  // Against a loudest block with RMS 1, one at 0.2 (energy 0.04) counts and one at 0.05 (0.0025)
  // does not.
  for (double e : energy)
    if (e >= loudest * 0.01) {  // −20 dB in energy
      sum += e;
      ++n;
    }
  return static_cast<float>(std::sqrt(sum / static_cast<double>(n)));
}

namespace {
// Writes byte by byte, low byte first as WAV requires, whatever the host's byte order.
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
  // The size after this field: 4 bytes for "WAVE", 24 for the format chunk and 8 for the data
  // chunk's header, plus the samples.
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
    // Clamped before scaling, since a louder sample would not fit 16 bits and would wrap.
    float c = v < -1 ? -1 : (v > 1 ? 1 : v);
    Put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.f))));
  }
  bool ok = std::ferror(f) == 0;
  // Closing flushes buffered data and can itself fail; it stands first in the condition so the
  // file is closed even after a write error.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace vt
