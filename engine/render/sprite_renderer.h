#pragma once
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/render/renderer.h"

namespace vt {

class Sprite;

/// Draws a sprite at its node: tinted, flippable, sized in world units.
class SpriteRenderer : public Renderer {
 public:
  Sprite* sprite = nullptr;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  /// Size in world units before the node's scale; (0, 0) uses the sprite's own size.
  Vec2 size{0, 0};
  /// 0…1 of the size from the bottom-left; the sprite's pivot unless set (x < 0: unset).
  Vec2 pivot{-1, -1};
  /// Rasterised at exactly the drawn pixel width and drawn unscaled on whole pixels while
  /// upright: for big sprites drawn at a steady size (backdrops), where a scaled blended copy
  /// costs the most. Its drawn height must follow the sprite's shape (else drawn as usual).
  bool pixelExact = false;

  Vec2 DrawSize() const;
  Vec2 DrawPivot() const;
  /// The drawn rectangle in the node's own space (before its scale and rotation).
  Rect LocalBounds() const;
  /// The axis-aligned world rectangle that holds the drawn sprite.
  Rect WorldBounds() const;

  void Draw(RenderContext& ctx) override;

 private:
  bool DrawExact(RenderContext& ctx, Vec2 at, Vec2 px, bool fx, bool fy, Vec2 p);
};

}  // namespace vt
