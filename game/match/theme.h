#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vec3.h"

namespace vt {

class MeshRenderer;
class PolygonCollider2D;

/// One background layer of a level: how much of the camera's motion it follows, its constant
/// drift, and its bounds (the x size is the width the copies tile by).
class ParallaxLayer : public Component {
 public:
  Vec3 moveSpeedRelativeToCamera;
  /// Drift in world units per second of game time (applied every frame).
  Vec3 movePerFrame;
  Rect bounds;

  /// Copies the bounds of the layer's sprite into `bounds`.
  void UseSpriteBounds();
  float Width() const { return bounds.width; }
};

/// The terrain objects of a level scene: the ground surface mesh, the darker band under it,
/// the ground's collider and the background layers, back to front.
class Theme : public Component {
 public:
  MeshRenderer* groundMesh = nullptr;
  MeshRenderer* middleGroundMesh = nullptr;
  PolygonCollider2D* groundCollider = nullptr;
  std::vector<ParallaxLayer*> layers;
  /// What the background camera clears to under the sky.
  Color backgroundColor = Color::Black();

};

}  // namespace vt
