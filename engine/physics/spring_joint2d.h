#pragma once
#include "engine/physics/joint2d.h"

namespace vt {

/// A spring between the two anchors with rest length `Distance` (taken from the bodies'
/// placement when the joint is made, unless set). Frequency 0 makes it a rigid rod.
class SpringJoint2D : public Joint2D {
 public:
  float Distance() const { return distance_; }
  /// Also switches AutoConfigureDistance off.
  void SetDistance(float distance);
  bool AutoConfigureDistance() const { return autoDistance_; }
  void SetAutoConfigureDistance(bool autoDistance);
  float Frequency() const { return frequency_; }
  void SetFrequency(float hz);
  float DampingRatio() const { return dampingRatio_; }
  void SetDampingRatio(float ratio);

 protected:
  b2Joint* Create(b2World& world, b2Body* a, b2Body* b) override;
  void ApplyStiffness() override;

 private:
  float distance_ = 1;
  bool autoDistance_ = true;
  float frequency_ = 1;
  float dampingRatio_ = 0;
};

}  // namespace vt
