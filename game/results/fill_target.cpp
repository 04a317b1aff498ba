/*
 * Eases a bar's fill towards `fillTarget` once per update and moves the markers along with it,
 * carrying `velocity` from frame to frame so that a target changed midway bends the motion, while
 * `Reset` skips the easing.
 */
#include "game/results/fill_target.h"

#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include <algorithm>

namespace vt {

namespace {
// Critically damped smoothing towards a target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // Reaching or passing the target ends the motion exactly on it. From 0.2 towards 0.5, a step to
  // 0.52 becomes 0.5 with the velocity cleared, so the bar does not swing back.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}
}  // namespace

void FillTarget::OnEnable() {
  // Adopting the fill already shown keeps the bar still until a new target is set.
  if (image) fillTarget = image->fillAmount;
}

void FillTarget::Reset(float fill) {
  fillTarget = fill;
  velocity = 0;
  if (image) image->fillAmount = fill;
  PlaceImages(fill);
}

void FillTarget::Update() {
  if (!image) return;
  image->fillAmount = SmoothDamp(image->fillAmount, fillTarget, velocity, smoothTime, Time::deltaTime);
  PlaceImages(image->fillAmount);
}

void FillTarget::PlaceImages(float fill) {
  if (!image) return;
  auto* bar = image->GetNode()->GetComponent<RectTransform>();
  if (!bar) return;
  const float width = bar->sizeDelta.x;
  for (auto& m : moveImages) {
    if (!m) continue;
    m->SetAnchoredPosition({width * fill, m->AnchoredPosition().y});
  }
}

}  // namespace vt
