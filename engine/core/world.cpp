/*
 * Takes components through their life: activation lists them, a start pass readies them, update
 * passes call them in list order, and EndFrame carries out queued destroys, then queued scene
 * loads and unloads. Deactivation only blanks a component's entry in the active list, and the gaps
 * close when no pass is iterating, so callbacks may enable or disable components mid-pass.
 * Destroying a node disables its subtree, calls OnDestroy on its awoken components and frees it
 * last.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"

namespace vt {

World::World() {
  // Sounds and effects queue destroys and starts all match long: room up front.
  destroys_.reserve(256);
  dueDestroys_.reserve(64);
  pendingStart_.reserve(64);
  startBatch_.reserve(64);
  if (current_) Log::Warn("a second World replaces the current one");
  current_ = this;
}

World::~World() {
  // Routines unwind while the nodes they may use still exist; the second StopAll catches those
  // started by callbacks during teardown.
  routines_.StopAll();
  while (!scenes_.empty()) {
    Scene* s = scenes_.back().get();
    while (!s->roots_.empty()) DestroyNodeNow(s->roots_.back().get());
    scenes_.pop_back();
  }
  routines_.StopAll();
  // A newer world that took over stays current.
  if (current_ == this) current_ = nullptr;
}

// --- scenes ---------------------------------------------------------------------------

void World::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

// Only queues the request: EndFrame builds the scene and then marks the operation done.
AsyncOperation World::LoadSceneAdditive(const std::string& name) {
  AsyncOperation op;
  sceneOps_.push_back({true, name, op.GetState()});
  return op;
}

AsyncOperation World::UnloadScene(const std::string& name) {
  AsyncOperation op;
  sceneOps_.push_back({false, name, op.GetState()});
  return op;
}

Scene* World::GetScene(const std::string& name) const {
  for (auto& s : scenes_)
    if (s->Name() == name) return s.get();
  return nullptr;
}

Scene& World::CreateScene(const std::string& name) {
  scenes_.push_back(std::make_unique<Scene>(name));
  Scene& s = *scenes_.back();
  if (!activeScene_) activeScene_ = &s;
  auto it = builders_.find(name);
  if (it != builders_.end()) {
    // A builder may create another scene, so the outer one is restored afterwards for its
    // remaining nodes.
    Scene* previous = building_;
    building_ = &s;
    it->second(s);
    building_ = previous;
  }
  return s;
}

// A scene under construction takes precedence over the active one; with neither, a default scene
// is created.
Scene& World::SceneForNewNodes() {
  if (building_) return *building_;
  if (activeScene_) return *activeScene_;
  return CreateScene("Default");
}

// --- component bookkeeping ------------------------------------------------------------

void World::ComponentActivated(Component* c) {
  if (c->enabledCalled_ || c->destroyRequested_) return;
  // Set before OnEnable, so a nested activation of the same component returns early.
  c->enabledCalled_ = true;
  c->activeIndex_ = static_cast<int>(active_.size());
  active_.push_back(c);
  ++activeCount_;
  if (!c->started_) pendingStart_.emplace_back(c);
  c->OnEnable();
}

void World::ComponentDeactivated(Component* c) {
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  // Blanked rather than erased, because a running pass and the other components' activeIndex_ rely
  // on fixed positions.
  if (c->activeIndex_ >= 0) active_[c->activeIndex_] = nullptr;
  c->activeIndex_ = -1;
  --activeCount_;
  c->OnDisable();
  c->StopAllRoutines();
}

template <class F>
void World::ForEachActive(F&& f) {
  ++iterating_;
  size_t n = active_.size();  // components enabled during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Component* c = active_[i];
    if (!c || !c->started_) continue;
    try {
      f(c);
    } catch (const std::exception& e) {
      Log::Error("'{}' threw: {}", c->GetNode() ? c->GetNode()->Name() : std::string("?"), e.what());
    }
  }
  // Closes gaps once the outermost pass ends. With five entries and two blanks, activeCount_ is 3,
  // so the three live components move up in order and get new indices.
  if (--iterating_ == 0 && active_.size() != activeCount_) {
    size_t w = 0;
    for (Component* c : active_)
      if (c) {
        c->activeIndex_ = static_cast<int>(w);
        active_[w++] = c;
      }
    active_.resize(w);
  }
}

void World::RunPendingStarts() {
  // Start may activate more components, and these are started within the same call.
  while (!pendingStart_.empty()) {
    // Swap with a kept buffer: both lists keep their capacity, so steady play allocates nothing.
    startBatch_.clear();
    startBatch_.swap(pendingStart_);
    for (auto& ref : startBatch_) {
      Component* c = ref.Get();
      // A component disabled before its start is dropped here; ComponentActivated queues it again
      // when it is re-enabled.
      if (!c || c->started_ || !c->enabledCalled_) continue;
      // Set before the call, so a Start that throws is not tried again.
      c->started_ = true;
      try {
        c->Start();
      } catch (const std::exception& e) {
        Log::Error("'{}' Start threw: {}", c->GetNode()->Name(), e.what());
      }
    }
  }
}

void World::RunFixedUpdate() { ForEachActive([](Component* c) { c->FixedUpdate(); }); }
void World::RunUpdate() { ForEachActive([](Component* c) { c->Update(); }); }
void World::RunLateUpdate() { ForEachActive([](Component* c) { c->LateUpdate(); }); }

void World::RunApplicationPause(bool paused) {
  ForEachActive([paused](Component* c) { c->OnApplicationPause(paused); });
}

void World::RunApplicationQuit() {
  ForEachActive([](Component* c) { c->OnApplicationQuit(); });
}

// --- destruction ----------------------------------------------------------------------

void World::QueueDestroy(Object* obj, float delay) {
  // An undelayed request is marked at once and is due at any time. A delayed one stays unmarked,
  // so a later Destroy can overtake it: queued at time 10 with delay 2 it is due at 12, but an
  // undelayed request at 11 wins and EndFrame discards the older entry.
  if (delay <= 0) {
    obj->destroyRequested_ = true;
    destroys_.push_back({Ref<Object>(obj), -std::numeric_limits<double>::infinity()});
  } else {
    destroys_.push_back({Ref<Object>(obj), Time::time + delay});
  }
}

void World::DestroyImmediate(Object* obj) {
  if (!obj || !obj->life_->alive) return;
  if (auto* n = dynamic_cast<Node*>(obj))
    DestroyNodeNow(n);
  else if (auto* c = dynamic_cast<Component*>(obj))
    DestroyComponentNow(c);
}

void World::MarkDead(Node* node) {
  node->destroyRequested_ = true;
  for (auto& c : node->components_) c->destroyRequested_ = true;
  for (auto& ch : node->children_) MarkDead(ch.get());
}

void World::DestroyNodeNow(Node* node) {
  // Disable the subtree, then tell every awoken component, then free it.
  node->UpdateActiveInHierarchy(false);
  // Scratch lists per nesting depth (OnDestroy may destroy more at once): kept, so destroying
  // pooled effects and sounds allocates nothing once warm.
  if (destroyDepth_ >= destroyScratch_.size()) destroyScratch_.push_back(std::make_unique<DestroyScratch>());
  // The lists are held by pointer, so this reference survives when a nested destroy grows
  // destroyScratch_.
  DestroyScratch& scratch = *destroyScratch_[destroyDepth_];
  struct DepthGuard {
    size_t& depth;
    ~DepthGuard() { --depth; }
  } guard{++destroyDepth_};
  std::vector<Node*>& stack = scratch.stack;
  std::vector<Component*>& awoken = scratch.awoken;
  stack.assign(1, node);
  awoken.clear();
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    for (auto& c : n->components_)
      if (c->awoken_) awoken.push_back(c.get());
    for (auto& ch : n->children_) stack.push_back(ch.get());
  }
  // Marked before any OnDestroy runs, so a Destroy call from there on part of this subtree does
  // nothing.
  MarkDead(node);
  for (Component* c : awoken) {
    try {
      c->OnDestroy();
    } catch (const std::exception& e) {
      Log::Error("OnDestroy threw: {}", e.what());
    }
  }
  auto& owner = node->parent_ ? node->parent_->children_ : node->scene_->roots_;
  // Searched only now, since the callbacks may have changed the owner's list.
  auto it = std::find_if(owner.begin(), owner.end(), [&](auto& p) { return p.get() == node; });
  if (it != owner.end()) {
    // Held until the block ends, so destructors run after the owner's list has already dropped the
    // node.
    std::unique_ptr<Node> dead = std::move(*it);
    owner.erase(it);
  }
}

void World::DestroyComponentNow(Component* c) {
  ComponentDeactivated(c);
  c->destroyRequested_ = true;
  if (c->awoken_) c->OnDestroy();
  Node* n = c->node_;
  auto it = std::find_if(n->components_.begin(), n->components_.end(), [&](auto& p) { return p.get() == c; });
  if (it != n->components_.end()) {
    std::unique_ptr<Component> dead = std::move(*it);
    n->components_.erase(it);
  }
}

void World::EndFrame() {
  // OnDestroy may destroy more; keep going until nothing due is left.
  for (int round = 0; round < 16 && !destroys_.empty(); ++round) {
    dueDestroys_.clear();
    size_t kept = 0;
    for (auto& d : destroys_) {
      if (!d.target) continue;
      if (d.at <= Time::time)
        dueDestroys_.push_back(std::move(d.target));
      else
        destroys_[kept++] = std::move(d);
    }
    // Trimmed before any callback runs, because callbacks may append new requests.
    destroys_.resize(kept);
    if (dueDestroys_.empty()) break;
    // Get is checked again for each target, as an earlier one may have freed it along with its
    // subtree.
    for (size_t i = 0; i < dueDestroys_.size(); ++i)
      if (Object* o = dueDestroys_[i].Get()) DestroyImmediate(o);
  }
  dueDestroys_.clear();

  // Requests made by builders or callbacks during this loop go to a fresh list and wait for the
  // next EndFrame.
  auto ops = std::move(sceneOps_);
  sceneOps_.clear();
  for (auto& op : ops) {
    if (op.load) {
      if (!builders_.count(op.name)) Log::Error("no scene named '{}'", op.name);
      else CreateScene(op.name);
    } else {
      auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s->Name() == op.name; });
      if (it == scenes_.end()) {
        Log::Warn("unload of scene '{}' that is not loaded", op.name);
      } else {
        Scene* s = it->get();
        while (!s->roots_.empty()) DestroyNodeNow(s->roots_.back().get());
        // Found again because OnDestroy callbacks may have changed scenes_ and invalidated the
        // first iterator.
        auto pos = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == s; });
        scenes_.erase(pos);
        if (activeScene_ == s) activeScene_ = scenes_.empty() ? nullptr : scenes_.front().get();
      }
    }
    // Failed requests are completed too, so a routine awaiting one does not wait forever.
    op.state->progress = 1;
    op.state->isDone = true;
  }
}

}  // namespace vt

namespace vt::Wait {
// An invalid or stale handle counts as ended, so the wait then lasts only until the next frame
// pass.
WaitAwaiter ForRoutine(RoutineHandle handle) {
  return UntilFunction([handle] {
    World* w = World::Current();
    return !w || !w->Routines().IsRunning(handle);
  });
}
}  // namespace vt::Wait
