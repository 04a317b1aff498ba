/*
 * Builds a Box2D revolute joint from stored settings and passes later changes of motor and limits
 * straight to the live joint. The setters store the value first, so a change made while no joint
 * exists is picked up when Create runs. Angles are in degrees on this side and in radians in
 * Box2D.
 */
#include "engine/physics/hinge_joint2d.h"

#include <algorithm>

#include "engine/physics/physics_internal.h"

namespace vt {
namespace {
b2RevoluteJoint* AsHinge(b2Joint* j) { return static_cast<b2RevoluteJoint*>(j); }
}  // namespace

b2Joint* HingeJoint2D::Create(b2World& world, b2Body* a, b2Body* b) {
  b2RevoluteJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  def.localAnchorA = ToB2(Anchor());
  def.localAnchorB = ToB2(ConnectedAnchor());
  // The angle between the bodies at creation counts as zero: bodies at 10 and 40 degrees start
  // with a joint angle of 0.
  def.referenceAngle = b->GetAngle() - a->GetAngle();
  def.collideConnected = EnableCollision();
  def.enableMotor = useMotor_;
  def.motorSpeed = motor_.motorSpeed * Deg2Rad;
  def.maxMotorTorque = motor_.maxMotorTorque;
  def.enableLimit = useLimits_;
  // Box2D needs lower <= upper, so limits given as 30 and -30 become -30 to 30.
  def.lowerAngle = std::min(limits_.min, limits_.max) * Deg2Rad;
  def.upperAngle = std::max(limits_.min, limits_.max) * Deg2Rad;
  return world.CreateJoint(&def);
}

void HingeJoint2D::SetUseMotor(bool use) {
  useMotor_ = use;
  if (B2Joint()) AsHinge(B2Joint())->EnableMotor(use);
}

void HingeJoint2D::SetMotor(JointMotor2D motor) {
  motor_ = motor;
  if (!B2Joint()) return;
  AsHinge(B2Joint())->SetMotorSpeed(motor.motorSpeed * Deg2Rad);
  AsHinge(B2Joint())->SetMaxMotorTorque(motor.maxMotorTorque);
}

void HingeJoint2D::SetUseLimits(bool use) {
  useLimits_ = use;
  if (B2Joint()) AsHinge(B2Joint())->EnableLimit(use);
}

void HingeJoint2D::SetLimits(JointAngleLimits2D limits) {
  limits_ = limits;
  if (B2Joint())
    AsHinge(B2Joint())->SetLimits(std::min(limits.min, limits.max) * Deg2Rad, std::max(limits.min, limits.max) * Deg2Rad);
}

float HingeJoint2D::JointAngle() const { return B2Joint() ? AsHinge(B2Joint())->GetJointAngle() * Rad2Deg : 0.f; }
float HingeJoint2D::JointSpeed() const { return B2Joint() ? AsHinge(B2Joint())->GetJointSpeed() * Rad2Deg : 0.f; }

}  // namespace vt
