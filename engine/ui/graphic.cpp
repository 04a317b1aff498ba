/*
 * Finds a graphic's rectangle on its own node, and decides whether a pointer target may be used by
 * walking up through the enabled canvas groups.
 */
#include "engine/ui/graphic.h"

#include "engine/core/node.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/rect_transform.h"

namespace vt {

RectTransform* Graphic::GetRectTransform() const { return GetNode()->GetComponent<RectTransform>(); }

bool GroupsAllowInteraction(const Node* node) {
  for (const Node* n = node; n; n = n->Parent()) {
    if (const auto* g = n->GetComponent<CanvasGroup>(); g && g->Enabled()) {
      if (!g->interactable) return false;
      // Reached only when this group allows interaction; groups further up no longer count.
      if (g->ignoreParentGroups) return true;
    }
  }
  return true;
}

bool PointerTarget::IsInteractable() const { return GroupsAllowInteraction(GetNode()); }

}  // namespace vt
