#pragma once
#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/routine.h"

namespace vt {

/// A multicast event. Raising with no listener is a no-op; listeners may unsubscribe (or add
/// others) while it is being raised — changes apply to the next raise. Raising copies nothing:
/// listeners added meanwhile wait in a side list and removed ones are only marked until the
/// outermost raise ends.
template <class... Args>
class Event {
 public:
  using Id = int;
  Id Subscribe(std::function<void(Args...)> fn) {
    (depth_ > 0 ? added_ : listeners_).push_back({++nextId_, std::move(fn), 0});
    return nextId_;
  }
  void Unsubscribe(Id id) {
    auto matches = [&](auto& l) { return l.id == id; };
    added_.erase(std::remove_if(added_.begin(), added_.end(), matches), added_.end());
    if (depth_ == 0) {
      listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), matches), listeners_.end());
      return;
    }
    for (auto& l : listeners_)
      if (l.id == id && l.removedIn == 0) {
        l.removedIn = raises_;
        pruned_ = true;
      }
  }
  void Clear() {
    added_.clear();
    if (depth_ == 0) {
      listeners_.clear();
      return;
    }
    for (auto& l : listeners_)
      if (l.removedIn == 0) l.removedIn = raises_;
    pruned_ = true;
  }
  bool Empty() const { return Count() == 0; }
  size_t Count() const {
    size_t n = added_.size();
    for (auto& l : listeners_) n += l.removedIn == 0 ? 1 : 0;
    return n;
  }
  void Invoke(Args... args) const {
    if (listeners_.empty()) return;
    const unsigned raise = ++raises_;
    const size_t count = listeners_.size();
    ++depth_;
    // A listener removed during this raise (or an enclosing one) still hears it.
    for (size_t i = 0; i < count; ++i)
      if (listeners_[i].removedIn == 0 || listeners_[i].removedIn >= raise) listeners_[i].fn(args...);
    if (--depth_ == 0) Settle();
  }

 private:
  struct Listener {
    Id id;
    std::function<void(Args...)> fn;
    unsigned removedIn;  // the raise it was removed during, 0 while subscribed
  };
  void Settle() const {
    if (pruned_) {
      listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](auto& l) { return l.removedIn != 0; }),
                       listeners_.end());
      pruned_ = false;
    }
    if (!added_.empty()) {
      for (auto& l : added_) listeners_.push_back(std::move(l));
      added_.clear();
    }
  }
  mutable std::vector<Listener> listeners_;
  mutable std::vector<Listener> added_;  // subscribed while a raise runs
  mutable unsigned raises_ = 0;
  mutable int depth_ = 0;
  mutable bool pruned_ = false;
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
