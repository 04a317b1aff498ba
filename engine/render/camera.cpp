/*
 * Converts points between world, screen and viewport space for an orthographic camera, and keeps a
 * list of the enabled cameras. The conversions all start from the pixel rectangle, which is
 * recomputed from the current screen size on each call, so nothing goes stale after a resize.
 * World and viewport points convert by way of screen pixels.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/render/screen.h"

namespace vt {
namespace {
// Holds plain pointers that it does not own, so a camera has to leave the list before it is
// destroyed.
std::vector<Camera*>& Registry() {
  static std::vector<Camera*> all;
  return all;
}
}  // namespace

float Camera::Aspect() const {
  const Rect pr = PixelRect();
  return pr.height > 0 ? pr.width / pr.height : 1.f;
}

Rect Camera::PixelRect() const {
  const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

// A 720-pixel height with a half-height of 5 gives 720 / 10 = 72 pixels per unit. The lower limit
// keeps a zero size from dividing by zero.
float Camera::PixelsPerUnit() const { return PixelRect().height / (2.f * std::max(orthographicSize, 1e-4f)); }

Rect Camera::WorldBounds() const {
  const Vec3 p = GetNode()->Position();
  const float hh = orthographicSize, hw = orthographicSize * Aspect();
  return {p.x - hw, p.y - hh, 2 * hw, 2 * hh};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Rect pr = PixelRect();
  const float ppu = PixelsPerUnit();
  const Vec3 p = GetNode()->Position();
  // With 72 pixels per unit on a 1280 by 720 screen, a point one unit right of the camera lands at
  // x = 640 + 72 = 712.
  return {pr.x + pr.width * 0.5f + (world.x - p.x) * ppu, pr.y + pr.height * 0.5f + (world.y - p.y) * ppu,
          world.z - p.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Rect pr = PixelRect();
  const float ppu = PixelsPerUnit();
  const Vec3 p = GetNode()->Position();
  return {p.x + (screen.x - pr.x - pr.width * 0.5f) / ppu, p.y + (screen.y - pr.y - pr.height * 0.5f) / ppu,
          p.z + screen.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
  const Rect pr = PixelRect();
  return {pr.width > 0 ? (s.x - pr.x) / pr.width : 0.f, pr.height > 0 ? (s.y - pr.y) / pr.height : 0.f, s.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
  const Rect pr = PixelRect();
  return {pr.x + v.x * pr.width, pr.y + v.y * pr.height, v.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const { return ScreenToViewportPoint(WorldToScreenPoint(world)); }
Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const { return ScreenToWorldPoint(ViewportToScreenPoint(viewport)); }

void Camera::OnEnable() {
  auto& all = Registry();
  // The search keeps a repeated enable from listing the camera twice.
  if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}
void Camera::Unregister() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}
void Camera::OnDisable() { Unregister(); }
void Camera::OnDestroy() { Unregister(); }

Camera* Camera::Main() {
  Camera* best = nullptr;
  // The strict comparison lets the camera enabled first win when depths are equal.
  for (auto* c : Registry())
    if (!best || c->depth < best->depth) best = c;
  return best;
}

// This is the live list, so enabling or disabling a camera while looping over it invalidates the
// loop's iterators.
const std::vector<Camera*>& Camera::AllCameras() { return Registry(); }

}  // namespace vt
