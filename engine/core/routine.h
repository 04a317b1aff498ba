#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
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
    std::exception_ptr exception;  // handed to the awaiting routine, logged at the root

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
  void await_resume() const {
    if (h_ && h_.promise().exception) std::rethrow_exception(h_.promise().exception);
  }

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

/// Thrown out of the wait of a routine being stopped, so its frames unwind normally (locals
/// and co_await temporaries destroyed once, in order) before the frames are freed. Not a
/// std::exception on purpose: `catch (const std::exception&)` in game code lets it pass.
struct RoutineCancelled {};

/// What a routine awaits; made by the Wait:: functions. Kind None does not wait at all.
struct WaitAwaiter {
  WaitKind kind = WaitKind::NextFrame;
  double seconds = 0;
  std::function<bool()> predicate;
  RoutineTask* task = nullptr;

  bool await_ready() const noexcept { return kind == WaitKind::None; }
  bool await_suspend(Routine::Handle h);
  void await_resume() const;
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
/// Until for engine code that builds the condition outside any co_await expression.
WaitAwaiter UntilFunction(std::function<bool()> condition);

/// Polls the condition once per frame, from the next frame on; resumes when it holds.
/// The condition may capture only by reference or pointer (`this`, a local of the routine, a
/// member): g++ 12 destroys a co_await expression's temporaries twice, so a lambda owning a
/// shared_ptr or a string there would be freed twice. Keep owned state in the routine's frame.
template <class F>
WaitAwaiter Until(F condition) {
  static_assert(std::is_trivially_destructible_v<F>,
                "Wait::Until: capture by reference or pointer; keep owned state in a local or a member");
  return UntilFunction(std::function<bool()>(condition));
}
/// Resumes when the condition stops holding (same capture rule as Until).
template <class F>
WaitAwaiter While(F condition) {
  static_assert(std::is_trivially_destructible_v<F>,
                "Wait::While: capture by reference or pointer; keep owned state in a local or a member");
  return UntilFunction(std::function<bool()>([condition] { return !condition(); }));
}
/// Resumes when a started routine has finished or was stopped.
WaitAwaiter ForRoutine(RoutineHandle handle);
}  // namespace Wait

}  // namespace vt
