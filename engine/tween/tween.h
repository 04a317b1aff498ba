#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/app/engine_system.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/ease.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace vt {

class Node;

enum class LoopType : uint8_t {
  Restart,  // each loop starts again from the start value
  Yoyo,     // every other loop runs backwards
};

/// The values a tween can animate, packed as up to four floats.
template <class T>
struct TweenTraits;
template <>
struct TweenTraits<float> {
  static constexpr int kSize = 1;
  static std::array<float, 4> Pack(float v) { return {v, 0, 0, 0}; }
  static float Unpack(const std::array<float, 4>& a) { return a[0]; }
};
template <>
struct TweenTraits<Vec2> {
  static constexpr int kSize = 2;
  static std::array<float, 4> Pack(Vec2 v) { return {v.x, v.y, 0, 0}; }
  static Vec2 Unpack(const std::array<float, 4>& a) { return {a[0], a[1]}; }
};
template <>
struct TweenTraits<Vec3> {
  static constexpr int kSize = 3;
  static std::array<float, 4> Pack(Vec3 v) { return {v.x, v.y, v.z, 0}; }
  static Vec3 Unpack(const std::array<float, 4>& a) { return {a[0], a[1], a[2]}; }
};
template <>
struct TweenTraits<Color> {
  static constexpr int kSize = 4;
  static std::array<float, 4> Pack(Color c) { return {c.r, c.g, c.b, c.a}; }
  static Color Unpack(const std::array<float, 4>& a) { return {a[0], a[1], a[2], a[3]}; }
};

/// A running tween or sequence. A small handle: copies name the same tween, and a handle to
/// a finished or killed tween is harmless (every call does nothing, IsActive is false).
/// Setters return the handle so calls chain:
///   Tween::To(node, get, set, 1.f, 0.5f, Ease::OutBack).SetDelay(0.2f).OnComplete(done);
class TweenHandle {
 public:
  TweenHandle() = default;

  bool IsActive() const;
  bool IsPlaying() const;
  /// Seconds run so far (after the delay, over every loop).
  float Elapsed() const;
  /// One loop's length in seconds (a sequence: its timeline's length).
  float Duration() const;

  TweenHandle& SetDelay(float seconds);
  /// `loops` < 0 repeats forever; 1 plays once.
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  TweenHandle& SetEase(EaseCurve ease);
  /// Unscaled (real) time instead of game time: runs while the time scale is 0.
  TweenHandle& SetUpdate(bool unscaledTime);
  TweenHandle& OnComplete(std::function<void()> callback);
  TweenHandle& OnUpdate(std::function<void()> callback);
  TweenHandle& OnKill(std::function<void()> callback);

  void Pause();
  void Play();
  /// Jumps to the end (end values, OnComplete) and removes the tween; infinite loops end
  /// at the end of their current loop's direction.
  void Complete();
  /// Removes the tween; with `complete` it first jumps to the end.
  void Kill(bool complete = false);

  // Sequences (a handle made by Tween::Sequence). A tween added to a sequence is driven by
  // it from then on (set its delay, loops and ease before adding it); its delay becomes part
  // of its place on the timeline. Add tweens in the frame they are made, before they advance.
  TweenHandle& Append(TweenHandle tween);
  /// Starts with the most recently added tween, interval or callback.
  TweenHandle& Join(TweenHandle tween);
  TweenHandle& Insert(float atSeconds, TweenHandle tween);
  TweenHandle& AppendInterval(float seconds);
  TweenHandle& PrependInterval(float seconds);
  TweenHandle& AppendCallback(std::function<void()> callback);
  TweenHandle& InsertCallback(float atSeconds, std::function<void()> callback);

  bool operator==(const TweenHandle&) const = default;
  uint32_t Slot() const { return slot_; }

 private:
  friend class Tween;
  TweenHandle(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
  uint32_t slot_ = UINT32_MAX;
  uint32_t generation_ = 0;
};

/// The tween engine: eased changes of floats, Vec2, Vec3 and Color over time, delays, loops,
/// sequences. Values are read through a getter when the tween starts (after its delay) and
/// written through a setter every frame. A tween on an Object target holds a weak reference:
/// once the target is destroyed the tween is dropped without touching it again (and without
/// OnComplete). Driven by TweenSystem (add it to the Application) or by Tween::Update.
class Tween {
 public:
  using Values = std::array<float, 4>;

  /// Tweens whatever getter/setter reach to `end` over `seconds`. `target` (may be null) is
  /// what Kill(target) finds and whose destruction ends the tween.
  template <class Getter, class Setter>
  static TweenHandle To(Object* target, Getter getter, Setter setter,
                        std::decay_t<std::invoke_result_t<Getter>> end, float seconds,
                        EaseCurve ease = Ease::OutQuad) {
    using T = std::decay_t<std::invoke_result_t<Getter>>;
    using Traits = TweenTraits<T>;
    return Create(target, Traits::kSize,
                  [g = std::move(getter)]() { return Traits::Pack(g()); },
                  [s = std::move(setter)](const Values& v) { s(Traits::Unpack(v)); },
                  Traits::Pack(end), seconds, ease);
  }

  // Node helpers (target = the node).
  static TweenHandle LocalMove(Node* node, Vec3 end, float seconds, EaseCurve ease = Ease::OutQuad);
  static TweenHandle Move(Node* node, Vec3 end, float seconds, EaseCurve ease = Ease::OutQuad);
  static TweenHandle Scale(Node* node, Vec3 end, float seconds, EaseCurve ease = Ease::OutQuad);
  static TweenHandle ScaleX(Node* node, float end, float seconds, EaseCurve ease = Ease::OutQuad);
  static TweenHandle ScaleY(Node* node, float end, float seconds, EaseCurve ease = Ease::OutQuad);
  /// Local Euler angles in degrees, component by component (no shortest-path wrapping).
  static TweenHandle LocalRotate(Node* node, Vec3 endEuler, float seconds, EaseCurve ease = Ease::OutQuad);

  /// An empty sequence; fill it with the handle's Append/Join/Insert… in the same frame.
  static TweenHandle Sequence(Object* target = nullptr);
  /// Calls `callback` after `seconds` (game time unless unscaled).
  static TweenHandle DelayedCall(float seconds, std::function<void()> callback, bool unscaledTime = false,
                                 Object* target = nullptr);

  /// Removes every top-level tween and sequence on `target`; returns how many. With
  /// `complete` each first jumps to its end.
  static int Kill(const Object* target, bool complete = false);
  static void KillAll(bool complete = false);
  static bool IsTweening(const Object* target);
  static int ActiveCount();

  /// Advances every playing tween (TweenSystem calls this each frame). Tweens created during
  /// the call start with the next one.
  static void Update(float deltaTime, float unscaledDeltaTime);

 private:
  friend class TweenHandle;
  static TweenHandle Create(Object* target, int size, std::function<Values()> getter,
                            std::function<void(const Values&)> setter, const Values& end,
                            float seconds, EaseCurve ease);
};

/// Steps the tweens with the frame's game and real time, before Update (ProcessInput).
class TweenSystem : public EngineSystem {
 public:
  void ProcessInput() override;
};

}  // namespace vt
