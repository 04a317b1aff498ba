#pragma once
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace vt {

/// The one seeded random generator of the game. Integer ranges exclude their maximum;
/// float ranges and Value() include both ends.
class Random {
 public:
  static void Seed(uint64_t seed);
  /// A draw in [min, max); returns min when max <= min.
  static int Range(int min, int maxExclusive);
  /// A draw in [min, max], both ends included.
  static float Range(float min, float max);
  /// A draw in [0, 1], both ends included.
  static float Value();
  static std::mt19937_64& Engine();

  /// Fisher–Yates shuffle in place with the game's generator.
  template <class T>
  static void Shuffle(std::vector<T>& items) {
    for (int i = static_cast<int>(items.size()) - 1; i > 0; --i) {
      int j = Range(0, i + 1);
      std::swap(items[i], items[j]);
    }
  }
};

}  // namespace vt
