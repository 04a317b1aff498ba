/*
 * Runs coroutines from a table of task slots, each tracking its leaf, the innermost frame in a
 * chain of routines awaiting one another. Starting a routine resumes it up to its first wait,
 * where the awaiter records in the task what will make it due. Three passes then walk the tasks in
 * start order and resume the leaf of those that are due. A finished child hands control to its
 * awaiting parent, while a finished root gets its slot released. Stopping resumes the leaf with
 * cancelling set, so the wait throws and the chain unwinds.
 */
#include "engine/core/routine.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"

namespace vt {
namespace {
bool gInEndOfFrame = false;  // waits set during the end-of-frame pass resume a frame later
}  // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  RoutineTask* task = p.task;
  if (p.continuation) {
    // The awaiting routine resumes and rethrows any exception in its own frame.
    if (task) task->leaf = p.continuation;
    return p.continuation;
  }
  // A root only marks its task; Resume or Cancel frees the frame once resume() has returned.
  if (task) task->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  exception = std::current_exception();
  if (continuation) return;  // the awaiting routine gets it
  try {
    // Rethrown only to sort it by type: a cancelled root ends silently, anything else is logged.
    throw;
  } catch (const RoutineCancelled&) {
  } catch (const std::exception& e) {
    Log::Error("routine stopped by an exception: {}", e.what());
  } catch (...) {
    Log::Error("routine stopped by an unknown exception");
  }
}

// The child joins the parent's task as its new leaf and starts at once through the returned
// handle.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  auto& p = h_.promise();
  p.task = parent.promise().task;
  p.continuation = parent;
  if (p.task) p.task->leaf = h_;
  return h_;
}

bool WaitAwaiter::await_suspend(Routine::Handle h) {
  // Always empty the awaiter: it is a co_await temporary, which g++ 12 may destroy twice.
  std::function<bool()> condition = std::move(predicate);
  RoutineTask* t = h.promise().task;
  task = t;
  if (!t) return true;
  // Returning false continues straight into await_resume, which throws again even if the routine
  // caught an earlier RoutineCancelled.
  if (t->cancelling) return false;  // a stopped routine never waits again
  t->leaf = h;
  t->kind = kind;
  t->setFrame = Time::frameCount;
  t->setStep = Time::fixedStepCount;
  t->setAtEndOfFrame = gInEndOfFrame;
  if (kind == WaitKind::Seconds) t->until = Time::time + seconds;
  if (kind == WaitKind::SecondsRealtime) t->until = Time::unscaledTime + seconds;
  t->predicate = std::move(condition);
  return true;
}

void WaitAwaiter::await_resume() const {
  if (task && task->cancelling) throw RoutineCancelled{};
}

namespace Wait {
WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0, {}, nullptr}; }
WaitAwaiter Seconds(float s) { return {WaitKind::Seconds, s, {}, nullptr}; }
WaitAwaiter SecondsRealtime(float s) { return {WaitKind::SecondsRealtime, s, {}, nullptr}; }
WaitAwaiter ForFixedUpdate() { return {WaitKind::FixedUpdate, 0, {}, nullptr}; }
WaitAwaiter ForEndOfFrame() { return {WaitKind::EndOfFrame, 0, {}, nullptr}; }
WaitAwaiter UntilFunction(std::function<bool()> c) { return {WaitKind::Until, 0, std::move(c), nullptr}; }
}  // namespace Wait

// ---------------------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
  if (!routine.Valid()) return {};
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  RoutineTask& t = slots_[slot];
  // The generation survives the reset, so handles to the slot's former routines stay stale.
  uint32_t gen = t.generation;
  t = RoutineTask{};
  t.generation = gen;
  t.inUse = true;
  t.owner = owner;
  t.leaf = routine.GetHandle();
  // Frames keep this raw pointer, which holds because a deque does not move its elements when it
  // grows at the back.
  t.leaf.promise().task = &t;
  t.root = std::move(routine);
  ++live_;
  order_.push_back({slot, gen});
  RoutineHandle handle{slot, gen};
  Resume(slot);  // runs up to the first wait, like any started routine
  return handle;
}

// A routine with a pending stop already counts as not running, although it may still execute up to
// its next wait.
bool RoutineScheduler::IsRunning(RoutineHandle h) const {
  if (!h.Valid() || h.slot >= slots_.size()) return false;
  const RoutineTask& t = slots_[h.slot];
  return t.inUse && t.generation == h.generation && !t.finished && !t.stopRequested;
}

