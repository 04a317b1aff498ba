#include "engine/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace vt {

Limiter::Limiter(int sampleRate, int channels, float ceiling, float lookaheadSeconds, float releaseSeconds)
    : channels_(std::max(1, channels)),
      ceiling_(ceiling),
      lookahead_(std::max(1, static_cast<int>(std::lround(lookaheadSeconds * static_cast<float>(sampleRate))))),
      release_(1.f - std::exp(-1.f / std::max(1.f, releaseSeconds * static_cast<float>(sampleRate)))) {
  const size_t window = static_cast<size_t>(lookahead_) + 1;
  delay_.assign(window * static_cast<size_t>(channels_), 0.f);
  // One more entry than the window: a frame goes in before the oldest leaves.
  minFrame_.assign(window + 1, 0);
  minGain_.assign(window + 1, 1.f);
}

void Limiter::Process(float* samples, size_t frames) {
  const size_t window = static_cast<size_t>(lookahead_) + 1;
  const size_t cap = minGain_.size();
  const size_t ch = static_cast<size_t>(channels_);
  for (size_t f = 0; f < frames; ++f, ++frame_) {
    float* x = samples + f * ch;
    float peak = 0;
    for (size_t c = 0; c < ch; ++c) peak = std::max(peak, std::fabs(x[c]));
    const float need = peak > ceiling_ ? ceiling_ / peak : 1.f;
    // Into the window: entries needing no less than this one can never be its minimum again.
    while (minCount_ > 0 && minGain_[(minHead_ + minCount_ - 1) % cap] >= need) --minCount_;
    minFrame_[(minHead_ + minCount_) % cap] = frame_;
    minGain_[(minHead_ + minCount_) % cap] = need;
    ++minCount_;
    while (minFrame_[minHead_] <= frame_ - static_cast<long long>(window)) {
      minHead_ = (minHead_ + 1) % cap;
      --minCount_;
    }
    const float target = minGain_[minHead_];
    // Down fast enough to reach any gain in the window by the time its frame comes out
    // (a frame is in the window for lookahead_ + 1 steps); back up smoothly.
    if (target < gain_) gain_ = std::max(target, gain_ - (1.f - target) / static_cast<float>(lookahead_));
    else gain_ += (target - gain_) * release_;
    // The ring holds the last lookahead_ + 1 frames: this one goes in, the one that entered
    // the window lookahead_ frames ago comes out.
    const long long ring = static_cast<long long>(window);
    float* in = delay_.data() + static_cast<size_t>(frame_ % ring) * ch;
    const float* late = delay_.data() + static_cast<size_t>((frame_ + 1) % ring) * ch;
    for (size_t c = 0; c < ch; ++c) in[c] = x[c];
    for (size_t c = 0; c < ch; ++c) x[c] = std::clamp(late[c] * gain_, -ceiling_, ceiling_);
  }
}

void Limiter::ApplyTo(std::vector<float>& samples, int sampleRate, int channels, float ceiling) {
  Limiter limiter(sampleRate, channels, ceiling);
  const size_t ch = static_cast<size_t>(std::max(1, channels));
  const size_t latency = static_cast<size_t>(limiter.LatencyFrames());
  const size_t frames = samples.size() / ch;
  std::vector<float> buf(samples);
  buf.resize((frames + latency) * ch, 0.f);
  limiter.Process(buf.data(), frames + latency);
  std::copy(buf.begin() + static_cast<std::ptrdiff_t>(latency * ch), buf.end(), samples.begin());
}

}  // namespace vt
