/*
 * Converts between a node's local position, the canvas units of the last layout and screen pixels,
 * which are canvas units times the canvas' scale factor (1 without a canvas). The screen getters
 * read the cached layout and are as old as it. SetScreenPosition writes both the local position
 * and that cache.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/node.h"
#include "engine/ui/canvas.h"

namespace vt {

Vec2 RectTransform::AnchoredPosition() const { return GetNode()->LocalPosition().xy(); }

void RectTransform::SetAnchoredPosition(Vec2 p) {
  const Vec3 l = GetNode()->LocalPosition();
  GetNode()->SetLocalPosition({p.x, p.y, l.z});
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  SetAnchoredPosition({0, 0});
}

Canvas* RectTransform::GetCanvas() const { return GetNode()->GetComponentInParent<Canvas>(); }

Rect RectTransform::ScreenRect() const {
  const Canvas* c = GetCanvas();
  const float s = c ? c->ScaleFactor() : 1.f;
  return {canvasRect_.x * s, canvasRect_.y * s, canvasRect_.width * s, canvasRect_.height * s};
}

Vec2 RectTransform::ScreenPosition() const {
  const Canvas* c = GetCanvas();
  return self_.offset * (c ? c->ScaleFactor() : 1.f);
}

void RectTransform::SetScreenPosition(Vec2 screen) {
  const Canvas* c = GetCanvas();
  const Vec2 target = screen / (c ? c->ScaleFactor() : 1.f);
  // The parent's placement turns a change of anchored position into canvas units.
  const Node* parent = GetNode()->Parent();
  const RectTransform* prt = parent ? parent->GetComponent<RectTransform>() : nullptr;
  const Vec2 parentScale = prt ? prt->GetPlacement().scale : Vec2{1, 1};
  const Vec2 d = target - self_.offset;
  // With a canvas scale of 2, screen x 200 is canvas x 100; from an offset of 80 that is 20 units,
  // or 40 local units under a parent scale of 0.5. A parent scale of 0 gives no local move instead
  // of a division by zero.
  const Vec2 local{parentScale.x != 0 ? d.x / parentScale.x : 0, parentScale.y != 0 ? d.y / parentScale.y : 0};
  SetAnchoredPosition(AnchoredPosition() + local);
  // Updates the cached layout too, so a read before the next layout already gives the new place.
  self_.offset = target;
  canvasRect_.x += d.x;
  canvasRect_.y += d.y;
}

}  // namespace vt
