/*
 * Manages the life of the Box2D joint behind a component. Enabling the component or changing a
 * setting goes through Remake, which destroys the live joint and queues the component; the world's
 * Flush then calls Build, which creates the joint once both bodies exist. While Build has to wait,
 * pending_ stays true and the queue keeps the entry for a later Flush.
 */
#include "engine/physics/joint2d.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/physics/physics_internal.h"

namespace vt {

Joint2D::Joint2D() = default;

Joint2D::~Joint2D() {
  if (world_) {
    Unbuild();
    auto& js = PhysicsAccess::Impl(*world_).joints;
    js.erase(std::remove(js.begin(), js.end(), this), js.end());
  }
}

Rigidbody2D* Joint2D::AttachedRigidbody() const { return GetComponent<Rigidbody2D>(); }

void Joint2D::OnEnable() {
  world_ = Physics2D::Current();
  if (!world_) return;
  PhysicsAccess::Impl(*world_).joints.push_back(this);
  Remake();
}

void Joint2D::OnDisable() {
  if (!world_) return;
  Unbuild();
  pending_ = false;
  auto& js = PhysicsAccess::Impl(*world_).joints;
  js.erase(std::remove(js.begin(), js.end(), this), js.end());
  world_ = nullptr;
}

void Joint2D::Remake() {
  if (!world_) return;
  Unbuild();
  // Already queued: Build reads the settings when it runs, so several changes before one Flush
  // cost one rebuild.
  if (pending_) return;
  pending_ = true;
  auto& m = PhysicsAccess::Impl(*world_);
  m.pendingJoints.emplace_back(this);
  m.dirty = true;
}

void Joint2D::Unbuild() {
  if (joint_ && world_) {
    b2Joint* j = joint_;
    joint_ = nullptr;
    j->GetBodyA()->SetAwake(true);
    j->GetBodyB()->SetAwake(true);
    PhysicsAccess::Impl(*world_).world.DestroyJoint(j);
  }
  joint_ = nullptr;
}

void Joint2D::Build() {
  Rigidbody2D* ra = AttachedRigidbody();
  if (!ra || !ra->body_) return;
  b2Body* a = ra->body_;
  b2Body* b = nullptr;
  // The flag tells "no body was set" from "the set body was destroyed"; the reference alone is
  // null in both cases.
  if (hasConnected_) {
    Rigidbody2D* rb = connected_.Get();
    if (!rb) {
      pending_ = false;  // the connected body was destroyed: this joint has nothing to hold
      return;
    }
    if (!rb->body_ || rb == ra) return;  // wait until it is in the world
    b = rb->body_;
  } else {
    b = PhysicsAccess::Impl(*world_).ground;
  }
  // Example with unrotated bodies: anchor (1, 0) on a body at (2, 3) is world point (3, 3), which
  // a body B at (5, 3) sees as (-2, 0).
  if (autoConfigure_) connectedAnchor_ = FromB2(b->GetLocalPoint(a->GetWorldPoint(ToB2(anchor_))));
  joint_ = Create(PhysicsAccess::Impl(*world_).world, a, b);
  if (joint_) {
    joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    pending_ = false;
  }
}

void Joint2D::SetConnectedBody(Rigidbody2D* body) {
  if (hasConnected_ && connected_.Get() == body) return;
  connected_ = body;
  hasConnected_ = body != nullptr;
  Remake();
}

void Joint2D::SetAnchor(Vec2 anchor) {
  if (anchor == anchor_) return;
  anchor_ = anchor;
  Remake();
}

void Joint2D::SetConnectedAnchor(Vec2 anchor) {
  if (anchor == connectedAnchor_ && !autoConfigure_) return;
  connectedAnchor_ = anchor;
  autoConfigure_ = false;
  Remake();
}

void Joint2D::SetAutoConfigureConnectedAnchor(bool autoConfigure) {
  if (autoConfigure == autoConfigure_) return;
  autoConfigure_ = autoConfigure;
  Remake();
}

void Joint2D::SetEnableCollision(bool enable) {
  if (enable == enableCollision_) return;
  enableCollision_ = enable;
  Remake();
}

Vec2 Joint2D::ReactionForce() const {
  // Box2D wants the inverse time step, so a step of zero cannot be used; 0.02 s gives 50.
  if (!joint_ || Time::fixedDeltaTime <= 0) return {};
  return FromB2(joint_->GetReactionForce(1.f / Time::fixedDeltaTime));
}

}  // namespace vt
