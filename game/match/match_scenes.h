#pragma once
#include <string>

namespace vt {

class World;
class Node;
class ParallaxLayer;

/// The scenes of the match: "Game" (the match controller, its cameras and walls) and one scene
/// per level ("Level 1" … "Level 5", built from assets/levels/levelN.json with its Theme).
class MatchScenes {
 public:
  /// Node layer the parallax background is drawn on; only the background camera draws it.
  static constexpr int kBackgroundLayer = 31;
  static constexpr int kLevelCount = 5;

  static void Register(World& world);
  /// A new copy of a parallax layer's node (its layer, sprite and parallax settings) under
  /// `parent`.
  static Node* CloneLayer(const ParallaxLayer& layer, Node* parent);
};

}  // namespace vt
