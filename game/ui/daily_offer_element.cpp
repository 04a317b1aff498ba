/*
 * Shows one daily offer as a shop tile and carries out its purchase. Create builds the layout and
 * binds it, after which SetValues can fill the tile with an offer and its index. Buy hands the
 * payment to ShopMenu, and its callback records the purchase, grants the cards and switches the
 * tile to its bought look. SetValues and ShowBought take button sprites from ShopMenu::instance,
 * so the shop menu must exist before either runs.
 */
#include "game/ui/daily_offer_element.h"

#include <string>

#include "engine/core/node.h"
#include "engine/platform/localisation.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/audio/audio_map.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/ui/card_element.h"
#include "game/ui/count_text.h"
#include "game/ui/menu_controller.h"
#include "game/ui/new_card_popup.h"
#include "game/ui/shop_menu.h"
#include "game/ui/shop_sprites.h"

namespace vt {

namespace {
// Accepts null, so an optional node needs no check at the call.
void SetShown(Node* n, bool on) {
  if (n) n->SetActive(on);
}
}  // namespace

DailyOfferElement* DailyOfferElement::Create(Node* parent) {
  const Layout layout = Layout::Build("daily_offer", parent);
  auto* tile = layout.Root()->AddComponent<DailyOfferElement>();
  tile->Bind(layout);
  return tile;
}

void DailyOfferElement::Bind(const Layout& layout) {
  cardBackgroundImage = layout.Get<Image>("Background");
  headerText = layout.Get<Text>("Header");
  cardContainer = layout.Find("Offer Card");
  cardElement = CardElement::Create(cardContainer);
  premiumCardContainer = layout.Find("Premium Card");
  premiumCardImage = layout.Get<Image>("Premium Card/Image");
  mainButton = layout.Get<Button>("Buy Button");
  graphicButton = layout.Get<Image>("Buy Button");
  priceContainer = layout.Find("Buy Button/Price");
  priceText = layout.Get<Text>("Buy Button/Price/Text");
  purchaseWithGems = layout.Find("Buy Button/Price/Gem");
  purchaseWithCoins = layout.Find("Buy Button/Price/Coin");
  premiumDiscountContainer = layout.Find("Buy Button/Discount");
  originalPriceText = layout.Get<Text>("Buy Button/Discount/Original");
  newPriceText = layout.Get<Text>("Buy Button/Discount/New");
  discountText = layout.Get<Text>("Discount Badge/Text");
  purchased = layout.Find("Purchased");
  mainButton->onClick.Subscribe([this] { Buy(); });
}

// Can be called again on the same tile: the containers are switched on or off explicitly, so
// nothing from an earlier offer's card type or discount stays visible.
void DailyOfferElement::SetValues(int i, const ShopItem& offer) {
  index = i;
  item = offer;
  const bool card = offer.type == ShopItemType::TankCard || offer.type == ShopItemType::BoosterCard;
  SetShown(cardContainer, card);
  SetShown(premiumCardContainer, offer.type == ShopItemType::PremiumCard);
  mainButton->interactable = !offer.bought;
  graphicButton->sprite = offer.bought ? ShopMenu::instance->buttonDisabledSprite : ShopMenu::instance->buttonEnabledSprite;
  priceText->text = std::to_string(offer.price);
  SetShown(priceText->GetNode(), !offer.bought);
  SetShown(purchased, offer.bought);
  const Tank* tank = PlayerDataManager::variables().GetTank(offer.id);
  if (tank && (offer.type == ShopItemType::TankCard || offer.type == ShopItemType::PremiumCard)) {
    headerText->text = Localisation::Get(tank->name);
    cardBackgroundImage->sprite = ShopSprites::GetCardBackground(offer.rarity, false);
    premiumCardImage->sprite = Sprite::Load(tank->bigCard);
    cardElement->SetValues(*tank, offer.count, false, true, false, true, false);
    cardElement->background->sprite = ShopSprites::GetCardBackground(offer.rarity, true);
    SetShown(purchaseWithGems, offer.currency == CurrencyType::Gems);
    SetShown(purchaseWithCoins, offer.currency == CurrencyType::Coins);
  }
  // A discount is shown only for a premium card not yet bought. The discount block then replaces
  // the plain price, and the badge, the parent of `discountText`, appears with it.
  const bool discounted = offer.type == ShopItemType::PremiumCard && offer.discount > 0 && !offer.bought;
  SetShown(premiumDiscountContainer, discounted);
  SetShown(priceContainer, !discounted);
  SetShown(discountText->GetNode()->Parent(), discounted);
  if (discounted && tank) {
    // The original price is the tank's gem value, while `offer.price` is already the reduced one
    // that Buy charges. The percentage is only displayed: a discount of 20 reads "-20%".
    originalPriceText->text = std::to_string(PlayerDataManager::variables().GetTankGemValue(*tank));
    newPriceText->text = std::to_string(offer.price);
    discountText->text = "-" + std::to_string(offer.discount) + "%";
  }
  // Has to come after the tank block above, which switches a currency icon on whether or not the
  // offer is bought.
  if (offer.bought) {
    SetShown(purchaseWithGems, false);
    SetShown(purchaseWithCoins, false);
  }
}

void DailyOfferElement::Buy() {
  const Tank* tank = PlayerDataManager::variables().GetTank(item.id);
  // An offer bought already (another tile, an earlier day's tap) is never charged twice.
  if (!tank || item.bought) return;
  const ShopItem offer = item;
  // Everything below runs as the purchase callback, so the tile stays unchanged until then.
  ShopMenu::TryPurchase(offer.price, offer.currency, [this, tank, offer] {
    PlayerDataManager::BuyDailyOffer(index);
    item.bought = true;
    ShowBought();
    MenuController* menus = MenuController::instance;
    const bool gems = offer.currency == CurrencyType::Gems;
    if (menus) {
      CountText* counter = gems ? menus->topTotalGemsText : menus->topTotalCoinsText;
      // Ticks the top counter down by the price: 1200 coins less an offer of 300 shows 900.
      if (counter) counter->Tick(-offer.price);
    }
    PlayerDataManager::AddTankCards(*tank, offer.count, false);
    // Coin offers roll the count on the tile's own card, while gem offers present the tank in the
    // new-card popup at the end.
    if (!gems) cardElement->AnimateTankCardCountRoll(offer, false);
    AudioMap::PlayClipAt(gems ? "gemCollect" : "coinroll", {}, AudioMap::UI());
    // Saved only after both the offer is marked as bought and the cards are added, so the stored
    // copy holds the two together.
    TankPrefs::SaveAndSendToCloud(true);
    if (gems)
      if (NewCardPopup* popup = MenuController::ShowMenu<NewCardPopup>()) popup->Init(*tank);
  });
}

// Gives a tile already on screen the bought look without a new SetValues call, which would fill
// the card again. Price, currency icons, discount and the card's "new" label go, and the purchased
// mark appears.
void DailyOfferElement::ShowBought() {
  mainButton->interactable = false;
  graphicButton->sprite = ShopMenu::instance->buttonDisabledSprite;
  SetShown(priceText->GetNode(), false);
  SetShown(purchaseWithGems, false);
  SetShown(purchaseWithCoins, false);
  SetShown(premiumDiscountContainer, false);
  SetShown(discountText->GetNode()->Parent(), false);
  SetShown(cardElement->newTextContainer, false);
  SetShown(purchased, true);
}

}  // namespace vt
