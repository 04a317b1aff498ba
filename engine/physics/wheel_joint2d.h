#pragma once
#include "engine/physics/joint2d.h"

namespace vt {

/// A wheel on a sprung suspension with a motor. Body A is the chassis (this node), body B the
/// wheel. A positive motor speed turns the wheel counter-clockwise, which rolls a vehicle
/// towards −x. The suspension spring comes from frequency and damping ratio through
/// b2LinearStiffness (the two bodies' combined mass), so it is recomputed when masses change.
class WheelJoint2D : public Joint2D {
 public:
  JointSuspension2D Suspension() const { return suspension_; }
  void SetSuspension(JointSuspension2D suspension);
  void SetSuspensionFrequency(float hz);
  void SetSuspensionDampingRatio(float ratio);
  JointMotor2D Motor() const { return motor_; }
  void SetMotor(JointMotor2D motor);
  /// Degrees per second.
  float MotorSpeed() const { return motor_.motorSpeed; }
  void SetMotorSpeed(float degreesPerSecond);
  void SetMaxMotorTorque(float torque);
  bool UseMotor() const { return useMotor_; }
  void SetUseMotor(bool use);
  bool UseLimits() const { return useLimits_; }
  void SetUseLimits(bool use);
  JointTranslationLimits2D Limits() const { return limits_; }
  void SetLimits(JointTranslationLimits2D limits);

  /// How far the wheel has moved along the suspension axis from the anchor (units).
  float JointTranslation() const;
  /// The wheel's spin relative to the chassis, degrees per second.
  float JointSpeed() const;
  float MotorTorque(float dt) const;

 protected:
  b2Joint* Create(b2World& world, b2Body* a, b2Body* b) override;
  void ApplyStiffness() override;

 private:
  JointSuspension2D suspension_;
  JointMotor2D motor_;
  JointTranslationLimits2D limits_;
  bool useMotor_ = true;
  bool useLimits_ = false;
};

}  // namespace vt
