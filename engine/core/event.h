#pragma once
#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/routine.h"

namespace vt {

/// A multicast event. Raising with no listener is a no-op; listeners may unsubscribe (or add
/// others) while it is being raised — changes apply to the next raise.
template <class... Args>
class Event {
 public:
  using Id = int;
  Id Subscribe(std::function<void(Args...)> fn) {
    listeners_.push_back({++nextId_, std::move(fn)});
    return nextId_;
  }
  void Unsubscribe(Id id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](auto& l) { return l.id == id; }),
                     listeners_.end());
  }
  void Clear() { listeners_.clear(); }
  bool Empty() const { return listeners_.empty(); }
  size_t Count() const { return listeners_.size(); }
  void Invoke(Args... args) const {
    if (listeners_.empty()) return;
    auto copy = listeners_;
    for (auto& l : copy) l.fn(args...);
  }

 private:
  struct Listener {
    Id id;
    std::function<void(Args...)> fn;
  };
  std::vector<Listener> listeners_;
  Id nextId_ = 0;
};

/// An event whose listeners return routines; the raiser awaits them one after another.
template <class... Args>
class RoutineEvent {
 public:
  using Id = int;
  Id Subscribe(std::function<Routine(Args...)> fn) {
    listeners_.push_back({++nextId_, std::move(fn)});
    return nextId_;
  }
  void Unsubscribe(Id id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](auto& l) { return l.id == id; }),
                     listeners_.end());
  }
  void Clear() { listeners_.clear(); }
  bool Empty() const { return listeners_.empty(); }

  /// Runs every listener's routine to completion, in subscription order.
  Routine Invoke(Args... args) const {
    auto copy = listeners_;  // kept in this frame, so each callable outlives its routine
    for (auto& l : copy) co_await l.fn(args...);
  }

 private:
  struct Listener {
    Id id;
    std::function<Routine(Args...)> fn;
  };
  std::vector<Listener> listeners_;
  Id nextId_ = 0;
};

}  // namespace vt
