#pragma once
#include "engine/physics/joint2d.h"

namespace vt {

/// Two bodies pinned at a point, free to turn about it, with an optional motor and angle
/// limits (degrees, body B's angle relative to body A's since the joint was made). The
/// motor turns body B relative to body A, counter-clockwise for a positive speed.
class HingeJoint2D : public Joint2D {
 public:
  bool UseMotor() const { return useMotor_; }
  void SetUseMotor(bool use);
  JointMotor2D Motor() const { return motor_; }
  void SetMotor(JointMotor2D motor);
  bool UseLimits() const { return useLimits_; }
  void SetUseLimits(bool use);
  JointAngleLimits2D Limits() const { return limits_; }
  void SetLimits(JointAngleLimits2D limits);

  float JointAngle() const;  // degrees
  float JointSpeed() const;  // degrees per second

 protected:
  b2Joint* Create(b2World& world, b2Body* a, b2Body* b) override;

 private:
  JointMotor2D motor_;
  JointAngleLimits2D limits_;
  bool useMotor_ = false;
  bool useLimits_ = false;
};

}  // namespace vt
