#pragma once
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace vt::Extensions {

/// The element at a uniformly drawn index. The container must not be empty.
template <class C>
const auto& Random(const C& items) {
  return *std::next(std::begin(items), vt::Random::Range(0, static_cast<int>(std::size(items))));
}

/// Removes and returns the element at a uniformly drawn position of the set's order.
/// The set must not be empty.
template <class Set>
typename Set::value_type RemoveRandom(Set& set) {
  auto it = std::next(set.begin(), vt::Random::Range(0, static_cast<int>(set.size())));
  typename Set::value_type value = *it;
  set.erase(it);
  return value;
}

/// In-place shuffle that never moves anything in a list of fewer than three: for i from
/// count − 1 down to 2, element i swaps with one drawn from 0 … i. Chest draws rely on it.
template <class T>
void Shuffle(std::vector<T>& items) {
  for (int i = static_cast<int>(items.size()) - 1; i >= 2; --i) {
    int j = vt::Random::Range(0, i + 1);
    std::swap(items[i], items[j]);
  }
}

/// A new array whose element k is element k + offset of the input, the tail left
/// default-constructed. Shifting the other way is not supported: an empty array back.
template <class T>
std::vector<T> Shift(const std::vector<T>& items, int offset) {
  if (offset <= 0) {
    Log::Error("Implement Array.UnShift() and use that instead.");
    return {};
  }
  std::vector<T> out(items.size());
  for (size_t k = 0; k + offset < items.size(); ++k) out[k] = items[k + offset];
  return out;
}

template <class T>
std::vector<T> ToList(const std::vector<T>& items) { return items; }

template <class C, class V>
bool Contains(const C& items, const V& value) {
  return std::find(std::begin(items), std::end(items), value) != std::end(items);
}

/// Standard Base64 of the text's bytes (UTF-8 in, ASCII out).
std::string ToBase64(std::string_view text);
/// The decoded bytes of a Base64 text; none when it is not valid Base64.
std::optional<std::string> FromBase64(std::string_view base64);

/// The vector turned counter-clockwise by degrees.
inline Vec2 Rotate(Vec2 v, float degrees) {
  float r = degrees * 0.017453292519943295f;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

inline Vec2 Replace(Vec2 v, std::optional<float> x, std::optional<float> y = std::nullopt) {
  return {x.value_or(v.x), y.value_or(v.y)};
}
inline Vec3 Replace(Vec3 v, std::optional<float> x, std::optional<float> y = std::nullopt,
                    std::optional<float> z = std::nullopt) {
  return {x.value_or(v.x), y.value_or(v.y), z.value_or(v.z)};
}

/// Clamps the components whose flag is set to [min, max] of that component.
inline Vec2 Clamp(Vec2 v, bool clampX, bool clampY, Vec2 min, Vec2 max) {
  if (clampX) v.x = std::clamp(v.x, min.x, max.x);
  if (clampY) v.y = std::clamp(v.y, min.y, max.y);
  return v;
}

inline Vec2 ToVector2(Vec3 v) { return {v.x, v.y}; }
inline std::vector<Vec2> ToVector2List(const std::vector<Vec3>& points) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (const Vec3& p : points) out.push_back(ToVector2(p));
  return out;
}

inline bool IsPositiveInfinity(Vec2 v) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  return v.x == inf || v.y == inf;
}
inline bool IsNegativeInfinity(Vec2 v) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  return v.x == -inf || v.y == -inf;
}

/// Walks up at most `depth` parents, passing only through parents whose layer is in the
/// mask, and returns the first component of type T found on the way (the node included).
template <class T>
T* GetComponentInParents(const Node* node, int depth, int layerMask) {
  for (int step = 0; node && step <= depth; ++step) {
    if (auto* t = node->GetComponent<T>()) return t;
    node = node->Parent();
    if (node && !(layerMask & (1 << node->Layer()))) return nullptr;
  }
  return nullptr;
}

}  // namespace vt::Extensions

namespace vt::Utilities {

/// A fair coin: a draw in 0…1 below 0.5.
inline bool GetRandomBool() { return vt::Random::Value() < 0.5f; }

/// numerator / denominator × 100, rounded to `decimals` places (halves to even, as decimal
/// arithmetic does); 0 for a zero denominator.
double GetPercentage(double numerator, double denominator, int decimals);

/// The point with the smallest squared distance to `point` (the first on a tie); positive
/// infinity for an empty list.
inline Vec2 GetClosestToVectorFromList(const std::vector<Vec2>& points, Vec2 point) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  Vec2 best{inf, inf};
  float bestDistance = inf;
  for (const Vec2& p : points) {
    float d = (p - point).SqrMagnitude();
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  return best;
}

/// Unicode general categories that SanitizeInput can keep.
enum CharCategory : unsigned {
  UppercaseLetter = 1u << 0,
  LowercaseLetter = 1u << 1,
  TitlecaseLetter = 1u << 2,
  OtherLetter = 1u << 3,
  DecimalDigitNumber = 1u << 4,
  SpaceSeparator = 1u << 5,
};
inline constexpr unsigned kDefaultSanitizeCategories =
    UppercaseLetter | LowercaseLetter | TitlecaseLetter | OtherLetter | DecimalDigitNumber;

/// Keeps only the characters (code points of the UTF-8 text) that are in `allowed` or whose
/// category is in `categories`; invalid UTF-8 bytes are dropped.
std::string SanitizeInput(std::string_view text, std::string_view allowed = "._-",
                          unsigned categories = kDefaultSanitizeCategories);

}  // namespace vt::Utilities
