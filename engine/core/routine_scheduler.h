#pragma once
#include <deque>
#include <vector>

#include "engine/core/routine.h"

namespace vt {

/// One started routine: its root frame, the innermost awaited frame, and what it waits for.
struct RoutineTask {
  Routine root;
  Routine::Handle leaf;
  Component* owner = nullptr;
  uint32_t generation = 0;
  WaitKind kind = WaitKind::None;
  double until = 0;
  int64_t setFrame = 0;
  int64_t setStep = 0;
  bool setAtEndOfFrame = false;
  std::function<bool()> predicate;
  bool inUse = false;
  bool running = false;
  bool finished = false;
  bool stopRequested = false;
  bool cancelling = false;  // being unwound by Stop
};

/// Runs started routines. Waits are resumed in start order, so headless runs are
/// deterministic. Stopping a routine destroys the whole chain of routines it awaits.
class RoutineScheduler {
 public:
  ~RoutineScheduler();

  RoutineHandle Start(Routine routine, Component* owner);
  /// Stops a routine; one that is running right now stops at its next wait.
  void Stop(RoutineHandle handle);
  bool IsRunning(RoutineHandle handle) const;
  void StopAll();
  size_t Count() const { return live_; }

  void ResumeAfterFixedStep();
  void ResumeFramePass();
  void ResumeEndOfFrame();

 private:
  void Resume(uint32_t slot);
  void Cancel(uint32_t slot);
  void Release(uint32_t slot);
  template <class Ready>
  void Pass(Ready&& ready);
  void Compact();

  std::deque<RoutineTask> slots_;
  std::vector<uint32_t> free_;
  struct Entry {
    uint32_t slot, generation;
  };
  std::vector<Entry> order_;
  int passDepth_ = 0;
  size_t live_ = 0;
};

}  // namespace vt
