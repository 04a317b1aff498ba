#pragma once
#include <vector>

#include "engine/core/component.h"

namespace vt {

class SpriteRenderer;
class TankGame;

/// Arrows at the left and right edges of the match view for what is just out of sight: enemies
/// and shots in flight within a few units beyond the edge, at their height, so a shell bursting
/// past the edge or a tank about to roll in is seen coming. Looks come from MatchMarkers.
class EdgeIndicators : public Component {
 public:
  TankGame* match = nullptr;
  void LateUpdate() override;
  /// The arrows shown this frame (for tests and screenshots).
  int Shown() const { return shown_; }

 private:
  void Build();
  void Show(float y, bool right, bool enemy);
  std::vector<Ref<SpriteRenderer>> arrows_;
  int shown_ = 0;
  float left_ = 0, right_ = 0, bottom_ = 0, top_ = 0;
};

}  // namespace vt
