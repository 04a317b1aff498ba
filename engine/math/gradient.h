#pragma once
#include <algorithm>
#include <vector>

#include "engine/math/color.h"

namespace vt {

/// A colour over 0…1 from colour keys, blended linearly (or held, in Fixed mode). Outside
/// the keys it holds the end colours; an empty gradient is white.
class Gradient {
 public:
  enum class Mode { Blend, Fixed };
  struct Key {
    float time = 0;
    Color color;
  };

  Gradient() = default;
  explicit Gradient(std::vector<Key> keys, Mode mode = Mode::Blend) : keys_(std::move(keys)), mode_(mode) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  }
  static Gradient TwoColors(Color from, Color to) { return Gradient({{0, from}, {1, to}}); }

  Color Evaluate(float t) const {
    if (keys_.empty()) return Color::White();
    if (t <= keys_.front().time) return keys_.front().color;
    if (t >= keys_.back().time) return keys_.back().color;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const Key& k) { return x < k.time; });
    const Key& b = *it;
    const Key& a = *(it - 1);
    if (mode_ == Mode::Fixed) return b.color;
    float dt = b.time - a.time;
    return dt > 0 ? Color::Lerp(a.color, b.color, (t - a.time) / dt) : b.color;
  }

  const std::vector<Key>& Keys() const { return keys_; }
  Mode GetMode() const { return mode_; }

 private:
  std::vector<Key> keys_;
  Mode mode_ = Mode::Blend;
};

}  // namespace vt
