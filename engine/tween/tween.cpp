/*
 * Animates values over time, alone or placed on the timeline of a sequence. Creating a tween takes
 * a slot in one process-wide Manager and returns a handle of slot and generation. Each frame
 * Update advances the top-level tweens; Advance handles delay and completion, and Goto turns
 * elapsed time into a loop position and calls the setter, or places a sequence's children. User
 * callbacks may create or kill tweens at nearly any point, so liveness is tested again after them
 * and released slots are cleared only when the outermost CallScope ends.
 */
#include "engine/tween/tween.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"

namespace vt {
namespace {

using Values = Tween::Values;

struct SeqItem {
  float start = 0;
  uint32_t slot = UINT32_MAX;  // a child tween, or UINT32_MAX for a callback
  std::function<void()> callback;
  int64_t firedLoop = -1;  // the sequence loop in which the callback last ran
};

// hasTarget tells a tween made without a target from one whose target has since been destroyed.
// targetRaw is only compared as an address, never followed.
struct TweenData {
  uint32_t generation = 0;
  bool inUse = false;
  bool isSequence = false;
  bool hasParent = false;  // driven by a sequence, not by Update
  bool hasTarget = false;
  Ref<Object> target;
  const Object* targetRaw = nullptr;
  int size = 0;
  std::function<Values()> getter;
  std::function<void(const Values&)> setter;
  Values from{}, to{};
  bool started = false;  // start values captured (after the delay)
  bool completedOnce = false;  // a sequence child's OnComplete ran for the current pass
  float duration = 0, delay = 0, delayLeft = 0, elapsed = 0;
  EaseCurve ease = Ease::OutQuad;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  bool paused = false;
  uint64_t birth = 0;
  int64_t lastLoop = 0;
  std::function<void()> onComplete, onUpdate, onKill;
  std::vector<SeqItem> items;
  float lastInsertStart = 0;

