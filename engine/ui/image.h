#pragma once
#include "engine/ui/graphic.h"

namespace vt {

class Sprite;

/// A sprite or a plain colour filling its rectangle; rounded corners for colour panels; a
/// horizontal fill that shows only part of it (bars).
class Image : public Graphic {
 public:
  enum class FillOrigin { Left, Right };

  Sprite* sprite = nullptr;
  /// Share of the width shown, 0…1, from `fillOrigin`.
  float fillAmount = 1;
  FillOrigin fillOrigin = FillOrigin::Left;
  /// Keeps the sprite's shape inside the rectangle.
  bool preserveAspect = false;
  /// Corner radius in canvas units for a colour panel (no sprite).
  float cornerRadius = 0;

  /// Sizes the rectangle to the sprite's own pixel size.
  void SetNativeSize();
  void DrawUI(RenderContext& ctx, const UIDrawState& state) override;
};

}  // namespace vt
