#pragma once
#include "engine/math/vec2.h"
#include "game/ui/menu_controller.h"

namespace vt {

class Graphic;
class Image;
class Layout;
class Text;
struct Collectible;

/// Presents a tank the player has just obtained: its picture pops up on a background of its
/// rarity with a shine, then its name and the line announcing it. A tap completes the
/// animation, the next closes; closing tells the chest popup, which goes on with its cards.
class NewCardPopup : public Menu<NewCardPopup> {
 public:
  Image* cardImage = nullptr;
  Text* headerText = nullptr;
  Text* footerText = nullptr;
  Node* shine = nullptr;
  /// Background per rarity, indexed by Rarity.
  Node* backgrounds[3] = {};
  bool animationDone = false;
  Vec2 headerOriginalPos, footerOriginalPos;
  /// The card shown (null before the first Init).
  const Collectible* card = nullptr;
  /// The frame the popup last closed in: that frame's tap belongs to it, not to what lies below.
  static inline int64_t lastClosedFrame = -1;

  void Bind(const Layout& layout);
  /// Shows `card` (show the popup first).
  void Init(const Collectible& card);
  void FinishAnimation();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Routine AnimationRoutine();
  Routine PopIn(Node* node, Graphic* graphic, Vec2 from, Vec2 to, float seconds);
  void Rest(Node* node, Graphic* graphic, Vec2 position);
  int64_t shownFrame_ = -1;
};

}  // namespace vt
