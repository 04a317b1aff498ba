#pragma once
#include "engine/core/component.h"
#include "engine/math/vec2.h"

namespace vt {

/// One pointer as a control sees it. Positions are screen pixels from the bottom-left.
struct PointerEventData {
  int pointerId = 0;
  Vec2 position;
  Vec2 delta;
  Vec2 pressPosition;
};

/// A control that takes pointers (Button, ScrollRect). The UI finds the top-most graphic
/// under a press and hands the press to the nearest target at or above it, and a drag to
/// the nearest target above it that drags.
class PointerTarget : public Component {
 public:
  virtual bool HandlesPress() const { return false; }
  virtual bool HandlesDrag() const { return false; }
  /// Takes presses now (its own switch and every canvas group above it).
  virtual bool IsInteractable() const;

  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  /// Released over the control it was pressed on, without having dragged.
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
};

/// Whether every canvas group from `node` up lets controls work.
bool GroupsAllowInteraction(const class Node* node);

}  // namespace vt
