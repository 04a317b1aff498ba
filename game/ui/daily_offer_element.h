#pragma once
#include "engine/core/component.h"
#include "game/save/shop_item.h"

namespace vt {

class Button;
class CardElement;
class Image;
class Layout;
class Node;
class Text;

/// One daily offer of the shop: tank cards for coins, or a premium card for gems, with its
/// price (and discount) until it is bought today.
class DailyOfferElement : public Component {
 public:
  int index = 0;
  ShopItem item;
  Image* cardBackgroundImage = nullptr;
  Text* headerText = nullptr;
  Node* cardContainer = nullptr;
  CardElement* cardElement = nullptr;
  Node* premiumCardContainer = nullptr;
  Image* premiumCardImage = nullptr;
  Button* mainButton = nullptr;
  Image* graphicButton = nullptr;
  Node* priceContainer = nullptr;
  Text* priceText = nullptr;
  Node* premiumDiscountContainer = nullptr;
  Text* originalPriceText = nullptr;
  Text* newPriceText = nullptr;
  Text* discountText = nullptr;
  Node* purchaseWithGems = nullptr;
  Node* purchaseWithCoins = nullptr;
  Node* purchased = nullptr;

  /// Builds a tile from assets/ui/daily_offer.json under `parent`.
  static DailyOfferElement* Create(Node* parent);
  void Bind(const Layout& layout);
  void SetValues(int i, const ShopItem& offer);
  /// The offer's button: pays and gives the cards.
  void Buy();

 private:
  void ShowBought();
};

}  // namespace vt
