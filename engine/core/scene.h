#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace vt {

class Node;

/// A named scene: the root nodes it owns.
class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  const std::string& Name() const { return name_; }
  size_t RootCount() const { return roots_.size(); }
  Node* Root(size_t i) const { return roots_[i].get(); }
  /// A node by path from the roots ("Canvas/Panel").
  Node* Find(std::string_view path) const;

 private:
  friend class Node;
  friend class World;
  std::string name_;
  std::vector<std::unique_ptr<Node>> roots_;
};

/// Progress of a queued scene load or unload; routines can `co_await` it.
class AsyncOperation {
 public:
  struct State {
    bool isDone = false;
    float progress = 0;
  };
  AsyncOperation() : state_(std::make_shared<State>()) {}
  bool IsDone() const { return state_->isDone; }
  float Progress() const { return state_->progress; }
  const std::shared_ptr<State>& GetState() const { return state_; }

  /// `co_await op` polls once per frame until the operation is done.
  WaitAwaiter operator co_await() const {
    if (state_->isDone) return WaitAwaiter{WaitKind::None, 0, {}};
    auto s = state_;
    return Wait::UntilFunction([s] { return s->isDone; });
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vt
