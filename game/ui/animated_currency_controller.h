#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace vt {

class Image;
class RectTransform;
class Sprite;

/// One burst of flying currency: `count` in pictures of `countPerSprite` each, from one
/// viewport point (0…1 from the bottom-left) to another.
struct AnimatedCurrencySettings {
  std::function<void(int)> onLeave;
  std::function<void(int)> onArrive;
  int count = 0;
  int countPerSprite = 1;
  const char* audioName = nullptr;
  Sprite* icon = nullptr;
  Vec3 fromViewportSpace, toViewportSpace;
};

/// Flies coins, gems and stars along curves into their counters and reports each arrival, so a
/// counter ticks up by what has landed. The pictures are a pool made once; a burst larger than
/// the pool shows fewer pictures, the last one carrying the rest, so the arrivals always add up
/// to the whole amount.
class AnimatedCurrencyController : public Component {
 public:
  static inline AnimatedCurrencyController* instance = nullptr;
  static constexpr float kFlightSeconds = 1.25f;

  Sprite* coinSprite = nullptr;
  Sprite* gemSprite = nullptr;
  Sprite* silverStarSprite = nullptr;
  Sprite* goldenStarSprite = nullptr;

  /// Makes the pool of `size` pictures under this node (once).
  void BuildPool(int size);

  static void AnimateCoins(int count, Vec3 fromViewport, Vec3 toViewport, int countPerSprite,
                           std::function<void(int)> onArrive);
  static void AnimateGems(int count, Vec3 fromViewport, Vec3 toViewport, int countPerSprite,
                          std::function<void(int)> onArrive);
  static void AnimateSilverStars(int count, Vec3 fromViewport, Vec3 toViewport, int countPerSprite,
                                 std::function<void(int)> onArrive);
  static void AnimateGoldenStars(int count, Vec3 fromViewport, Vec3 toViewport, int countPerSprite,
                                 std::function<void(int)> onArrive);
  void AnimateCurrencies(const AnimatedCurrencySettings& s);
  /// Every picture in flight goes back to the pool at once; no arrival is reported.
  static void CancelAllAnimations();
  int InFlight() const { return static_cast<int>(inFlight_.size()); }
  int FreeCount() const { return static_cast<int>(free_.size()); }
  /// Advances every flight by `seconds` of real time (the frame does so with its own).
  void Step(float seconds);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Flight {
    std::function<void(int)> onLeave, onArrive;
    Image* image = nullptr;
    RectTransform* rect = nullptr;
    float time = 0;
    Vec2 points[4];
    int value = 0;
    const char* audioName = nullptr;
  };
  static Vec2 PathPoint(const Vec2 (&p)[4], float t);
  static void Play(const char* audioName);

  std::vector<Flight> pool_;
  std::vector<int> free_;
  std::vector<int> inFlight_;  // newest first
};

}  // namespace vt
