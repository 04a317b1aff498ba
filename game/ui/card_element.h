#pragma once
#include "engine/core/component.h"
#include "game/save/shop_item.h"

namespace vt {

class Image;
class Layout;
class Node;
class RectTransform;
class Text;
struct Tank;

/// A card tile: the card's picture on its rarity's background, its level, the card-progress bar
/// in its three looks (blue collecting, green ready to level up, red at the top level), the
/// stack size and the new-card markers. Used by the chest popup's grid and the shop's offers.
class CardElement : public Component {
 public:
  RectTransform* container = nullptr;
  Node* newTextContainer = nullptr;
  Node* newBorderContainer = nullptr;
  Image* image = nullptr;
  Image* background = nullptr;
  Text* levelText = nullptr;
  Text* bottomBarText = nullptr;
  Node* countBar = nullptr;  ///< parent of the three count looks
  Node* countGreenContainer = nullptr;
  Text* countGreenText = nullptr;
  Node* countBlueContainer = nullptr;
  Text* countBlueText = nullptr;
  Image* countBlueImage = nullptr;
  Node* countRedContainer = nullptr;
  Node* stackSizeContainer = nullptr;
  Text* stackSizeText = nullptr;
  Node* newIconContainer = nullptr;
  Text* footerText = nullptr;
  Node* teaserContainer = nullptr;

  /// Builds a tile from assets/ui/card_element.json under `parent`.
  static CardElement* Create(Node* parent);
  void Bind(const Layout& layout);

  /// Shows a descriptor. `deductCount`: its cards are already credited, so the tile first shows
  /// the count from before them; `animateRoll` then counts them on.
  void SetValues(const ShopItem& item, bool animateRoll, bool deductCount);
  /// The tank-card form.
  void SetValues(const Tank& tank, int count, bool useNew, bool useStackSize, bool deductCount, bool useTankName,
                 bool isNew);
  void AnimateTankCardCountRoll(const ShopItem& item, bool deductCount);
  Routine CardCountRollRoutine(int amountToAdd, int currentCount, int prevLevelMax, int nextLevelMin, bool nextIsMax);
  /// The blue look's fill (tests and screenshots read it).
  float BlueFill() const;

 private:
  void SetBoosterValues(const ShopItem& item, bool animateRoll, bool deductCount);
  void SetCurrencyValues(const ShopItem& item);
  void ShowCountLook(bool blue, bool green, bool red);
  void ShowNewMarkers(bool on);
  RoutineHandle roll_;
};

}  // namespace vt
