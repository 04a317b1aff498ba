/*
 * Ends a UI object's tweens, both the stored handles and those belonging to its node, either where
 * they stand or at their end values.
 */
#include "game/ui/animated_ui_element.h"

#include "engine/core/node.h"
#include "engine/ui/canvas_group.h"

namespace vt {

void AnimatedUIElement::CancelAllTweens() {
  Tween::Kill(GetNode(), false);
  for (TweenHandle& t : tweens) t.Kill(false);
  tweens.clear();
}

void AnimatedUIElement::CancellAllAndFinish() {
  for (TweenHandle& t : tweens) t.Kill(true);
  tweens.clear();
  Tween::Kill(GetNode(), true);
  if (auto* group = GetNode()->GetComponent<CanvasGroup>()) group->alpha = 1;
}

}  // namespace vt
