#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec2.h"

namespace vt {

class RenderContext;

/// A screen-space UI root. Its units are reference pixels: the reference resolution is
/// scaled by the screen's shorter side. Canvases draw over the world in increasing sorting
/// order; a nested canvas with `overrideSorting` draws on its own at its order, others draw
/// in hierarchy order with their parent.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280, 720};
  int sortingOrder = 0;
  bool overrideSorting = false;

  /// Screen pixels per canvas unit.
  float ScaleFactor() const;
  /// The canvas size in canvas units.
  Vec2 Size() const;
  Vec2 ScreenToCanvas(Vec2 screen) const { return screen / ScaleFactor(); }
  Vec2 CanvasToScreen(Vec2 canvas) const { return canvas * ScaleFactor(); }
  Vec2 ViewportToCanvas(Vec2 viewport) const { return {viewport.x * Size().x, viewport.y * Size().y}; }
  Vec2 CanvasToViewport(Vec2 canvas) const { return {canvas.x / Size().x, canvas.y / Size().y}; }
  /// Draws on its own (a root canvas, or a nested one that overrides sorting).
  bool IsSortingRoot() const;
  /// The sorting order it draws at (its own, or its sorting root's).
  int EffectiveSortingOrder() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Lays out every canvas now (done each frame before input; call after moving things
  /// when their rectangles are needed in the same frame).
  static void ForceUpdateCanvases();
  /// Enabled canvases.
  static const std::vector<Canvas*>& All();

 private:
  void Unregister();
};

}  // namespace vt
