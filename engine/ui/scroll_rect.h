#pragma once
#include "engine/core/event.h"
#include "engine/math/vec2.h"
#include "engine/ui/pointer_target.h"

namespace vt {

class RectTransform;

/// Drags a content rectangle inside a viewport, kept inside it, and lets it coast after a
/// release. Normalised position: (0, 0) shows the content's bottom-left, (1, 1) its
/// top-right.
class ScrollRect : public PointerTarget {
 public:
  RectTransform* content = nullptr;
  /// The visible area (its own rectangle when unset).
  RectTransform* viewport = nullptr;
  bool horizontal = true;
  bool vertical = true;
  bool inertia = true;
  /// Velocity kept after one second of coasting.
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;
  Event<Vec2> onValueChanged;

  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
  float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);
  /// Content velocity in canvas units per second.
  Vec2 Velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  bool IsDragging() const { return dragging_; }

  bool HandlesDrag() const override { return true; }
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  RectTransform* View() const;
  /// How far the content can move (content size − view size, at least 0), canvas units.
  Vec2 Slack() const;
  void MoveContent(Vec2 delta);
  float CanvasScale() const;
  bool dragging_ = false;
  Vec2 velocity_;
  Vec2 pendingDrag_;
  Vec2 lastValue_{-1, -1};
};

}  // namespace vt
