#include "engine/core/random.h"

namespace vt {
namespace {
// 2^24 steps keep every float draw exact and let both ends be reached.
constexpr uint64_t kSteps = 1u << 24;
}

std::mt19937_64& Random::Engine() {
  static std::mt19937_64 engine{0x5eed};
  return engine;
}

void Random::Seed(uint64_t seed) { Engine().seed(seed); }

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  return static_cast<int>(min + static_cast<int64_t>(Engine()() % span));
}

float Random::Value() {
  return static_cast<float>(Engine()() % (kSteps + 1)) / static_cast<float>(kSteps);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

}  // namespace vt