void RoutineScheduler::Stop(RoutineHandle h) {
  if (!IsRunning(h)) return;
  RoutineTask& t = slots_[h.slot];
  if (t.running) {
    t.stopRequested = true;  // unwound when it next waits
    return;
  }
  Cancel(h.slot);
}

void RoutineScheduler::StopAll() {
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].inUse) continue;
    if (slots_[i].running)
      slots_[i].stopRequested = true;
    else
      Cancel(i);
  }
}

// Frames are not destroyed where they wait: g++ 12 destroys the temporaries of a suspended
// co_await expression twice when a frame is destroyed there. Instead the wait throws
// RoutineCancelled, the chain unwinds to its final suspend, and only then is it freed.
void RoutineScheduler::Cancel(uint32_t slot) {
  RoutineTask& t = slots_[slot];
  t.cancelling = true;
  t.stopRequested = true;
  if (!t.finished && t.leaf && !t.leaf.done()) {
    // Marks the task busy so that a StopAll called during unwinding does not resume the same leaf
    // again.
    t.running = true;
    t.leaf.resume();
    t.running = false;
  }
  Release(slot);
}

void RoutineScheduler::Release(uint32_t slot) {
  RoutineTask& t = slots_[slot];
  if (!t.inUse) return;
  t.inUse = false;
  t.kind = WaitKind::None;
  t.predicate = nullptr;
  // Outdates every handle to this routine and its entry in order_, which Compact drops later.
  ++t.generation;
  --live_;
  Routine dead = std::move(t.root);  // destroying frames may stop other routines: do it last
  free_.push_back(slot);
  (void)dead;
}

void RoutineScheduler::Resume(uint32_t slot) {
  RoutineTask* t = &slots_[slot];
  t->running = true;
  t->kind = WaitKind::None;
  t->leaf.resume();
  t->running = false;
  // Finishing is checked first: a routine that ended after a stop request has nothing left to
  // unwind.
  if (t->finished)
    Release(slot);
  else if (t->stopRequested)
    Cancel(slot);
}

// Resumed routines may start others and grow order_, so the loop goes by index and copies each
// entry. Compacting waits for the outermost pass, since a nested one would shift entries under the
// outer loop.
template <class Ready>
void RoutineScheduler::Pass(Ready&& ready) {
  ++passDepth_;
  for (size_t i = 0; i < order_.size(); ++i) {
    Entry e = order_[i];
    RoutineTask& t = slots_[e.slot];
    if (!t.inUse || t.generation != e.generation || t.running || t.kind == WaitKind::None) continue;
    if (ready(t)) Resume(e.slot);
  }
  --passDepth_;
  if (passDepth_ == 0) Compact();
}

void RoutineScheduler::Compact() {
  size_t w = 0;
  for (Entry e : order_) {
    const RoutineTask& t = slots_[e.slot];
    if (t.inUse && t.generation == e.generation) order_[w++] = e;
  }
  order_.resize(w);
}

void RoutineScheduler::ResumeAfterFixedStep() {
  // A wait set while the count is 7 is due once it reaches 8.
  Pass([](RoutineTask& t) { return t.kind == WaitKind::FixedUpdate && t.setStep < Time::fixedStepCount; });
}

void RoutineScheduler::ResumeFramePass() {
  Pass([](RoutineTask& t) {
    // Even Seconds(0) set in frame 10 resumes no earlier than frame 11.
    if (t.setFrame >= Time::frameCount) return false;
    switch (t.kind) {
      case WaitKind::NextFrame: return true;
      case WaitKind::Seconds: return Time::time >= t.until;
      case WaitKind::SecondsRealtime: return Time::unscaledTime >= t.until;
      case WaitKind::Until: return !t.predicate || t.predicate();
      default: return false;
    }
  });
}

void RoutineScheduler::ResumeEndOfFrame() {
  gInEndOfFrame = true;
  Pass([](RoutineTask& t) {
    // Set earlier in frame 10, the wait ends with frame 10; set during that frame's own end pass,
    // it ends with frame 11.
    return t.kind == WaitKind::EndOfFrame &&
           (t.setFrame < Time::frameCount || (t.setFrame == Time::frameCount && !t.setAtEndOfFrame));
  });
  gInEndOfFrame = false;
}

}  // namespace vt
