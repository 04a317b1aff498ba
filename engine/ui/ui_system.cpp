/*
 * Routes pointer events to UI controls and draws the canvases as an overlay. ProcessInput lays out
 * all canvases before it dispatches, because hits are tested against laid-out rectangles; drawing
 * lays them out once more. Dispatch keeps one record per pressed pointer, from Down to Up, holding
 * the control to press and the one to drag. A record starts as a press and may turn into a drag,
 * after which it can no longer click.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_tree.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_target.h"

namespace vt {
namespace {
UISystem* gCurrent = nullptr;

// Starts at `from` itself and climbs to the root, passing over inactive or disabled targets.
// Returns null when nothing satisfies `pred`.
template <class Pred>
PointerTarget* NearestTarget(const Node* from, Pred pred) {
  for (const Node* n = from; n; n = n->Parent())
    for (size_t i = 0; i < n->ComponentCount(); ++i)
      if (auto* t = dynamic_cast<PointerTarget*>(n->ComponentAt(i)); t && t->IsActiveAndEnabled() && pred(t)) return t;
  return nullptr;
}
}  // namespace

UISystem::UISystem(RenderSystem* render) : render_(render) {
  gCurrent = this;
  // UI draws over everything else drawn on top of the world.
  if (render_) overlayId_ = render_->AddOverlay(1000, [this](RenderContext& ctx) { DrawCanvases(ctx); });
}

UISystem::~UISystem() {
  if (render_ && overlayId_ >= 0) render_->RemoveOverlay(overlayId_);
  // A newer system may have taken the place since, and it must stay current.
  if (gCurrent == this) gCurrent = nullptr;
}

UISystem* UISystem::Current() { return gCurrent; }

void UISystem::DrawCanvases(RenderContext& ctx) {
  // Menus shown or moved during this frame's updates are drawn where they now are.
  CanvasTree::LayoutAll();
  CanvasTree::DrawAll(ctx);
}

Graphic* UISystem::RaycastGraphic(Vec2 screen) const { return CanvasTree::Raycast(screen); }

PointerTarget* UISystem::PressTargetAt(Vec2 screen) const {
  const Graphic* hit = RaycastGraphic(screen);
  if (!hit) return nullptr;
  PointerTarget* t = NearestTarget(hit->GetNode(), [](PointerTarget* p) { return p->HandlesPress(); });
  // The check comes after the choice, so a control that is switched off blocks the press and does
  // not let it through to one above it.
  return t && t->IsInteractable() ? t : nullptr;
}

void UISystem::ProcessInput() {
  CanvasTree::LayoutAll();
  Dispatch();
}

void UISystem::Dispatch() {
  for (const PointerEvent& e : Input::PointerEvents()) {
    auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointerId == e.id; });
    PointerEventData data{e.id, e.position, {}, e.position};
    if (e.type == PointerEvent::Type::Down) {
      // One record per pointer: a repeated Down replaces the earlier one.
      if (it != presses_.end()) presses_.erase(it);
      const Graphic* hit = RaycastGraphic(e.position);
      if (!hit) continue;
      Press p{e.id, nullptr, nullptr, false, e.position, e.position};
      PointerTarget* press = NearestTarget(hit->GetNode(), [](PointerTarget* t) { return t->HandlesPress(); });
      if (press && press->IsInteractable()) p.press = press;
      // Looked up apart from the press target, so a button inside a scroll view can be pressed
      // while the view stands ready to be dragged.
      PointerTarget* drag = NearestTarget(hit->GetNode(), [](PointerTarget* t) { return t->HandlesDrag(); });
      if (drag && drag->IsInteractable()) p.drag = drag;
      presses_.push_back(p);
      if (p.press) p.press->OnPointerDown(data);
      continue;
    }
    // The pointer went down on no graphic, or its record has been dropped, so its moves and
    // release concern no control.
    if (it == presses_.end()) continue;
    Press& p = *it;
    data.pressPosition = p.pressPosition;
    data.delta = e.position - p.lastPosition;
    p.lastPosition = e.position;
    if (e.type == PointerEvent::Type::Move) {
      if (!p.dragging && p.drag && (e.position - p.pressPosition).Magnitude() > dragThreshold) {
        // Past the threshold a press becomes a drag: the pressed control lets go unclicked.
        p.dragging = true;
        if (p.press) p.press->OnPointerUp(data);
        p.press = nullptr;
        PointerEventData begin = data;
        begin.delta = {};
        p.drag->OnBeginDrag(begin);
        // The first drag step covers the whole way from the press, so the content does not lag
        // behind by the threshold. With a threshold of 10 and two moves of 6, the second starts
        // the drag with a delta of 12.
        data.delta = e.position - p.pressPosition;
      }
      if (p.dragging && p.drag) p.drag->OnDrag(data);
      continue;
    }
    // Up.
    Press done = p;
    // The erase ends the life of what `p` refers to, so the calls below use the copy.
    presses_.erase(it);
    if (done.dragging) {
      if (done.drag) done.drag->OnEndDrag(data);
    } else if (done.press) {
      PointerTarget* t = done.press.Get();
      t->OnPointerUp(data);
      // A click needs the release to find the same control again, still interactable; sliding off
      // it before letting go gives only OnPointerUp.
      if (PressTargetAt(e.position) == t) t->OnPointerClick(data);
    }
  }
  // Presses whose controls went away are dropped.
  presses_.erase(std::remove_if(presses_.begin(), presses_.end(),
                                [](const Press& p) { return !p.press && !p.drag; }),
                 presses_.end());
}

}  // namespace vt
