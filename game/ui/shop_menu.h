#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/save/shop_item.h"
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class DailyOfferElement;
class Image;
class Layout;
class RectTransform;
class Sprite;
class Text;

/// A chest of the shop: entry 0 is the free daily chest, the others are bought with gems.
struct ChestItem {
  Rarity rarity = Rarity::Common;
  Text* name = nullptr;
  Text* price = nullptr;
  Button* button = nullptr;
  Image* graphicButton = nullptr;
  Node* claimedButton = nullptr;  ///< shown while the daily chest is not ready
};

/// A pack of coins bought with gems (assets/config/shop.json).
struct CoinItem {
  int gemPrice = 0;
  int coinAmount = 0;
  int dealValue = 0;  ///< extra coins shown as a bonus label when above 0
  Text* dealValueText = nullptr;
  Text* coinAmountText = nullptr;
  Text* priceText = nullptr;
  Button* button = nullptr;
  RectTransform* graphicButton = nullptr;
};

/// A pack of gems sold for real money (assets/config/shop.json), priced from the configuration's
/// gems per unit of money; where the platform has no store it says so and grants nothing.
struct GemItem {
  std::string productId;
  int gems = 0;
  Text* priceText = nullptr;
  Button* button = nullptr;
};

/// The shop: a vertically scrolling menu of the daily card offers, the chests (the free daily
/// one and those bought with gems), the coin packs and the gem packs. `TryPurchase` is the one
/// purchase check every screen uses: short of currency, nothing is taken.
class ShopMenu : public Menu<ShopMenu> {
 public:
  enum class Section { SpecialOffer = 0, DailyOffers = 1, Chests = 3, Coins = 5 };

  Sprite* buttonEnabledSprite = nullptr;
  Sprite* buttonDisabledSprite = nullptr;
  RectTransform* contentContainer = nullptr;
  RectTransform* viewport = nullptr;
  RectTransform* specialOfferSection = nullptr;
  RectTransform* dailyOfferSection = nullptr;
  RectTransform* chestsSection = nullptr;
  RectTransform* coinsSection = nullptr;
  RectTransform* gemsSection = nullptr;
  Node* dailyOfferContainer = nullptr;
  std::vector<DailyOfferElement*> dailyOffers;  ///< indexed like the stored offers; null for a count of 0
  Node* dailyChestAlert = nullptr;
  std::vector<ChestItem> chestItems;
  std::vector<CoinItem> coinItems;
  std::vector<GemItem> gemItems;
  float adCheckTime = 1;
  float adCheckTimer = 0;

  void Bind(const Layout& layout);

  /// Takes `price` of `currency` and runs `onSuccess`; when the player has less, shows the
  /// out-of-currency popup and takes nothing. True when it was bought.
  static bool TryPurchase(int price, CurrencyType currency, const std::function<void()>& onSuccess);
  /// Shows the shop when needed and scrolls to a section.
  static void ScrollToSection(Section section);
  static void ScrollToCurrency(CurrencyType currency);
  /// Refreshes the offer tiles (run when a chest opened from the shop closes).
  void UpdateOfferItems();
  void UpdateChestItems();
  void HideSection(Section section);
  void StopScrolling();
  /// The content's scroll offset from the top, canvas units (0: the top in view).
  float ScrollOffset() const;
  float MaxScrollOffset() const;
  /// The offset that shows a section at the top of the view, as far as the content goes.
  float OffsetOf(Section section) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void BindChests(const Layout& layout);
  void BindCoins(const Layout& layout);
  void BindGems(const Layout& layout);
  void InitOfferItems(const std::vector<ShopItem>& items);
  void OpenDailyChest();
  void BuyChest(const ChestItem& item);
  void BuyCoins(const CoinItem& item);
  void BuyGems(const GemItem& item);
  /// Stacks the shown sections from the top and sizes the content to them.
  void LayoutSections();
  void SetScrollOffset(float offset);
  Routine ScrollRoutine(Section section);
  RoutineHandle scrollRoutine_;
  int64_t scrollStartFrame_ = -1;
};

/// Tells the player that coins or gems are missing; its button leads to the shop.
class OutOfCurrencyPopup : public Menu<OutOfCurrencyPopup> {
 public:
  Button* okButton = nullptr;
  Node* outOfCoinsHeader = nullptr;
  Node* outOfCoinsText = nullptr;
  Node* outOfGemsHeader = nullptr;
  Node* outOfGemsText = nullptr;
  CurrencyType currency = CurrencyType::Coins;

  void Bind(const Layout& layout);
  void SetCurrency(CurrencyType c);
  /// Shows the popup for `c`.
  static void Show(CurrencyType c);
};

}  // namespace vt
