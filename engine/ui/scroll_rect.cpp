/*
 * Slides a content rectangle under a view, working on the canvas rectangles both hold from the
 * last layout. Dragging, coasting and setting a normalised position all go through MoveContent,
 * which clamps the step and writes the new place. Drags add up the distance moved; LateUpdate
 * turns that sum into a velocity, coasts with it after the release and then reports a changed
 * position.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace vt {

RectTransform* ScrollRect::View() const { return viewport ? viewport : GetNode()->GetComponent<RectTransform>(); }

float ScrollRect::CanvasScale() const {
  const Canvas* c = GetNode()->GetComponentInParent<Canvas>();
  return c ? c->ScaleFactor() : 1.f;
}

Vec2 ScrollRect::Slack() const {
  const RectTransform* v = View();
  if (!content || !v) return {};
  const Rect c = content->CanvasRect(), r = v->CanvasRect();
  return {std::max(0.f, c.width - r.width), std::max(0.f, c.height - r.height)};
}

Vec2 ScrollRect::NormalizedPosition() const {
  const RectTransform* v = View();
  if (!content || !v) return {};
  const Rect c = content->CanvasRect(), r = v->CanvasRect();
  const Vec2 s = Slack();
  // Content at x -50, 300 wide, in a view at 0, 200 wide, has 100 units of slack and stands at 50
  // / 100 = 0.5. An axis without slack reads 0.
  return {s.x > 0 ? std::clamp((r.x - c.x) / s.x, 0.f, 1.f) : 0.f, s.y > 0 ? std::clamp((r.y - c.y) / s.y, 0.f, 1.f) : 0.f};
}

// Moves the content by `delta` canvas units, kept so it always covers the view; axes
// where it would leave the view stop there (and lose their velocity).
void ScrollRect::MoveContent(Vec2 delta) {
  RectTransform* v = View();
  if (!content || !v) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  const Rect c = content->CanvasRect(), r = v->CanvasRect();
  const Vec2 s = Slack();
  Vec2 actual{0, 0};
  // The content's left edge may lie from r.x - s.x, where the right edges meet, to r.x, where the
  // left edges meet. With bounds of -100 and 0, a delta of 80 from -50 ends at 0: 50 is applied,
  // and the missing 30 makes the check below stop the axis.
  if (s.x > 0) actual.x = std::clamp(c.x + delta.x, r.x - s.x, r.x) - c.x;
  if (s.y > 0) actual.y = std::clamp(c.y + delta.y, r.y - s.y, r.y) - c.y;
  if (std::fabs(actual.x - delta.x) > 1e-3f) velocity_.x = 0;
  if (std::fabs(actual.y - delta.y) > 1e-3f) velocity_.y = 0;
  if (actual == Vec2{}) return;
  // Parent scales turn canvas units into the content's anchored units.
  const Node* parent = content->GetNode()->Parent();
  const RectTransform* prt = parent ? parent->GetComponent<RectTransform>() : nullptr;
  const Vec2 ps = prt ? prt->GetPlacement().scale : Vec2{1, 1};
  content->SetAnchoredPosition(content->AnchoredPosition() +
                               Vec2{ps.x != 0 ? actual.x / ps.x : 0, ps.y != 0 ? actual.y / ps.y : 0});
  // Keep this frame's layout in step, so several moves in one frame add up.
  RectTransform::Placement pl = content->GetPlacement();
  pl.offset += actual;
  Rect moved = c;
  moved.x += actual.x;
  moved.y += actual.y;
  content->SetLayout(content->LayoutRect(), pl, moved);
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  const RectTransform* v = View();
  if (!content || !v) return;
  const Rect c = content->CanvasRect(), r = v->CanvasRect();
  const Vec2 s = Slack();
  const Vec2 target{r.x - std::clamp(p.x, 0.f, 1.f) * s.x, r.y - std::clamp(p.y, 0.f, 1.f) * s.y};
  // MoveContent zeroes the velocity of an axis that falls short of its step, as one without slack
  // can. Setting a position should not end a coast, so the velocity is put back.
  const Vec2 keep = velocity_;
  MoveContent({target.x - c.x, target.y - c.y});
  velocity_ = keep;
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }

void ScrollRect::OnBeginDrag(const PointerEventData&) {
  dragging_ = true;
  velocity_ = {};
  pendingDrag_ = {};
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!dragging_) return;
  const Vec2 d = e.delta * (scrollSensitivity / CanvasScale());
  const Rect before = content ? content->CanvasRect() : Rect{};
  MoveContent(d);
  // Counts how far the content went, not the pointer, so pushing against an edge builds up no
  // speed.
  if (content) pendingDrag_ += Vec2{content->CanvasRect().x - before.x, content->CanvasRect().y - before.y};
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::LateUpdate() {
  const float dt = Time::unscaledDeltaTime;
  if (dt <= 0) return;
  if (dragging_) {
    // Smoothed, so one uneven frame does not decide the fling.
    const Vec2 now = pendingDrag_ / dt;
    velocity_ = Vec2::Lerp(velocity_, now, std::min(1.f, dt * 10.f));
    pendingDrag_ = {};
  } else if (inertia && velocity_.SqrMagnitude() > 0) {
    // The power makes the loss independent of the frame rate: two steps of 0.5 s multiply to
    // exactly one decelerationRate.
    velocity_ *= std::pow(decelerationRate, dt);
    // The decay alone only nears zero, so below 1 unit per second the coast is ended.
    if (velocity_.Magnitude() < 1) velocity_ = {};
    MoveContent(velocity_ * dt);
  } else if (!inertia) {
    velocity_ = {};
  }
  const Vec2 value = NormalizedPosition();
  // lastValue_ starts at (-1, -1), outside the 0 to 1 range, so the first pass with a positive dt
  // reports the starting position.
  if (!(value == lastValue_)) {
    lastValue_ = value;
    onValueChanged.Invoke(value);
  }
}

}  // namespace vt
