#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/mat3.h"
#include "engine/math/vec3.h"

namespace vt {

class Scene;

/// A scene object: name, active flag, parent and children, a transform (position with depth
/// in z, Euler rotation in degrees, scale), a physics layer and components.
class Node final : public Object {
 public:
  /// A new node under `parent`, or a root of the scene being built (else the active scene).
  static Node* Create(std::string name, Node* parent = nullptr);
  static Node* Create(std::string name, Scene& scene);
  Node* CreateChild(std::string name) { return Create(std::move(name), this); }
  ~Node() override;

  // Hierarchy.
  Node* Parent() const { return parent_; }
  Scene* GetScene() const { return scene_; }
  size_t ChildCount() const { return children_.size(); }
  Node* Child(size_t i) const { return children_[i].get(); }
  /// A descendant by slash-separated path of names ("Turret/Barrel").
  Node* Find(std::string_view path) const;
  /// Moves under a new parent (nullptr: a root of the same scene). With keepWorld the world
  /// position, rotation and scale stay as they were.
  void SetParent(Node* parent, bool keepWorld = true);
  bool IsChildOf(const Node* ancestor) const;
  Node* Root();

  // Activity.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Physics layer (0…31).
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  // Transform, local.
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Vec3 LocalEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vec3 e);
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  // Transform, world.
  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Vec3 EulerAngles() const { return WorldRotation().ToEuler(); }
  void SetEulerAngles(Vec3 e);
  /// The world z angle in degrees (the 2D rotation).
  float Rotation2D() const { return EulerAngles().z; }
  Vec3 LossyScale() const;
  Vec3 Right() const { return WorldRotation() * Vec3{1, 0, 0}; }
  Vec3 Up() const { return WorldRotation() * Vec3{0, 1, 0}; }
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return WorldRotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return WorldRotation().Transposed() * world; }
  const Mat3& WorldRotation() const;
  const Mat3& WorldLinear() const;  // rotation and scale

  /// Sets the world pose without telling this node's own components (physics writing back).
  void SetPoseFromPhysics(Vec2 position, float angleDegrees, Component* source);
  /// The same for a pose physics already worked out in local terms: one change notice.
  void SetLocalPoseFromPhysics(Vec3 localPosition, Vec3 localEuler, Component* source);

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyRequested()) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyRequested()) out.push_back(t);
    for (auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }
  size_t ComponentCount() const { return components_.size(); }
  Component* ComponentAt(size_t i) const { return components_[i].get(); }

 private:
  friend class World;
  friend class Scene;
  explicit Node(std::string name) : Object(std::move(name)) {}
  void Attach(std::unique_ptr<Component> c);
  void UpdateActiveInHierarchy(bool parentActive);
  void MarkDirty(Component* source);
  void NotifyLayerChanged();
  Mat3 LocalLinear() const;

  Scene* scene_ = nullptr;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  int layer_ = 0;
  Vec3 localPosition_{};
  Vec3 localEuler_{};
  Vec3 localScale_{1, 1, 1};
  mutable bool dirty_ = true;
  mutable Mat3 worldRotation_;
  mutable Mat3 worldLinear_;
  mutable Vec3 worldPosition_;
};

template <class T>
T* Component::GetComponent() const { return node_ ? node_->GetComponent<T>() : nullptr; }
template <class T>
T* Component::GetComponentInParent() const { return node_ ? node_->GetComponentInParent<T>() : nullptr; }
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return node_ ? node_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}

}  // namespace vt
