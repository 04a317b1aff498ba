#pragma once
#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"

namespace vt {

class RenderContext;
class RectTransform;

/// What a UI graphic is drawn with this frame.
struct UIDrawState {
  Rect pixels;         // SDL pixels, top-left origin
  float alpha = 1;     // of the canvas groups above
  float scale = 1;     // screen pixels per local unit (canvas scale × node scales)
  float rotation = 0;  // the node's z angle, degrees counter-clockwise
  float canvasScale = 1;      // screen pixels per canvas unit
  const Rect* clip = nullptr; // SDL pixels a mask above it limits drawing to, or null
};

/// Base of drawn UI elements (Image, Text): a colour and whether it catches pointers.
class Graphic : public Component {
 public:
  Color color = Color::White();
  /// Catches pointers (and so blocks what is under it).
  bool raycastTarget = true;

  RectTransform* GetRectTransform() const;
  /// A tint a control puts on it (a pressed or disabled button), multiplied with `color`.
  Color stateTint = Color::White();

  virtual void DrawUI(RenderContext& ctx, const UIDrawState& state) = 0;

 protected:
  Color Effective(float alpha) const {
    return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, color.a * stateTint.a * alpha};
  }
};

}  // namespace vt
