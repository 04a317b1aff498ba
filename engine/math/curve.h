#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

namespace vt {

/// A float-to-float curve of keys with tangents, evaluated by cubic Hermite interpolation
/// between neighbouring keys. Outside the keys it holds the end values; an empty curve is 0.
class Curve {
 public:
  struct Key {
    float time = 0;
    float value = 0;
    float inTangent = 0;   ///< slope arriving at the key
    float outTangent = 0;  ///< slope leaving the key
  };

  Curve() = default;
  explicit Curve(std::vector<Key> keys) : keys_(std::move(keys)) { SortKeys(); }

  /// A curve through the points with straight segments between them.
  static Curve Linear(const std::vector<std::pair<float, float>>& points) {
    std::vector<Key> keys;
    keys.reserve(points.size());
    for (auto [t, v] : points) keys.push_back({t, v, 0, 0});
    Curve c(std::move(keys));
    c.MakeLinearTangents();
    return c;
  }
  /// A curve through the points with smooth (averaged-slope) tangents; flat at both ends.
  static Curve Smooth(const std::vector<std::pair<float, float>>& points) {
    Curve c = Linear(points);
    c.MakeSmoothTangents();
    return c;
  }
  static Curve Constant(float value) { return Curve({{0, value, 0, 0}}); }

  float Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // First key after t; keys are few, so a binary search is plenty.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const Key& k) { return x < k.time; });
    const Key& b = *it;
    const Key& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
  }
  float operator()(float t) const { return Evaluate(t); }

  const std::vector<Key>& Keys() const { return keys_; }
  bool Empty() const { return keys_.empty(); }
  float StartTime() const { return keys_.empty() ? 0 : keys_.front().time; }
  float EndTime() const { return keys_.empty() ? 0 : keys_.back().time; }

  /// Tangents that make every segment a straight line.
  void MakeLinearTangents() {
    for (size_t i = 0; i + 1 < keys_.size(); ++i) {
      float dt = keys_[i + 1].time - keys_[i].time;
      float slope = dt > 0 ? (keys_[i + 1].value - keys_[i].value) / dt : 0;
      keys_[i].outTangent = slope;
      keys_[i + 1].inTangent = slope;
    }
  }
  /// Tangents averaged from the neighbouring slopes (flat at the ends).
  void MakeSmoothTangents() {
    for (size_t i = 0; i < keys_.size(); ++i) {
      float slope = 0;
      if (i > 0 && i + 1 < keys_.size()) {
        float dt = keys_[i + 1].time - keys_[i - 1].time;
        slope = dt > 0 ? (keys_[i + 1].value - keys_[i - 1].value) / dt : 0;
      }
      keys_[i].inTangent = keys_[i].outTangent = slope;
    }
  }

 private:
  void SortKeys() {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  }
  std::vector<Key> keys_;
};

}  // namespace vt
