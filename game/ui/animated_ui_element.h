#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/tween/tween.h"

namespace vt {

/// A UI object with tweens of its own (a popup's entrance, a wobbling button): keeps them so
/// a menu can stop them at once, or let them jump to their ends when it must show at rest.
class AnimatedUIElement : public Component {
 public:
  std::vector<TweenHandle> tweens;
  float delay = 0;
  float maxScale = 1;

  /// Stops every tween on this object where it stands.
  void CancelAllTweens();
  /// Stops them at their ends, and shows the object fully opaque.
  void CancellAllAndFinish();
};

}  // namespace vt