  float Total() const {
    if (loops < 0) return std::numeric_limits<float>::infinity();
    return duration * static_cast<float>(loops);
  }
  bool TargetGone() const { return hasTarget && !target; }
};

struct Manager {
  // Held by pointer, so a TweenData& stays valid when a callback creates tweens and the vector
  // grows.
  std::vector<std::unique_ptr<TweenData>> slots;
  std::vector<uint32_t> free;
  uint64_t serial = 0;
  int active = 0;
  int depth = 0;  // nested calls that may run callbacks
  std::vector<uint32_t> deferred;  // released slots to clear when the outermost call ends
};

Manager& M() {
  static Manager m;
  return m;
}

// Release raises the generation, so a handle to a finished tween can't reach the next tween in the
// same slot. Allocate carries the number over its reset for the same reason.
TweenData* Find(uint32_t slot, uint32_t generation) {
  Manager& m = M();
  if (slot >= m.slots.size()) return nullptr;
  TweenData* d = m.slots[slot].get();
  return d->inUse && d->generation == generation ? d : nullptr;
}

uint32_t Allocate() {
  Manager& m = M();
  uint32_t slot;
  if (!m.free.empty()) {
    slot = m.free.back();
    m.free.pop_back();
  } else {
    slot = static_cast<uint32_t>(m.slots.size());
    m.slots.push_back(std::make_unique<TweenData>());
  }
  TweenData& d = *m.slots[slot];
  uint32_t generation = d.generation;
  d = TweenData{};
  d.generation = generation;
  d.inUse = true;
  d.birth = m.serial;
  ++m.active;
  return slot;
}

// Released slots keep their callbacks until the outermost tween call returns: a callback
// may kill its own tween (or sequence) while it runs, and must not be destroyed mid-call.
void ClearSlot(uint32_t slot) {
  Manager& m = M();
  TweenData& d = *m.slots[slot];
  d.items.clear();
  d.getter = nullptr;
  d.setter = nullptr;
  d.onComplete = d.onUpdate = d.onKill = nullptr;
  d.target.Reset();
  // Reuse is possible only from here on, so a tween created inside a callback can't overwrite the
  // one still running.
  m.free.push_back(slot);
}

// The tween is dead at once for handles and loops, while its storage may live on. Children are
// released with their sequence, without running their callbacks.
void Release(uint32_t slot) {
  Manager& m = M();
  TweenData& d = *m.slots[slot];
  if (!d.inUse) return;
  d.inUse = false;
  ++d.generation;
  --m.active;
  for (auto& it : d.items)
    if (it.slot != UINT32_MAX) Release(it.slot);
  if (m.depth > 0) m.deferred.push_back(slot);
  else ClearSlot(slot);
}

/// Marks a call into the tween engine that may run user callbacks.
struct CallScope {
  CallScope() { ++M().depth; }
  ~CallScope() {
    Manager& m = M();
    if (--m.depth > 0) return;
    // Clearing may destroy captured objects whose destructors start tweens: loop until calm.
    ++m.depth;
    while (!m.deferred.empty()) {
      uint32_t slot = m.deferred.back();
      m.deferred.pop_back();
      ClearSlot(slot);
    }
    --m.depth;
  }
};

// Start values are read on the first step that runs, not at creation, so the tween begins from
// wherever its property stands after the delay.
void Capture(TweenData& d) {
  d.started = true;
  if (d.isSequence || !d.getter || d.TargetGone()) return;
  d.from = d.getter();
}

void Apply(TweenData& d, float eased) {
  if (!d.setter || d.TargetGone()) return;
  Values v{};
  // From 2 to 6 at an eased 0.25 gives 3. The eased value isn't clamped here, so a curve that
  // overshoots carries the property past its end.
  for (int k = 0; k < d.size; ++k) v[k] = d.from[k] + (d.to[k] - d.from[k]) * eased;
  d.setter(v);
}

/// Where a looped timeline of one loop's length `length` stands at elapsed `e`.
struct LoopPoint {
  int64_t loop = 0;
  float local = 0;  // 0…length within the loop, already reversed for a backward yoyo loop
  bool forward = true;
  bool complete = false;
};

// With a length of 2 and three yoyo loops, elapsed 2.5 is 0.5 into loop 1, which runs backward, so
// local becomes 1.5. Elapsed 6 would floor to a loop 3 that doesn't exist, so the finished case
// holds loop 2 at its full length. With two yoyo loops the last runs backward and ends at 0, the
// start value.
LoopPoint Locate(const TweenData& d, float length, float e) {
  LoopPoint p;
  if (length <= 0) {
    p.complete = d.loops >= 0;
    p.local = 0;
    p.loop = d.loops > 0 ? d.loops - 1 : 0;
  } else if (d.loops >= 0 && e >= length * static_cast<float>(d.loops)) {
    p.complete = true;
    p.loop = d.loops > 0 ? d.loops - 1 : 0;
    p.local = length;
  } else {
    p.loop = static_cast<int64_t>(std::floor(e / length));
    p.local = e - static_cast<float>(p.loop) * length;
  }
  p.forward = !(d.loopType == LoopType::Yoyo && (p.loop % 2) == 1);
  if (!p.forward) p.local = length - p.local;
  return p;
}

void Goto(TweenData& d, float e);

void GotoSequenceTime(TweenData& d, float s, bool forward, int64_t loop) {
  for (size_t i = 0; i < d.items.size(); ++i) {
    if (!d.inUse) return;  // a callback killed the sequence
    SeqItem& item = d.items[i];
    if (item.slot == UINT32_MAX) {
      // Fires once per loop and only going forward. firedLoop is set before the call, so a
      // callback that completes its own sequence isn't run again for the same loop.
      if (forward && s >= item.start && item.firedLoop != loop) {
        item.firedLoop = loop;
        if (item.callback) item.callback();
      }
      continue;
    }
    TweenData& c = *M().slots[item.slot];
    if (!c.inUse) continue;
    float ce = s - item.start;
    // A child captures its start values when the timeline first reaches it going forward, so it
    // can pick up where an earlier child left the same property.
    if (!c.started) {
      if (ce < 0 || !forward) continue;
      Capture(c);
    }
    float total = c.loops < 0 ? c.duration : c.Total();
    // Outside its span a child is held at its nearer end: starting at 1 with a length of 2, it
    // stands at 0 for s = 0.5, at 1.5 for s = 2.5 and at 2 for s = 4.
    float local = ce < 0 ? 0 : (ce > total ? total : ce);
    Goto(c, local);
    if (c.onUpdate && ce >= 0 && ce <= total) c.onUpdate();
    if (ce >= total && forward) {
      // A child past its end is still visited on each step. The flag limits onComplete to once per
      // pass and is lifted when the timeline stands before the end again.
      if (!c.completedOnce) {
        c.completedOnce = true;
        if (c.onComplete) c.onComplete();
      }
    } else if (ce < total) {
      c.completedOnce = false;
    }
  }
}

void Goto(TweenData& d, float e) {
  if (d.isSequence) {
    LoopPoint p = Locate(d, d.duration, e);
    // Crossing into a new loop: finish the previous one first, so its callbacks and end
    // values are not skipped.
    if (p.loop != d.lastLoop && d.duration > 0) {
      // With a duration of 2 and a step from 1.9 to 2.1, loop 0 is first played to 2, then loop 1
      // is entered at 0.1. A backward loop is finished at 0 instead.
      bool prevForward = !(d.loopType == LoopType::Yoyo && (d.lastLoop % 2) == 1);
      GotoSequenceTime(d, prevForward ? d.duration : 0, prevForward, d.lastLoop);
      d.lastLoop = p.loop;
      if (!d.inUse) return;
    }
    GotoSequenceTime(d, p.local, p.forward, p.loop);
    return;
  }
  LoopPoint p = Locate(d, d.duration, e);
  // No duration means straight to the end value. A backward loop reverses progress before easing,
  // so it retraces the same curve.
  float progress = d.duration > 0 ? p.local / d.duration : 1.f;
  if (d.duration <= 0) progress = 1.f;
  Apply(d, d.ease.Evaluate(progress));
}

// Jumps a top-level tween to its end; infinite loops end with the current loop.
void FinishAndComplete(uint32_t slot) {
  TweenData& d = *M().slots[slot];
  if (d.TargetGone()) {
    Release(slot);
    return;
  }
  if (!d.started) Capture(d);
  if (d.loops < 0) {
    // The current loop becomes the last: with a duration of 2 and 5 elapsed, floor gives loop 2,
    // so loops becomes 3 and the total 6.
    int64_t loop = d.duration > 0 ? static_cast<int64_t>(std::floor(d.elapsed / d.duration)) : 0;
    d.loops = static_cast<int>(loop + 1);
  }
  uint32_t generation = d.generation;
  d.elapsed = d.Total();
  Goto(d, d.elapsed);
  if (!d.inUse || d.generation != generation) return;
  // The callbacks are moved out and the slot released before they run, so they find this tween
  // already inactive and may start a new one for the same target.
  auto onComplete = std::move(d.onComplete);
  auto onKill = std::move(d.onKill);
  Release(slot);
  if (onComplete) onComplete();
  if (onKill) onKill();
}

void KillSlot(uint32_t slot, bool complete) {
  TweenData& d = *M().slots[slot];
  if (!d.inUse) return;
  if (complete) {
    FinishAndComplete(slot);
    return;
  }
  auto onKill = std::move(d.onKill);
  // Read before Release, which may reset the target and make it look destroyed.
  bool gone = d.TargetGone();
  Release(slot);
  if (onKill && !gone) onKill();
}

void Advance(uint32_t slot, float dt) {
  TweenData& d = *M().slots[slot];
  uint32_t generation = d.generation;
  if (d.TargetGone()) {
    Release(slot);  // the target is destroyed: never touch it, no callbacks
    return;
  }
  if (d.delayLeft > 0) {
    d.delayLeft -= dt;
    if (d.delayLeft > 0) return;
    // Time left over from the delay counts toward the tween: 0.1 left and a dt of 0.25 give a
    // first step of 0.15. The delay runs once, not before each loop.
    dt = -d.delayLeft;
    d.delayLeft = 0;
  }
  if (!d.started) Capture(d);
  d.elapsed += dt;
  // Decided before any user code runs. On the last frame the order is setter, onUpdate,
  // onComplete, onKill.
  bool complete = d.loops >= 0 && d.elapsed >= d.Total();
  Goto(d, d.elapsed);
  if (!d.inUse || d.generation != generation) return;
  if (d.onUpdate) {
    d.onUpdate();
    if (!d.inUse || d.generation != generation) return;
  }
  if (complete) {
    auto onComplete = std::move(d.onComplete);
    auto onKill = std::move(d.onKill);
    Release(slot);
    if (onComplete) onComplete();
    if (onKill) onKill();
  }
}

}  // namespace

// ---- Tween ----

TweenHandle Tween::Create(Object* target, int size, std::function<Values()> getter,
                          std::function<void(const Values&)> setter, const Values& end, float seconds,
                          EaseCurve ease) {
  uint32_t slot = Allocate();
  TweenData& d = *M().slots[slot];
  d.hasTarget = target != nullptr;
  d.target = Ref<Object>(target);
  d.targetRaw = target;
  d.size = size;
  d.getter = std::move(getter);
  d.setter = std::move(setter);
  d.to = end;
  d.duration = seconds > 0 ? seconds : 0;
  d.ease = ease;
  return TweenHandle(slot, d.generation);
}

TweenHandle Tween::Sequence(Object* target) {
  uint32_t slot = Allocate();
  TweenData& d = *M().slots[slot];
  d.isSequence = true;
  d.hasTarget = target != nullptr;
  d.target = Ref<Object>(target);
  d.targetRaw = target;
  return TweenHandle(slot, d.generation);
}

TweenHandle Tween::DelayedCall(float seconds, std::function<void()> callback, bool unscaledTime, Object* target) {
  // A tween with nothing to set: only its time and OnComplete matter. If a given target is
  // destroyed first, the callback doesn't run.
  TweenHandle h = Create(target, 0, nullptr, nullptr, Values{}, seconds, Ease::Linear);
  h.OnComplete(std::move(callback)).SetUpdate(unscaledTime);
  return h;
}

TweenHandle Tween::LocalMove(Node* node, Vec3 end, float seconds, EaseCurve ease) {
  return To(node, [node] { return node->LocalPosition(); }, [node](Vec3 v) { node->SetLocalPosition(v); }, end,
            seconds, ease);
}

TweenHandle Tween::Move(Node* node, Vec3 end, float seconds, EaseCurve ease) {
  return To(node, [node] { return node->Position(); }, [node](Vec3 v) { node->SetPosition(v); }, end, seconds, ease);
}

TweenHandle Tween::Scale(Node* node, Vec3 end, float seconds, EaseCurve ease) {
  return To(node, [node] { return node->LocalScale(); }, [node](Vec3 v) { node->SetLocalScale(v); }, end, seconds,
            ease);
}

TweenHandle Tween::ScaleX(Node* node, float end, float seconds, EaseCurve ease) {
  return To(
      node, [node] { return node->LocalScale().x; },
      [node](float x) {
        // Read afresh on each step, so a tween of another axis running at the same time keeps its
        // result.
        Vec3 s = node->LocalScale();
        s.x = x;
        node->SetLocalScale(s);
      },
      end, seconds, ease);
}

TweenHandle Tween::ScaleY(Node* node, float end, float seconds, EaseCurve ease) {
  return To(
      node, [node] { return node->LocalScale().y; },
      [node](float y) {
        Vec3 s = node->LocalScale();
        s.y = y;
        node->SetLocalScale(s);
      },
      end, seconds, ease);
}

TweenHandle Tween::LocalRotate(Node* node, Vec3 endEuler, float seconds, EaseCurve ease) {
  // Angles are blended as plain numbers: from 350 to 10 the turn passes through 180 instead of
  // wrapping.
  return To(node, [node] { return node->LocalEulerAngles(); }, [node](Vec3 v) { node->SetLocalEulerAngles(v); },
            endEuler, seconds, ease);
}

int Tween::Kill(const Object* target, bool complete) {
  if (!target) return 0;
  CallScope scope;
  Manager& m = M();
  int n = 0;
  // The size is read on each turn because callbacks may create tweens; one for the same target in
  // a later slot is killed in this pass too. Sequence children are passed over, as they go with
  // their sequence.
  for (uint32_t i = 0; i < m.slots.size(); ++i) {
    TweenData& d = *m.slots[i];
    if (!d.inUse || d.hasParent || d.targetRaw != target) continue;
    KillSlot(i, complete);
    ++n;
  }
  return n;
}

void Tween::KillAll(bool complete) {
  CallScope scope;
  Manager& m = M();
  for (uint32_t i = 0; i < m.slots.size(); ++i) {
    TweenData& d = *m.slots[i];
    if (d.inUse && !d.hasParent) KillSlot(i, complete);
  }
}

// A paused tween counts as well; one inside a sequence doesn't, even if it has this target.
bool Tween::IsTweening(const Object* target) {
  if (!target) return false;
  for (auto& d : M().slots)
    if (d->inUse && !d->hasParent && d->targetRaw == target && !d->TargetGone()) return true;
  return false;
}

// Children count beside their sequence, so a sequence of two tweens adds 3.
int Tween::ActiveCount() { return M().active; }

void Tween::Update(float deltaTime, float unscaledDeltaTime) {
  CallScope scope;
  Manager& m = M();
  // Allocate stamps new tweens with this number: one born during pass 5 gets 5 and is skipped,
  // then pass 6 takes it.
  uint64_t serial = ++m.serial;
  for (uint32_t i = 0; i < m.slots.size(); ++i) {
    TweenData& d = *m.slots[i];
    // Tweens born during this pass (in a callback) start with the next one.
    if (!d.inUse || d.hasParent || d.paused || d.birth >= serial) continue;
    Advance(i, d.unscaled ? unscaledDeltaTime : deltaTime);
  }
}

void TweenSystem::ProcessInput() { Tween::Update(Time::deltaTime, Time::unscaledDeltaTime); }

// ---- TweenHandle ----

#define VT_TWEEN_DATA(d)                    \
  TweenData* d = Find(slot_, generation_); \
  if (!d)

bool TweenHandle::IsActive() const { return Find(slot_, generation_) != nullptr; }

bool TweenHandle::IsPlaying() const {
  TweenData* d = Find(slot_, generation_);
  return d && !d->paused;
}

// Runs on through all loops and leaves out the delay. A sequence places its children without
// changing this value.
float TweenHandle::Elapsed() const {
  TweenData* d = Find(slot_, generation_);
  return d ? d->elapsed : 0.f;
}

float TweenHandle::Duration() const {
  TweenData* d = Find(slot_, generation_);
  return d ? d->duration : 0.f;
}

// On a dead handle this and the other setters do nothing and return the handle, so a chain can go
// on.
TweenHandle& TweenHandle::SetDelay(float seconds) {
  VT_TWEEN_DATA(d) return *this;
  d->delay = d->delayLeft = seconds > 0 ? seconds : 0;
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  VT_TWEEN_DATA(d) return *this;
  d->loops = loops == 0 ? 1 : loops;
  d->loopType = type;
  return *this;
}

TweenHandle& TweenHandle::SetEase(EaseCurve ease) {
  VT_TWEEN_DATA(d) return *this;
  d->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetUpdate(bool unscaledTime) {
  VT_TWEEN_DATA(d) return *this;
  d->unscaled = unscaledTime;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  VT_TWEEN_DATA(d) return *this;
  d->onComplete = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> callback) {
  VT_TWEEN_DATA(d) return *this;
  d->onUpdate = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::OnKill(std::function<void()> callback) {
  VT_TWEEN_DATA(d) return *this;
  d->onKill = std::move(callback);
  return *this;
}

void TweenHandle::Pause() {
  VT_TWEEN_DATA(d) return;
  // Update acts on this flag only for the tweens it drives itself, so pausing stops a top-level
  // tween or a whole sequence, not a single child.
  d->paused = true;
}

void TweenHandle::Play() {
  VT_TWEEN_DATA(d) return;
  d->paused = false;
}

void TweenHandle::Complete() { Kill(true); }

void TweenHandle::Kill(bool complete) {
  // Opened before the kill, so the slot is cleared only after onComplete or onKill has returned.
  CallScope scope;
  VT_TWEEN_DATA(d) return;
  if (d->hasParent) return;  // a sequence's child goes with its sequence
  KillSlot(slot_, complete);
}

namespace {

float ChildSpan(const TweenData& c) { return c.loops < 0 ? c.duration : c.Total(); }

// Places a child and stretches the sequence to hold it. In a sequence 2 long, appending a child
// with a delay of 0.5 and two loops of 1 gives a start of 2.5 and an end of 4.5, while a following
// Join starts at 2. Delay and span are read here once, so set a child's delay, loops and length
// before adding it. A tween can have one parent and can't contain itself.
void AddChild(TweenData& seq, uint32_t seqSlot, uint32_t childSlot, float start) {
  TweenData* c = M().slots[childSlot].get();
  if (!c->inUse || childSlot == seqSlot || c->hasParent) return;
  if (c->loops < 0) {
    Log::Warn("a tween with endless loops in a sequence plays its loop once");
    c->loops = 1;
  }
  c->hasParent = true;
  seq.lastInsertStart = start;  // where a Join starts
  start += c->delay;  // a child's delay becomes part of its place on the timeline
  c->delay = c->delayLeft = 0;
  SeqItem item;
  item.start = start;
  item.slot = childSlot;
  seq.items.push_back(std::move(item));
  float end = start + ChildSpan(*c);
  if (end > seq.duration) seq.duration = end;
}

}  // namespace

TweenHandle& TweenHandle::Append(TweenHandle tween) {
  VT_TWEEN_DATA(d) return *this;
  if (!d->isSequence || !tween.IsActive()) return *this;
  AddChild(*d, slot_, tween.slot_, d->duration);
  return *this;
}

TweenHandle& TweenHandle::Join(TweenHandle tween) {
  VT_TWEEN_DATA(d) return *this;
  if (!d->isSequence || !tween.IsActive()) return *this;
  AddChild(*d, slot_, tween.slot_, d->lastInsertStart);
  return *this;
}

TweenHandle& TweenHandle::Insert(float atSeconds, TweenHandle tween) {
  VT_TWEEN_DATA(d) return *this;
  if (!d->isSequence || !tween.IsActive()) return *this;
  AddChild(*d, slot_, tween.slot_, atSeconds);
  return *this;
}

TweenHandle& TweenHandle::AppendInterval(float seconds) {
  VT_TWEEN_DATA(d) return *this;
  if (!d->isSequence || seconds <= 0) return *this;
  d->lastInsertStart = d->duration;  // a Join after an interval starts with the interval
  d->duration += seconds;
  return *this;
}

TweenHandle& TweenHandle::PrependInterval(float seconds) {
  VT_TWEEN_DATA(d) return *this;
  if (!d->isSequence || seconds <= 0) return *this;
  // Everything placed so far shifts together, so gaps and overlaps stay as they were.
  for (auto& it : d->items) it.start += seconds;
  d->lastInsertStart += seconds;
  d->duration += seconds;
  return *this;
}

TweenHandle& TweenHandle::AppendCallback(std::function<void()> callback) {
  VT_TWEEN_DATA(d) return *this;
  return InsertCallback(d->duration, std::move(callback));
}

TweenHandle& TweenHandle::InsertCallback(float atSeconds, std::function<void()> callback) {
  VT_TWEEN_DATA(d) return *this;
  if (!d->isSequence) return *this;
  SeqItem item;
  item.start = atSeconds;
  item.callback = std::move(callback);
  d->items.push_back(std::move(item));
  // A Join after a callback starts at the callback's time, not with the tween before it.
  d->lastInsertStart = atSeconds;
  if (atSeconds > d->duration) d->duration = atSeconds;
  return *this;
}

#undef VT_TWEEN_DATA

}  // namespace vt
