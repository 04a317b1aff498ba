#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace vt {

class Component;
struct RoutineTask;

/// Behaviour that spans time, as a C++20 coroutine:
///   Routine Blink() { while (true) { co_await Wait::Seconds(0.5f); Toggle(); } }
/// A routine is started with Component::StartRoutine (it runs at once up to its first wait)
/// or awaited by another routine (`co_await Child()` runs it as part of the caller).
/// Routines are member functions or free functions taking arguments by value: a coroutine
/// lambda's captures die with the lambda object.
class Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<promise_type> continuation;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(h_); }
  Handle GetHandle() const { return h_; }

  // Awaiting a routine runs it as a child; the caller resumes when it finishes.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

/// A started routine; stale handles are harmless (the generation no longer matches).
struct RoutineHandle {
  uint32_t slot = UINT32_MAX;
  uint32_t generation = 0;
  bool Valid() const { return slot != UINT32_MAX; }
  bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : uint8_t { None, NextFrame, Seconds, SecondsRealtime, FixedUpdate, EndOfFrame, Until };

/// What a routine awaits; made by the Wait:: functions.
struct WaitAwaiter {
  WaitKind kind = WaitKind::NextFrame;
  double seconds = 0;
  std::function<bool()> predicate;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

namespace Wait {
/// Resumes in the next frame's routine pass.
WaitAwaiter NextFrame();
/// Resumes once `seconds` of game time have passed (never while the time scale is 0).
WaitAwaiter Seconds(float seconds);
/// Resumes once `seconds` of unscaled (real) time have passed.
WaitAwaiter SecondsRealtime(float seconds);
/// Resumes right after the next physics step.
WaitAwaiter ForFixedUpdate();
/// Resumes after this frame has been rendered.
WaitAwaiter ForEndOfFrame();
/// Polls the condition once per frame, from the next frame on; resumes when it holds.
WaitAwaiter Until(std::function<bool()> condition);
/// Resumes when the condition stops holding.
WaitAwaiter While(std::function<bool()> condition);
/// Resumes when a started routine has finished or was stopped.
WaitAwaiter ForRoutine(RoutineHandle handle);
}  // namespace Wait

}  // namespace vt
