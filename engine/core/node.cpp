/*
 * Keeps the scene tree and derives two things down it: whether a node is active, and its world
 * transform. A node is owned by its parent's children_ or, as a root, by its scene's roots_.
 * Activity is pushed down at once, running component callbacks on the way. Transforms are pulled:
 * setters store local values and MarkDirty flags the whole subtree, then the first world getter
 * rebuilds the cache through the parents.
 */
#include "engine/core/node.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace vt {

Node* Node::Create(std::string name, Node* parent) {
  if (parent) {
    auto n = std::unique_ptr<Node>(new Node(std::move(name)));
    Node* raw = n.get();
    raw->scene_ = parent->scene_;
    raw->parent_ = parent;
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(n));
    return raw;
  }
  World* w = World::Current();
  if (!w) {
    Log::Error("Node::Create('{}') with no world", name);
    return nullptr;
  }
  return Create(std::move(name), w->SceneForNewNodes());
}

Node* Node::Create(std::string name, Scene& scene) {
  auto n = std::unique_ptr<Node>(new Node(std::move(name)));
  Node* raw = n.get();
  raw->scene_ = &scene;
  scene.roots_.push_back(std::move(n));
  return raw;
}

Node::~Node() {
  // Children first, then components: a component's destructor may still look at its node.
  children_.clear();
  components_.clear();
}

Node* Node::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& c : children_) {
    if (c->Name() != head || c->IsDestroyRequested()) continue;
    if (slash == std::string_view::npos) return c.get();
    // A matching child without the rest of the path does not end the search: with two children
    // named Turret, Turret/Barrel is still found under the second.
    if (Node* n = c->Find(path.substr(slash + 1))) return n;
  }
  return nullptr;
}

bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* n = parent_; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

Node* Node::Root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

void Node::SetParent(Node* parent, bool keepWorld) {
  // Moving a node under itself or a descendant would make a loop cut off from the scene, and walks
  // up the parents would never end.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
  Vec3 pos = Position();
  Vec3 euler = EulerAngles();
  Vec3 scale = LossyScale();

  auto& from = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
  // Ownership is taken out first, so erase drops an empty pointer and not this node.
  std::unique_ptr<Node> self = std::move(*it);
  from.erase(it);
  parent_ = parent;
  if (parent) {
    scene_ = parent->scene_;
    parent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  if (keepWorld) {
    Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
    // World scale 6 under a parent of world scale 2 gives local 3. A zero parent axis cannot be
    // divided out, so the world value is stored as it is.
    localScale_ = {ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                   ps.z != 0 ? scale.z / ps.z : scale.z};
    dirty_ = true;
    SetEulerAngles(euler);
    SetPosition(pos);
  }
  MarkDirty(nullptr);
  // Comes last, so any callbacks it triggers see the node in its new place.
  UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
}

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void Node::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_ && !destroyRequested_;
  // An unchanged result ends the walk, since descendants depend only on it and on their own flags.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  World* w = World::Current();
  // Index loops: a callback may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (now) {
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
      }
      // Awake may have deactivated the node, hence the second look at the flag. A disabled
      // component still gets Awake, but no activation.
      if (c->enabled_ && activeInHierarchy_ && w) w->ComponentActivated(c);
    } else if (w) {
      w->ComponentDeactivated(c);
    }
  }
  // Passes on the current flag and not `now`, which a callback may have overturned.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
}

void Node::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->node_ = this;
  components_.push_back(std::move(c));
  // On an inactive node Awake waits for UpdateActiveInHierarchy; on an active one it runs before
  // AddComponent returns.
  if (!activeInHierarchy_) return;
  raw->awoken_ = true;
  raw->Awake();
  if (raw->enabled_ && activeInHierarchy_)
    if (World* w = World::Current()) w->ComponentActivated(raw);
}

void Node::SetLayer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  NotifyLayerChanged();
}

void Node::NotifyLayerChanged() {
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnLayerChanged();
}

// --- transform ------------------------------------------------------------------------

