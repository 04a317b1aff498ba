#pragma once
#include <cstddef>
#include <vector>

namespace vt {

/// A look-ahead peak limiter: no output sample exceeds the ceiling. The gain ramps down over
/// the look-ahead before a peak arrives and recovers over the release time, so a loud moment
/// gets quieter without clipping and without a click. The output is late by the look-ahead.
class Limiter {
 public:
  Limiter(int sampleRate, int channels, float ceiling = 0.9f, float lookaheadSeconds = 0.0015f,
          float releaseSeconds = 0.08f);

  /// Limits `frames` interleaved frames in place (each comes out LatencyFrames() later).
  void Process(float* samples, size_t frames);
  /// A whole clip, offline: limited and returned in place without the delay.
  static void ApplyTo(std::vector<float>& samples, int sampleRate, int channels, float ceiling);

  int LatencyFrames() const { return lookahead_; }
  /// The gain applied to the last frame out (1: not limiting).
  float Gain() const { return gain_; }

 private:
  int channels_;
  float ceiling_;
  int lookahead_;
  float release_;  // per-frame share of the way back to the target gain
  float gain_ = 1;
  long long frame_ = 0;
  std::vector<float> delay_;  // lookahead_ + 1 frames, a ring
  // The smallest gain any frame in the look-ahead window needs: a monotonic queue of
  // (frame, gain) in a ring.
  std::vector<long long> minFrame_;
  std::vector<float> minGain_;
  size_t minHead_ = 0, minCount_ = 0;
};

}  // namespace vt
