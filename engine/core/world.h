#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene.h"

namespace vt {

class Component;
class Node;

/// Everything that lives: the loaded scenes, the active components, the routines and the
/// queue of deferred destroys and scene changes. One exists while an Application runs; the
/// engine reaches it through World::Current() at its edges only.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  static World* Current() { return current_; }

  // Scenes.
  using SceneBuilder = std::function<void(Scene&)>;
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasSceneBuilder(const std::string& name) const { return builders_.count(name) != 0; }
  /// Queues a load; the scene is built at the end of this frame.
  AsyncOperation LoadSceneAdditive(const std::string& name);
  /// Queues an unload; the scene's nodes are destroyed at the end of this frame.
  AsyncOperation UnloadScene(const std::string& name);
  bool IsLoaded(const std::string& name) const { return GetScene(name) != nullptr; }
  Scene* GetScene(const std::string& name) const;
  Scene* ActiveScene() const { return activeScene_; }
  void SetActiveScene(Scene* scene) { activeScene_ = scene; }
  size_t SceneCount() const { return scenes_.size(); }
  Scene* SceneAt(size_t i) const { return scenes_[i].get(); }
  /// Builds a scene at once (tests and start-up); returns it.
  Scene& CreateScene(const std::string& name);
  /// Where a parentless new node goes: the scene being built, else the active one.
  Scene& SceneForNewNodes();

  // Frame passes, called by Application in its frame order.
  void RunPendingStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  void RunApplicationPause(bool paused);
  void RunApplicationQuit();
  /// Applies due deferred destroys, then queued scene loads and unloads.
  void EndFrame();

  RoutineScheduler& Routines() { return routines_; }
  size_t ActiveComponentCount() const { return activeCount_; }

  /// Destroys now (used for deferred destroys and unloads).
  void DestroyImmediate(Object* obj);
  void QueueDestroy(Object* obj, float delay);

  // Component bookkeeping, called by Node and Component.
  void ComponentActivated(Component* c);
  void ComponentDeactivated(Component* c);

 private:
  template <class F>
  void ForEachActive(F&& f);
  void DestroyNodeNow(Node* node);
  void DestroyComponentNow(Component* c);
  void MarkDead(Node* node);

  static inline World* current_ = nullptr;
  std::map<std::string, SceneBuilder> builders_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  Scene* building_ = nullptr;
  std::vector<Component*> active_;
  size_t activeCount_ = 0;
  int iterating_ = 0;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Component>> startBatch_;
  struct DelayedDestroy {
    Ref<Object> target;
    double at;
  };
  std::vector<DelayedDestroy> destroys_;
  std::vector<Ref<Object>> dueDestroys_;
  struct DestroyScratch {
    std::vector<Node*> stack;
    std::vector<Component*> awoken;
  };
  std::vector<std::unique_ptr<DestroyScratch>> destroyScratch_;
  size_t destroyDepth_ = 0;
  struct SceneOp {
    bool load;
    std::string name;
    std::shared_ptr<AsyncOperation::State> state;
  };
  std::vector<SceneOp> sceneOps_;
  RoutineScheduler routines_;
};

}  // namespace vt
