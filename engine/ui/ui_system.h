#pragma once
#include <vector>

#include "engine/app/engine_system.h"
#include "engine/core/object.h"
#include "engine/math/vec2.h"

namespace vt {

class Canvas;
class Graphic;
class PointerTarget;
class RenderContext;
class RenderSystem;

/// The UI's turn in the frame: after InputSystem it lays out every canvas and hands this
/// frame's pointer events to controls; it draws the canvases as an overlay of the render
/// system (none on a headless run without one).
class UISystem : public EngineSystem {
 public:
  explicit UISystem(RenderSystem* render = nullptr);
  ~UISystem() override;
  static UISystem* Current();

  void ProcessInput() override;

  /// The top-most graphic under a screen point that catches pointers (null: none).
  Graphic* RaycastGraphic(Vec2 screen) const;
  /// The control a press at the point reaches (null when none, or when a disabled control
  /// or a non-interactable group is on top).
  PointerTarget* PressTargetAt(Vec2 screen) const;
  /// A UI graphic catches the point (touch controls ignore such touches).
  bool IsOverUI(Vec2 screen) const { return RaycastGraphic(screen) != nullptr; }

  /// Pixels a pointer moves before a press becomes a drag.
  float dragThreshold = 10;

  /// Draws every canvas (the render system's overlay calls this).
  void DrawCanvases(RenderContext& ctx);

 private:
  struct Press {
    int pointerId;
    Ref<PointerTarget> press;
    Ref<PointerTarget> drag;
    bool dragging;
    Vec2 pressPosition;
    Vec2 lastPosition;
  };
  void Dispatch();
  RenderSystem* render_;
  int overlayId_ = -1;
  std::vector<Press> presses_;
};

}  // namespace vt
