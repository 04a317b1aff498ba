#pragma once
#include "engine/core/component.h"
#include "engine/math/rect.h"
#include "engine/math/vec2.h"

namespace vt {

class Canvas;

/// The rectangle of a UI node inside its parent's, in canvas units (the canvas' reference
/// pixels, y up). The anchored position is the node's local position (x, y), so moving the
/// node moves the rectangle; the node's local scale scales it (and its children) about its
/// pivot.
class RectTransform : public Component {
 public:
  /// Corners of the parent's rectangle it hangs from, 0…1 each.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  /// 0…1 of its own size.
  Vec2 pivot{0.5f, 0.5f};
  /// Size beyond the distance between the anchors.
  Vec2 sizeDelta{100, 100};

  Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  /// Anchors to all of the parent's rectangle, no margin.
  void Stretch();
  /// The size it had at the last layout (the canvas lays out each frame before input).
  Vec2 Size() const { return {rect_.width, rect_.height}; }
  /// Its rectangle around its pivot, as laid out (unscaled).
  Rect GetRect() const { return {-pivot.x * rect_.width, -pivot.y * rect_.height, rect_.width, rect_.height}; }
  /// Where it lies on its canvas (scales applied), in canvas units.
  Rect CanvasRect() const { return canvasRect_; }
  /// Where it lies on the screen, pixels from the bottom-left.
  Rect ScreenRect() const;
  /// The screen pixel of its pivot; setting it moves the anchored position to match.
  Vec2 ScreenPosition() const;
  void SetScreenPosition(Vec2 screen);
  Canvas* GetCanvas() const;

  // Layout results, written by the canvas.
  struct Placement {
    Vec2 offset;           // canvas point of this node's local (0, 0)
    Vec2 scale{1, 1};      // canvas units per local unit
  };
  void SetLayout(const Rect& rect, const Placement& self, const Rect& canvasRect) {
    rect_ = rect;
    self_ = self;
    canvasRect_ = canvasRect;
  }
  const Placement& GetPlacement() const { return self_; }
  /// The unscaled rectangle in the parent's local space.
  const Rect& LayoutRect() const { return rect_; }

 private:
  Rect rect_{0, 0, 100, 100};
  Rect canvasRect_{0, 0, 100, 100};
  Placement self_;
};

}  // namespace vt
