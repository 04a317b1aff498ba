/*
 * Feeds interleaved stereo to the limiter and checks both ends of its work: a signal under the
 * ceiling comes out delayed but otherwise equal, and an overloaded sum is held under it by a gain
 * that moves smoothly and then recovers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/limiter.h"

namespace vt {
namespace {

constexpr int kRate = 44100;

std::vector<float> Tone(size_t frames, float amplitude) {
  std::vector<float> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) s[i * 2] = s[i * 2 + 1] = amplitude * std::sin(static_cast<float>(i) * 0.05f);
  return s;
}

TEST(Limiter, AQuietSignalPassesUnchangedOnlyLate) {
  Limiter limiter(kRate, 2, 0.9f);
  std::vector<float> in = Tone(4000, 0.5f), out = in;
  limiter.Process(out.data(), 4000);
  const size_t late = static_cast<size_t>(limiter.LatencyFrames());
  // Output frame i is input frame i - late, so the comparison starts once the delay has passed.
  for (size_t i = late; i < 4000; ++i) ASSERT_FLOAT_EQ(out[i * 2], in[(i - late) * 2]) << i;
  EXPECT_EQ(limiter.Gain(), 1.f);
}

TEST(Limiter, SixExplosionsAtOnceStayUnderTheCeilingWithoutAJumpAndRecover) {
  // Six full-scale bursts 30 ms apart summed into one bus, as a heavy fight can.
  const size_t frames = kRate;
  std::vector<float> bus(frames * 2, 0.f);
  uint32_t noise = 7;
  for (int k = 0; k < 6; ++k)
    for (size_t i = 0; i < static_cast<size_t>(kRate / 3); ++i) {
      // Unsigned overflow wraps, and the seed is fixed, so every run gets the same noise.
      noise = noise * 1664525u + 1013904223u;
      // The shift leaves 24 bits; dividing by 2^23 gives 0 up to just under 2, and taking off 1
      // centres it on zero.
      const float n = static_cast<float>(noise >> 8) / 8388608.f - 1.f;
      const float env = std::exp(-static_cast<float>(i) / (0.08f * kRate));
      // Burst k starts at frame k * 44100 / 33, so the last starts at 6681 and ends by 21381, well
      // inside the one-second bus.
      const size_t at = (static_cast<size_t>(k) * kRate / 33 + i) * 2;
      bus[at] += 0.9f * n * env;
      bus[at + 1] += 0.9f * std::sin(static_cast<float>(i) * 0.01f) * env;
    }
  float inPeak = 0;
  for (float s : bus) inPeak = std::max(inPeak, std::fabs(s));
  ASSERT_GT(inPeak, 1.5f) << "the fixture must clip unlimited";
  Limiter limiter(kRate, 2, 0.9f);
  std::vector<float> tail = Tone(kRate / 2, 0.3f);
  bus.insert(bus.end(), tail.begin(), tail.end());
  float peak = 0, gainStep = 0, lowest = 1, gain = 1;
  for (size_t f = 0; f < bus.size() / 2; ++f) {
    // One frame per call lets the gain be read after every frame; a larger block would hide the
    // steps inside it.
    limiter.Process(&bus[f * 2], 1);
    peak = std::max({peak, std::fabs(bus[f * 2]), std::fabs(bus[f * 2 + 1])});
    gainStep = std::max(gainStep, std::fabs(limiter.Gain() - gain));
    gain = limiter.Gain();
    lowest = std::min(lowest, gain);
  }
  EXPECT_LE(peak, 0.9f);
  EXPECT_GT(peak, 0.8f) << "limited, not just turned down";
  EXPECT_LT(lowest, 0.6f);
  EXPECT_LT(gainStep, 0.02f) << "the gain ramps over the look-ahead; it does not chop";
  EXPECT_GT(limiter.Gain(), 0.98f) << "back to full level half a second after the bursts";
}

}  // namespace
}  // namespace vt
