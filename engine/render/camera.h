#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vec3.h"

namespace vt {

/// An orthographic camera looking down -z from its node's position (rotation is ignored).
/// Screen coordinates are pixels from the bottom-left; viewport coordinates are 0…1.
class Camera : public Component {
 public:
  enum class ClearFlags { SolidColor, Nothing };

  /// Half the visible height in world units.
  float orthographicSize = 5;
  Color backgroundColor = Color::Bytes(49, 77, 121);
  ClearFlags clearFlags = ClearFlags::SolidColor;
  /// Cameras draw in increasing depth; a later one draws over an earlier one.
  float depth = 0;
  /// Bit n set: draws renderers whose node is on layer n.
  uint32_t cullingMask = 0xFFFFFFFFu;
  /// The part of the screen it draws into, in viewport units.
  Rect rect{0, 0, 1, 1};

  float Aspect() const;
  /// Screen pixels per world unit.
  float PixelsPerUnit() const;
  /// The world rectangle it sees.
  Rect WorldBounds() const;
  Rect PixelRect() const;

  Vec3 WorldToScreenPoint(Vec3 world) const;
  /// z of the result is the camera's z plus the point's z.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// The enabled camera with the lowest depth, or null.
  static Camera* Main();
  /// Enabled cameras, in the order they were enabled.
  static const std::vector<Camera*>& AllCameras();

 private:
  void Unregister();
};

}  // namespace vt
