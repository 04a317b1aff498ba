#pragma once
#include "engine/core/component.h"

namespace vt {

/// Fades and gates a whole UI subtree: alpha multiplies everything under it; a group that
/// is not interactable disables the controls under it (they still catch pointers when
/// `blocksRaycasts`, so nothing below them is reached).
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  /// Ignores the groups above it.
  bool ignoreParentGroups = false;
};

}  // namespace vt
