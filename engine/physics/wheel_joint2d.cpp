/*
 * Builds a Box2D wheel joint: a wheel that slides along a suspension axis on a spring and can be
 * driven by a motor. The stored settings are the source of truth, so they can be set before a
 * joint exists and survive a rebuild. Spring and limits go through ApplyStiffness together because
 * a rigid mount takes over the limits; the motor is updated on its own.
 */
#include "engine/physics/wheel_joint2d.h"

#include <cmath>

#include "engine/physics/physics_internal.h"

namespace vt {
namespace {
b2WheelJoint* AsWheel(b2Joint* j) { return static_cast<b2WheelJoint*>(j); }
}  // namespace

b2Joint* WheelJoint2D::Create(b2World& world, b2Body* a, b2Body* b) {
  b2WheelJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  def.localAnchorA = ToB2(Anchor());
  def.localAnchorB = ToB2(ConnectedAnchor());
  float angle = suspension_.angle * Deg2Rad;
  // The axis is fixed in the first body's frame and turns with it; 90 degrees gives (0, 1),
  // straight up for an unrotated body.
  def.localAxisA.Set(std::cos(angle), std::sin(angle));
  def.collideConnected = EnableCollision();
  def.enableMotor = useMotor_;
  def.motorSpeed = motor_.motorSpeed * Deg2Rad;
  def.maxMotorTorque = motor_.maxMotorTorque;
  def.enableLimit = useLimits_;
  // Box2D needs lower <= upper, so limits given the wrong way round are sorted: 0.2 and -0.1
  // become -0.1 to 0.2.
  def.lowerTranslation = std::min(limits_.min, limits_.max);
  def.upperTranslation = std::max(limits_.min, limits_.max);
  b2Joint* j = world.CreateJoint(&def);
  // B2Joint() is not set yet; apply the spring to the new joint directly.
  b2Joint* saved = j;
  float stiffness = 0, damping = 0;
  b2LinearStiffness(stiffness, damping, suspension_.frequency, suspension_.dampingRatio, a, b);
  AsWheel(saved)->SetStiffness(stiffness);
  AsWheel(saved)->SetDamping(damping);
  if (suspension_.frequency <= 0) {
    // No spring at all would let the wheel drop off its axis; frequency 0 means a stiff mount.
    AsWheel(saved)->SetLimits(0, 0);
    AsWheel(saved)->EnableLimit(true);
  }
  return j;
}

// Rewrites the limits as well as the spring. At frequency 0 or below the travel is locked to 0
// even when limits are off; raising the frequency later brings the stored limits and `useLimits_`
// back.
void WheelJoint2D::ApplyStiffness() {
  if (!B2Joint()) return;
  auto* j = AsWheel(B2Joint());
  float stiffness = 0, damping = 0;
  b2LinearStiffness(stiffness, damping, suspension_.frequency, suspension_.dampingRatio, j->GetBodyA(), j->GetBodyB());
  j->SetStiffness(stiffness);
  j->SetDamping(damping);
  bool rigid = suspension_.frequency <= 0;
  if (rigid) j->SetLimits(0, 0);
  else j->SetLimits(std::min(limits_.min, limits_.max), std::max(limits_.min, limits_.max));
  j->EnableLimit(rigid || useLimits_);
}

void WheelJoint2D::SetSuspension(JointSuspension2D suspension) {
  bool axisChanged = suspension.angle != suspension_.angle;
  bool springChanged = suspension.frequency != suspension_.frequency || suspension.dampingRatio != suspension_.dampingRatio;
  suspension_ = suspension;
  // A rebuild also picks up a changed spring, since Create reads the `suspension_` stored just
  // above.
  if (axisChanged) Remake();  // Box2D keeps the axis fixed for a joint's life
  else if (springChanged) ApplyStiffness();
}

void WheelJoint2D::SetSuspensionFrequency(float hz) {
  JointSuspension2D s = suspension_;
  s.frequency = hz;
  SetSuspension(s);
}

void WheelJoint2D::SetSuspensionDampingRatio(float ratio) {
  JointSuspension2D s = suspension_;
  s.dampingRatio = ratio;
  SetSuspension(s);
}

void WheelJoint2D::SetMotor(JointMotor2D motor) {
  motor_ = motor;
  if (!B2Joint()) return;
  auto* j = AsWheel(B2Joint());
  // Compared in Box2D's units. Repeating the same command every frame leaves the joint alone, so
  // it does not keep resting bodies awake.
  if (j->GetMotorSpeed() != motor.motorSpeed * Deg2Rad || j->GetMaxMotorTorque() != motor.maxMotorTorque) {
    j->SetMotorSpeed(motor.motorSpeed * Deg2Rad);
    j->SetMaxMotorTorque(motor.maxMotorTorque);
  }
}

void WheelJoint2D::SetMotorSpeed(float degreesPerSecond) {
  JointMotor2D m = motor_;
  m.motorSpeed = degreesPerSecond;
  SetMotor(m);
}

void WheelJoint2D::SetMaxMotorTorque(float torque) {
  JointMotor2D m = motor_;
  m.maxMotorTorque = torque;
  SetMotor(m);
}

void WheelJoint2D::SetUseMotor(bool use) {
  useMotor_ = use;
  if (B2Joint()) AsWheel(B2Joint())->EnableMotor(use);
}

void WheelJoint2D::SetUseLimits(bool use) {
  useLimits_ = use;
  // Not passed straight to EnableLimit, since that would free a rigid mount when limits are
  // switched off.
  ApplyStiffness();
}

void WheelJoint2D::SetLimits(JointTranslationLimits2D limits) {
  limits_ = limits;
  ApplyStiffness();
}

float WheelJoint2D::JointTranslation() const { return B2Joint() ? AsWheel(B2Joint())->GetJointTranslation() : 0.f; }
float WheelJoint2D::JointSpeed() const {
  return B2Joint() ? AsWheel(B2Joint())->GetJointAngularSpeed() * Rad2Deg : 0.f;
}
float WheelJoint2D::MotorTorque(float dt) const {
  // Box2D wants the inverse time step to turn the step's impulse into torque: dt 0.02 passes 50. A
  // dt of zero or less gives 0 instead of a division by zero.
  return B2Joint() && dt > 0 ? AsWheel(B2Joint())->GetMotorTorque(1.f / dt) : 0.f;
}

}  // namespace vt
