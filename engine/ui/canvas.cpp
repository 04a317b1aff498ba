/*
 * Lays out, draws and hit-tests trees of UI nodes under the enabled canvases, which a shared
 * registry holds. Layout runs first: it walks down from each top canvas and stores a rectangle in
 * canvas units on each active RectTransform it reaches. Drawing and raycasting then read those
 * stored rectangles, so they show the state of the last layout. Both go through SortingRoots,
 * drawing from lowest to highest order and raycasting the opposite way, so that the graphic drawn
 * last is hit first.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/math/mathf.h"
#include "engine/render/render_context.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_tree.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace vt {
namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> all;
  return all;
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The canvas rectangle of a local rectangle under a placement (scales may be negative).
Rect ToCanvas(const RectTransform::Placement& pl, const Rect& local) {
  const float x0 = pl.offset.x + pl.scale.x * local.x, x1 = pl.offset.x + pl.scale.x * (local.x + local.width);
  const float y0 = pl.offset.y + pl.scale.y * local.y, y1 = pl.offset.y + pl.scale.y * (local.y + local.height);
  // A negative scale swaps the edges, hence min and fabs: offset 100, scale -1 and a local span of
  // -50..50 give x0 = 150 and x1 = 50, so x = 50 and width 100.
  return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

// True where a walk from `root` must stop, because SortingRoots lists that canvas for a walk of
// its own; without this it would be drawn twice. `root` itself is exempt, or its own walk would
// end at once.
bool IsOwnSortingRoot(const Node* n, const Node* root) {
  if (n == root) return false;
  const Canvas* c = n->GetComponent<Canvas>();
  return c && c->Enabled() && c->overrideSorting;
}

struct Laid {
  Rect local;  // the node's rectangle in its own space, around its pivot
  RectTransform::Placement placement;
};

Laid PlaceChild(const Node* child, const Laid& parent) {
  Laid out;
  const Vec3 ls = child->LocalScale();
  const RectTransform* rt = child->GetComponent<RectTransform>();
  Vec2 pivotPos;
  Vec2 size;
  Vec2 pivot{0.5f, 0.5f};
  if (rt) {
    const Vec2 pmin = parent.local.Min();
    const Vec2 psize{parent.local.width, parent.local.height};
    const Vec2 aMin{pmin.x + psize.x * rt->anchorMin.x, pmin.y + psize.y * rt->anchorMin.y};
    const Vec2 aMax{pmin.x + psize.x * rt->anchorMax.x, pmin.y + psize.y * rt->anchorMax.y};
    // The size is the anchor span plus sizeDelta. In a 1280x720 parent, anchors 0 to 1 with
    // sizeDelta (-40, -20) give 1240x700; with equal anchors the span is 0 and sizeDelta is the
    // whole size.
    size = (aMax - aMin) + rt->sizeDelta;
    pivot = rt->pivot;
    pivotPos = aMin + Vec2{(aMax.x - aMin.x) * pivot.x, (aMax.y - aMin.y) * pivot.y} + rt->AnchoredPosition();
  } else {
    // A plain node passes its parent's rectangle on, moved by its position.
    size = {parent.local.width, parent.local.height};
    // Recovers the parent's pivot from its rectangle, as local.x is -pivot * width: x = -50 at
    // width 200 gives 0.25. An empty side takes 0.5 to avoid dividing by zero.
    pivot = {parent.local.width > 0 ? -parent.local.x / parent.local.width : 0.5f,
             parent.local.height > 0 ? -parent.local.y / parent.local.height : 0.5f};
    pivotPos = child->LocalPosition().xy();
  }
  out.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  // The child's position is scaled by its parent's scale alone; its own scale acts around its
  // pivot and so goes just into placement.scale.
  out.placement.offset = parent.placement.offset +
                         Vec2{parent.placement.scale.x * pivotPos.x, parent.placement.scale.y * pivotPos.y};
  out.placement.scale = {parent.placement.scale.x * ls.x, parent.placement.scale.y * ls.y};
  return out;
}

void LayoutChildren(Node* node, const Laid& laid);

void LayoutNode(Node* node, const Laid& parent) {
  Laid laid = PlaceChild(node, parent);
  if (auto* rt = node->GetComponent<RectTransform>()) {
    if (auto* grid = node->GetComponent<GridLayout>(); grid && grid->Enabled()) {
      // Stored before Apply so that this pass's rectangle, not the last one's, is there while the
      // grid arranges its children. If Apply changes sizeDelta, the node is placed again, since
      // its rectangle and those of its children depend on it.
      rt->SetLayout(laid.local, laid.placement, ToCanvas(laid.placement, laid.local));
      const Vec2 before = rt->sizeDelta;
      grid->Apply();
      if (!(rt->sizeDelta == before)) laid = PlaceChild(node, parent);
    }
    rt->SetLayout(laid.local, laid.placement, ToCanvas(laid.placement, laid.local));
  }
  LayoutChildren(node, laid);
}

void LayoutChildren(Node* node, const Laid& laid) {
  for (size_t i = 0; i < node->ChildCount(); ++i) {
    Node* c = node->Child(i);
    // An inactive child is skipped with its whole subtree, which keeps the rectangles of an
    // earlier layout.
    if (c->ActiveSelf()) LayoutNode(c, laid);
  }
}

Laid RootLayout(const Canvas* canvas) {
  const Vec2 size = canvas->Size();
  Laid laid;
  laid.local = {0, 0, size.x, size.y};
  return laid;
}

void LayoutRoot(Canvas* canvas) {
  Node* n = canvas->GetNode();
  const Laid laid = RootLayout(canvas);
  if (auto* rt = n->GetComponent<RectTransform>()) rt->SetLayout(laid.local, laid.placement, laid.local);
  LayoutChildren(n, laid);
}

float GroupAlphaAbove(const Node* node) {
  float a = 1;
  for (const Node* n = node; n; n = n->Parent())
    if (const auto* g = n->GetComponent<CanvasGroup>(); g && g->Enabled()) {
      // Multiplied before the break, so a group that ignores its parents still counts itself: 0.5
      // under 0.8 gives 0.4, or 0.5 if the inner group ignores parents.
      a *= g->alpha;
      if (g->ignoreParentGroups) break;
    }
  return a;
}

struct DrawWalk {
  RenderContext& ctx;
  float scale;  // screen pixels per canvas unit
  float screenH;
  const Node* root;

  // Flips y: canvas rectangles grow upwards from the bottom, pixels downwards from the top. With
  // scale 2 and height 1440, a rectangle at y = 100 and 50 high starts at 1440 - 150 * 2 = 1140.
  Rect ToPixels(const Rect& canvasRect) const {
    return {canvasRect.x * scale, screenH - (canvasRect.y + canvasRect.height) * scale, canvasRect.width * scale,
            canvasRect.height * scale};
  }

  void Draw(const Node* node, float alpha, const Rect* clip) {
    if (!node->ActiveSelf()) return;
    if (IsOwnSortingRoot(node, root)) return;
    if (const auto* g = node->GetComponent<CanvasGroup>(); g && g->Enabled())
      alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
    if (alpha <= 0) return;
    const RectTransform* rt = node->GetComponent<RectTransform>();
    if (rt) {
      for (size_t i = 0; i < node->ComponentCount(); ++i) {
        auto* gr = dynamic_cast<Graphic*>(node->ComponentAt(i));
        if (!gr || !gr->Enabled() || gr->IsDestroyRequested()) continue;
        UIDrawState st;
        st.pixels = ToPixels(rt->CanvasRect());
        st.alpha = alpha;
        st.canvasScale = scale;
        st.scale = scale * std::fabs(rt->GetPlacement().scale.y);
        st.rotation = node->LocalEulerAngles().z;
        st.clip = clip;
        ctx.SetClip(clip);
        gr->DrawUI(ctx, st);
      }
    }
    Rect childClip;
    // The mask clips the children, not the node's own graphics, which were drawn above with the
    // inherited clip. Nested masks narrow each other through Intersect. `clip` points at this
    // call's local, which outlives the recursion below.
    if (rt && node->GetComponent<RectMask>()) {
      childClip = ToPixels(rt->CanvasRect());
      if (clip) childClip = Intersect(childClip, *clip);
      clip = &childClip;
    }
    for (size_t i = 0; i < node->ChildCount(); ++i) Draw(node->Child(i), alpha, clip);
  }
};

// Mirrors Draw backwards: children from last to first, then the node's own graphics from last to
// first. Children are tried before the node's rectangle is checked, so they can be hit outside it
// unless a RectMask cuts them off.
Graphic* RaycastNode(const Node* node, const Node* root, Vec2 p) {
  if (!node->ActiveSelf() || IsOwnSortingRoot(node, root)) return nullptr;
  if (const auto* g = node->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->blocksRaycasts) return nullptr;
  const RectTransform* rt = node->GetComponent<RectTransform>();
  const bool masked = rt && node->GetComponent<RectMask>() && !rt->CanvasRect().Contains(p);
  if (!masked)
    for (size_t i = node->ChildCount(); i-- > 0;)
      if (Graphic* hit = RaycastNode(node->Child(i), root, p)) return hit;
  if (!rt || !rt->CanvasRect().Contains(p)) return nullptr;
  for (size_t i = node->ComponentCount(); i-- > 0;) {
    auto* gr = dynamic_cast<Graphic*>(node->ComponentAt(i));
    if (gr && gr->Enabled() && gr->raycastTarget && !gr->IsDestroyRequested()) return gr;
  }
  return nullptr;
}

bool ActiveRootChain(const Node* n) { return n->ActiveInHierarchy(); }
}  // namespace

float Canvas::ScaleFactor() const {
  // Short side is compared with short side, so orientation doesn't matter: with a 1280x720
  // reference, 1920x1080 and 1080x1920 both give 1.5. A 2400x1080 screen also gives 1.5, and Size
  // becomes 1600x720.
  const float shortSide = static_cast<float>(std::min(Screen::width, Screen::height));
  const float refShort = std::min(referenceResolution.x, referenceResolution.y);
  return refShort > 0 && shortSide > 0 ? shortSide / refShort : 1.f;
}

Vec2 Canvas::Size() const {
  const float s = ScaleFactor();
  return {static_cast<float>(Screen::width) / s, static_cast<float>(Screen::height) / s};
}

bool Canvas::IsSortingRoot() const {
  if (overrideSorting) return true;
  const Node* p = GetNode()->Parent();
  return !p || !p->GetComponentInParent<Canvas>();
}

int Canvas::EffectiveSortingOrder() const {
  if (IsSortingRoot()) return sortingOrder;
  for (const Node* p = GetNode()->Parent(); p; p = p->Parent())
    if (const auto* c = p->GetComponent<Canvas>(); c && c->IsSortingRoot()) return c->sortingOrder;
  return sortingOrder;
}

void Canvas::OnEnable() {
  auto& all = Registry();
  // The check keeps a canvas from being listed, and so laid out and drawn, twice.
  if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}
// Runs on disable and again on destroy; erasing a pointer that is no longer listed does nothing,
// so either order works.
void Canvas::Unregister() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}
void Canvas::OnDisable() { Unregister(); }
void Canvas::OnDestroy() { Unregister(); }
const std::vector<Canvas*>& Canvas::All() { return Registry(); }
void Canvas::ForceUpdateCanvases() { CanvasTree::LayoutAll(); }

namespace CanvasTree {

const std::vector<Canvas*>& SortingRoots() {
  // One shared list, refilled by each call: a caller must be done with the reference before this
  // runs again. Equal orders keep registry order, so the canvas enabled later draws on top.
  static std::vector<Canvas*> roots;
  roots.clear();
  for (Canvas* c : Registry())
    if (c->IsSortingRoot() && ActiveRootChain(c->GetNode())) roots.push_back(c);
  // A stable insertion sort: a handful of roots, and unlike std::stable_sort no buffer to
  // allocate every frame.
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0 && roots[j]->sortingOrder < roots[j - 1]->sortingOrder; --j) std::swap(roots[j], roots[j - 1]);
  return roots;
}

void LayoutAll() {
  // Only top canvases start a walk; nested ones are laid out inside their parents.
  for (Canvas* c : Registry()) {
    const Node* p = c->GetNode()->Parent();
    if ((!p || !p->GetComponentInParent<Canvas>()) && c->GetNode()->ActiveInHierarchy()) LayoutRoot(c);
  }
}

void DrawAll(RenderContext& ctx) {
  for (Canvas* c : SortingRoots()) {
    const Node* n = c->GetNode();
    DrawWalk walk{ctx, c->ScaleFactor(), static_cast<float>(ctx.Height()), n};
    // Starts at the parent because Draw applies the root's own group; starting at the root would
    // count that alpha twice.
    const float alpha = n->Parent() ? GroupAlphaAbove(n->Parent()) : 1.f;
    walk.Draw(n, alpha, nullptr);
  }
  ctx.SetClip(nullptr);
}

Graphic* Raycast(Vec2 screen) {
  const auto& roots = SortingRoots();
  for (size_t i = roots.size(); i-- > 0;) {
    const Canvas* c = roots[i];
    // There is no flip here, so the point's y must grow upwards like the canvas rectangles, unlike
    // the pixels ToPixels returns.
    const Vec2 p = screen / c->ScaleFactor();
    bool blocked = false;
    // RaycastNode checks groups from the root down, so those above a nested root have to be
    // checked here.
    for (const Node* a = c->GetNode()->Parent(); a; a = a->Parent())
      if (const auto* g = a->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->blocksRaycasts) blocked = true;
    if (blocked) continue;
    if (Graphic* hit = RaycastNode(c->GetNode(), c->GetNode(), p)) return hit;
  }
  return nullptr;
}

}  // namespace CanvasTree

}  // namespace vt
