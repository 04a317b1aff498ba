/*
 * Launches pictures from a fixed pool and moves them along curves to a target, handing each one's
 * share of the amount to a callback on landing. The static Animate calls go through the current
 * instance and do nothing without one. Pool indices move between free_ and inFlight_:
 * AnimateCurrencies takes them from the first, Step returns them when a flight ends. BuildPool has
 * to run before the first burst, as an empty free list launches nothing.
 */
#include "game/ui/animated_currency_controller.h"

#include <algorithm>
#include <random>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/audio/audio_map.h"

namespace vt {

namespace {
// How far the pictures burst out around their start, in canvas units.
constexpr float kBurst = 150;

// The pictures' scatter has a generator of its own: drawing from the game's would change a
// seeded match whenever coins fly.
float Scatter() {
  // The fixed seed makes the scatter repeat the same sequence in each run.
  static std::minstd_rand generator(12345);
  return std::uniform_real_distribution<float>(-1.f, 1.f)(generator);
}

// Draws points in the square and rejects those outside the circle, which spreads them evenly over
// the disc. For example (0.9, 0.9) gives 1.62 and is drawn again.
Vec2 InUnitDisc() {
  while (true) {
    const Vec2 p{Scatter(), Scatter()};
    if (p.x * p.x + p.y * p.y <= 1) return p;
  }
}
}  // namespace

void AnimatedCurrencyController::Awake() { instance = this; }

void AnimatedCurrencyController::OnDestroy() {
  // Another controller may have taken over as the instance; only the current one may clear it.
  if (instance == this) instance = nullptr;
}

void AnimatedCurrencyController::BuildPool(int size) {
  if (!pool_.empty()) return;
  pool_.resize(static_cast<size_t>(size));
  // Neither list can hold more indices than the pool has pictures, so reserving that much avoids
  // later reallocation.
  free_.reserve(pool_.size());
  inFlight_.reserve(pool_.size());
  for (int i = 0; i < size; ++i) {
    Node* n = Node::Create("Flying", GetNode());
    auto* rt = n->AddComponent<RectTransform>();
    // Anchoring to the bottom-left corner makes anchored positions match the viewport coordinates
    // scaled by the canvas size.
    rt->anchorMin = rt->anchorMax = {0, 0};
    auto* img = n->AddComponent<Image>();
    // Flying pictures must not catch touches meant for the buttons beneath them.
    img->raycastTarget = false;
    n->SetActive(false);
    pool_[static_cast<size_t>(i)].image = img;
    pool_[static_cast<size_t>(i)].rect = rt;
    free_.push_back(i);
  }
}

void AnimatedCurrencyController::AnimateCoins(int count, Vec3 from, Vec3 to, int perSprite, std::function<void(int)> onArrive) {
  if (!instance) return;
  instance->AnimateCurrencies({nullptr, std::move(onArrive), count, perSprite, "coinroll", instance->coinSprite, from, to});
}
void AnimatedCurrencyController::AnimateGems(int count, Vec3 from, Vec3 to, int perSprite, std::function<void(int)> onArrive) {
  if (!instance) return;
  Play("gemCollect");
  instance->AnimateCurrencies({nullptr, std::move(onArrive), count, perSprite, "gemroll", instance->gemSprite, from, to});
}
void AnimatedCurrencyController::AnimateSilverStars(int count, Vec3 from, Vec3 to, int perSprite,
                                                    std::function<void(int)> onArrive) {
  if (!instance) return;
  Play("starCollect");
  instance->AnimateCurrencies({nullptr, std::move(onArrive), count, perSprite, "starCollected", instance->silverStarSprite, from, to});
}
void AnimatedCurrencyController::AnimateGoldenStars(int count, Vec3 from, Vec3 to, int perSprite,
                                                    std::function<void(int)> onArrive) {
  if (!instance) return;
  Play("starCollect");
  instance->AnimateCurrencies({nullptr, std::move(onArrive), count, perSprite, "starCollected", instance->goldenStarSprite, from, to});
}

void AnimatedCurrencyController::AnimateCurrencies(const AnimatedCurrencySettings& s) {
  if (free_.empty() || s.count <= 0) return;
  auto* canvas = GetNode()->GetComponentInParent<Canvas>();
  const Vec2 size = canvas ? canvas->Size() : Vec2{1280, 720};
  // Viewport fractions become canvas units: (0.5, 0.25) on a 1280 x 720 canvas is (640, 180).
  const Vec2 from{s.fromViewportSpace.x * size.x, s.fromViewportSpace.y * size.y};
  const Vec2 to{s.toViewportSpace.x * size.x, s.toViewportSpace.y * size.y};
  const Vec2 d = from - to;
  // Whole pictures only, the remainder going to the last one. A count of 10 at 3 each gives 3
  // pictures worth 3, 3 and 4.
  int n = s.countPerSprite == 0 ? 0 : s.countPerSprite < 0 ? -s.count : s.count / s.countPerSprite;
  // An amount below one picture's worth still flies as one picture: the counter must reach it.
  if (n <= 0 && s.countPerSprite > 0) n = 1;
  for (int i = 0; i < n && !free_.empty(); ++i) {
    // The last picture is either the planned one or the last free one. With 2 pictures free, the
    // burst of 10 at 3 each flies as 3 and 7.
    const bool lastPicture = i == n - 1 || free_.size() == 1;
    const int per = std::max(1, s.countPerSprite);
    Flight& f = pool_[static_cast<size_t>(free_.back())];
    inFlight_.insert(inFlight_.begin(), free_.back());
    free_.pop_back();
    f.onLeave = s.onLeave;
    f.onArrive = s.onArrive;
    f.image->sprite = s.icon;
    if (s.icon) f.image->SetNativeSize();
    // A negative start time staggers the launches by a hundredth of a second: picture 5 starts at
    // -0.05 and waits until its time passes zero.
    f.time = -0.01f * static_cast<float>(i);
    f.points[0] = from;
    // d points away from the target, so the picture first backs off before heading there. With the
    // target 500 units to the right, this point is pushed 100 units left and the next one 25, each
    // plus its random burst.
    f.points[1] = from + InUnitDisc() * kBurst + d * 0.2f;
    f.points[2] = from + InUnitDisc() * kBurst + d * 0.05f;
    f.points[3] = to;
    f.value = lastPicture ? s.count - i * per : per;
    f.audioName = s.audioName;
    f.rect->SetAnchoredPosition(from);
    if (lastPicture) break;
  }
}

Vec2 AnimatedCurrencyController::PathPoint(const Vec2 (&p)[4], float t) {
  // Catmull-Rom through the four points, the ends repeated as their own handles.
  t = std::clamp(t, 0.f, 1.f) * 3;
  // Three segments join the four points: t = 0.5 becomes 1.5, the middle of segment 1. At t = 1
  // the product is 3, so the cap keeps segment 2 with u = 1, which lands exactly on the last
  // point.
  const int seg = std::min(2, static_cast<int>(t));
  const float u = t - static_cast<float>(seg);
  const Vec2 p0 = p[std::max(0, seg - 1)], p1 = p[seg], p2 = p[seg + 1], p3 = p[std::min(3, seg + 2)];
  const float u2 = u * u, u3 = u2 * u;
  return (p1 * 2.f + (p2 - p0) * u + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * u2 + (p1 * 3.f - p0 - p2 * 3.f + p3) * u3) * 0.5f;
}

void AnimatedCurrencyController::Step(float dt) {
  // k advances only for flights that stay; erasing one moves the next into the same slot.
  for (size_t k = 0; k < inFlight_.size();) {
    Flight& f = pool_[static_cast<size_t>(inFlight_[k])];
    if (f.time > 0) {
      // The picture shows, and its value leaves the source, once: on its first frame out.
      if (!f.image->GetNode()->ActiveSelf()) {
        if (f.onLeave) f.onLeave(f.value);
        f.image->GetNode()->SetActive(true);
      }
      if (f.time > kFlightSeconds) {
        free_.push_back(inFlight_[k]);
        inFlight_.erase(inFlight_.begin() + static_cast<std::ptrdiff_t>(k));
        f.image->GetNode()->SetActive(false);
        if (f.onArrive) f.onArrive(f.value);
        Play(f.audioName);
        continue;
      }
      f.rect->SetAnchoredPosition(PathPoint(f.points, f.time / kFlightSeconds));
    } else if (f.time + dt > 0) {
      // The launch sound plays on the step that carries the time past zero; the picture itself
      // appears on the following step.
      Play(f.audioName);
    }
    f.time += dt;
    ++k;
  }
}

// Unscaled time keeps the currency flying while the game's time scale is zero.
void AnimatedCurrencyController::Update() { Step(Time::unscaledDeltaTime); }

void AnimatedCurrencyController::CancelAllAnimations() {
  if (!instance) return;
  // A counter fed by onArrive stays short by whatever was still in the air, so the caller has to
  // set its final value itself.
  for (int i : instance->inFlight_) {
    instance->pool_[static_cast<size_t>(i)].image->GetNode()->SetActive(false);
    instance->free_.push_back(i);
  }
  instance->inFlight_.clear();
}

void AnimatedCurrencyController::Play(const char* audioName) {
  if (audioName) AudioMap::PlayClipAt(audioName, {}, AudioMap::UI());
}

}  // namespace vt
