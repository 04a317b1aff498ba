/*
 * Builds a Box2D distance joint that acts as a spring, or as a rigid rod when the frequency is
 * zero or below. Create reads the stored settings; later changes either retune the live joint
 * through ApplyStiffness or rebuild it with Remake.
 */
#include "engine/physics/spring_joint2d.h"

#include <algorithm>
#include <cfloat>

#include "engine/physics/physics_internal.h"

namespace vt {
namespace {
b2DistanceJoint* AsDistance(b2Joint* j) { return static_cast<b2DistanceJoint*>(j); }
}  // namespace

b2Joint* SpringJoint2D::Create(b2World& world, b2Body* a, b2Body* b) {
  b2DistanceJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  def.localAnchorA = ToB2(Anchor());
  def.localAnchorB = ToB2(ConnectedAnchor());
  if (autoDistance_)
    distance_ = (a->GetWorldPoint(def.localAnchorA) - b->GetWorldPoint(def.localAnchorB)).Length();
  def.length = std::max(distance_, b2_linearSlop);
  def.collideConnected = EnableCollision();
  bool rigid = frequency_ <= 0;
  // Equal limits hold a rod at its length; a spring may stretch freely.
  def.minLength = rigid ? def.length : 0.f;
  def.maxLength = rigid ? def.length : FLT_MAX;
  b2LinearStiffness(def.stiffness, def.damping, std::max(frequency_, 0.f), dampingRatio_, a, b);
  return world.CreateJoint(&def);
}

void SpringJoint2D::ApplyStiffness() {
  if (!B2Joint()) return;
  auto* j = AsDistance(B2Joint());
  float stiffness = 0, damping = 0;
  b2LinearStiffness(stiffness, damping, std::max(frequency_, 0.f), dampingRatio_, j->GetBodyA(), j->GetBodyB());
  j->SetStiffness(stiffness);
  j->SetDamping(damping);
}

void SpringJoint2D::SetDistance(float distance) {
  distance_ = distance;
  autoDistance_ = false;
  Remake();
}

void SpringJoint2D::SetAutoConfigureDistance(bool autoDistance) {
  if (autoDistance == autoDistance_) return;
  autoDistance_ = autoDistance;
  Remake();
}

void SpringJoint2D::SetFrequency(float hz) {
  if (hz == frequency_) return;
  // The length limits are set only in Create, so going from 2 Hz to 0 needs a new joint, while 2
  // to 4 just retunes.
  bool rigidChanged = (hz <= 0) != (frequency_ <= 0);
  frequency_ = hz;
  if (rigidChanged) Remake();
  else ApplyStiffness();
}

void SpringJoint2D::SetDampingRatio(float ratio) {
  dampingRatio_ = ratio;
  ApplyStiffness();
}

}  // namespace vt
