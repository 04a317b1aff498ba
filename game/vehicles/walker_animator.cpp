/*
 * Advances one shared cycle by speed and time and turns it into a sine swing per leg; when not
 * walking, legs sit at their rest angle.
 */
#include "game/vehicles/walker_animator.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"

namespace vt {

void WalkerAnimator::Update() {
  if (stopped) return;
  if (IsWalking) cycle += Speed * Time::deltaTime;
  for (Leg& leg : legs) {
    if (!leg.node) continue;
    const float a = IsWalking ? std::sin((cycle + leg.phase) * 2 * Mathf::PI) * swing : 0.f;
    Vec3 r = leg.node->LocalEulerAngles();
    r.z = leg.restAngle + a;
    leg.node->SetLocalEulerAngles(r);
  }
}

}  // namespace vt
