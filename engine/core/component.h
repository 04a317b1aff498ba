#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace vt {

class Node;
class Collider2D;
struct Collision2D;

/// Behaviour attached to a node. Override the callbacks you need; the engine calls them:
/// Awake once (when the node is first active), OnEnable/OnDisable as it becomes active and
/// enabled or stops being so, Start before its first Update, then Update, FixedUpdate and
/// LateUpdate each frame / physics step, contact callbacks after each physics step, and
/// OnDestroy when it is destroyed.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  Node* GetNode() const { return node_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool HasStarted() const { return started_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  /// Starts a routine owned by this component: it runs at once up to its first wait and is
  /// stopped when the component is disabled or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineHandle handle) const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionStay2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D*) {}
  virtual void OnTriggerStay2D(Collider2D*) {}
  virtual void OnTriggerExit2D(Collider2D*) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  /// The node (or an ancestor) changed physics layer.
  virtual void OnLayerChanged() {}
  /// The node's world transform was set from outside (not by this component's own sync).
  virtual void OnTransformChanged() {}

 private:
  friend class Node;
  friend class World;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  int activeIndex_ = -1;        // slot in the world's list of active components
  std::vector<RoutineHandle> routines_;
};

}  // namespace vt