Mat3 Node::LocalLinear() const { return Mat3::FromEuler(localEuler_) * Mat3::Scale(localScale_); }

// Recurses even through nodes already dirty, because their components must hear of each change.
// `source` is skipped so it does not react to its own write; nullptr skips nobody.
void Node::MarkDirty(Component* source) {
  dirty_ = true;
  for (auto& c : components_)
    if (c.get() != source) c->OnTransformChanged();
  for (auto& ch : children_) ch->MarkDirty(source);
}

const Mat3& Node::WorldRotation() const {
  if (dirty_) WorldLinear();
  return worldRotation_;
}

// Refreshes rotation, linear part and position together, parents first. Rotation is cached without
// scale so that its transpose is its inverse, which SetEulerAngles relies on.
const Mat3& Node::WorldLinear() const {
  if (!dirty_) return worldLinear_;
  Mat3 rot = Mat3::FromEuler(localEuler_);
  if (parent_) {
    worldRotation_ = parent_->WorldRotation() * rot;
    worldLinear_ = parent_->WorldLinear() * (rot * Mat3::Scale(localScale_));
    // An unrotated parent at x 10 with scale 2 puts a child with local x 3 at world x 16.
    worldPosition_ = parent_->WorldLinear() * localPosition_ + parent_->Position();
  } else {
    worldRotation_ = rot;
    worldLinear_ = rot * Mat3::Scale(localScale_);
    worldPosition_ = localPosition_;
  }
  dirty_ = false;
  return worldLinear_;
}

Vec3 Node::Position() const {
  if (dirty_) WorldLinear();
  return worldPosition_;
}

void Node::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkDirty(nullptr);
}

void Node::SetLocalEulerAngles(Vec3 e) {
  localEuler_ = e;
  MarkDirty(nullptr);
}

void Node::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkDirty(nullptr);
}

void Node::SetPosition(Vec3 p) {
  if (parent_) {
    // The reverse of the step in WorldLinear: world x 16 under that parent gives (16 - 10) / 2 =
    // 3.
    localPosition_ = parent_->WorldLinear().Inverse() * (p - parent_->Position());
  } else {
    localPosition_ = p;
  }
  MarkDirty(nullptr);
}

void Node::SetEulerAngles(Vec3 e) {
  if (parent_)
    localEuler_ = (parent_->WorldRotation().Transposed() * Mat3::FromEuler(e)).ToEuler();
  else
    localEuler_ = e;
  MarkDirty(nullptr);
}

// Physics supplies x, y and the z angle; depth and the other two angles come from the current
// world pose. The local fields are written directly, since SetPosition and SetEulerAngles would
// send two notices.
void Node::SetPoseFromPhysics(Vec2 position, float angleDegrees, Component* source) {
  Vec3 world = Position();
  Vec3 euler = EulerAngles();
  euler.z = angleDegrees;
  if (parent_) {
    localEuler_ = (parent_->WorldRotation().Transposed() * Mat3::FromEuler(euler)).ToEuler();
    localPosition_ = parent_->WorldLinear().Inverse() * (Vec3{position, world.z} - parent_->Position());
  } else {
    localEuler_ = euler;
    localPosition_ = Vec3{position, world.z};
  }
  MarkDirty(source);
}

void Node::SetLocalPoseFromPhysics(Vec3 localPosition, Vec3 localEuler, Component* source) {
  localPosition_ = localPosition;
  localEuler_ = localEuler;
  MarkDirty(source);
}

// Multiplies scales up the parent chain and ignores rotation, so under a turned, unevenly scaled
// parent the result is approximate.
Vec3 Node::LossyScale() const {
  Vec3 s = localScale_;
  for (const Node* n = parent_; n; n = n->parent_) s = Vec3::Scale(s, n->localScale_);
  return s;
}

Vec3 Node::TransformPoint(Vec3 local) const { return WorldLinear() * local + Position(); }

Vec3 Node::InverseTransformPoint(Vec3 world) const { return WorldLinear().Inverse() * (world - Position()); }

}  // namespace vt
