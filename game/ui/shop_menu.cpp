/*
 * Builds the shop's four stacked sections, sells what is in them and scrolls between them; it also
 * holds the popup for a player who cannot pay. Bind fills the chests and packs once from the game
 * variables and the shop configuration, while OnEnable rebuilds the daily offers on each opening.
 * Paid chests and coin packs go through TryPurchase, which takes the gems before anything is
 * handed out; gem packs go to the store service and are credited in its answer. Showing or hiding
 * a section has to be followed by LayoutSections, since positions and scroll limits come from the
 * active sections.
 */
#include "game/ui/shop_menu.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/ease.h"
#include "engine/platform/localisation.h"
#include "engine/platform/paths.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/services/services.h"
#include "game/services/store_service.h"
#include "game/ui/animated_currency_controller.h"
#include "game/ui/chest_popup.h"
#include "game/ui/count_text.h"
#include "game/ui/daily_offer_element.h"
#include "game/ui/main_menu.h"
#include "game/ui/notice_popup.h"

namespace vt {

namespace {
constexpr float kScrollSeconds = 0.4f;

// Accepts null, so nodes that a layout leaves out need no check at the call.
void SetShown(Node* n, bool on) {
  if (n) n->SetActive(on);
}

nlohmann::json ReadShopConfig() {
  std::ifstream in(Paths::Assets() / "config" / "shop.json");
  // Parsing without exceptions gives a discarded value on bad or missing input. The empty object
  // returned for it lets the callers' key checks fail quietly, so the shop opens with chests and
  // offers but no packs.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::Error("assets/config/shop.json is missing or not JSON: the shop sells no packs");
    return nlohmann::json::object();
  }
  return doc;
}

int IntOf(const nlohmann::json& j, const char* key) {
  // The key is checked first because reading an absent key of a const object is undefined. A
  // missing, fractional or text value gives 0.
  return j.contains(key) && j[key].is_number_integer() ? j[key].get<int>() : 0;
}

// A real-money price from the configuration's gems per unit of money.
std::string MoneyPrice(int gems) {
  const float perUnit = PlayerDataManager::variables().dollarGemValue;
  // With 100 gems per unit, 250 gems cost 2.50. A rate of zero or less gives 0.00 and avoids the
  // division.
  const float price = perUnit > 0 ? static_cast<float>(gems) / perUnit : 0.f;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(price));
  return Localisation::Get("MoneyPrice", {{"PRICE", text}});
}

Vec3 Viewport(RectTransform* rt) {
  // Without a menu controller the animation starts from the middle of the view.
  return MenuController::instance ? MenuController::instance->ViewportOf(rt) : Vec3{0.5f, 0.5f, 0};
}
}  // namespace

// ---------------------------------------------------------------- binding

void ShopMenu::Bind(const Layout& layout) {
  // Chest popups close later and reach the shop through this pointer.
  instance = this;
  buttonEnabledSprite = layout.Get<Image>("Sprites/Button Enabled")->sprite;
  buttonDisabledSprite = layout.Get<Image>("Sprites/Button Disabled")->sprite;
  viewport = layout.Get<RectTransform>("Viewport");
  contentContainer = layout.Get<RectTransform>("Viewport/Content");
  dailyOfferSection = layout.Get<RectTransform>("Viewport/Content/Daily Offers");
  dailyOfferContainer = layout.Find("Viewport/Content/Daily Offers/Offers");
  chestsSection = layout.Get<RectTransform>("Viewport/Content/Chests");
  coinsSection = layout.Get<RectTransform>("Viewport/Content/Coins");
  gemsSection = layout.Get<RectTransform>("Viewport/Content/Gems");
  dailyChestAlert = layout.Find("Viewport/Content/Chests/Alert");
  BindChests(layout);
  BindCoins(layout);
  BindGems(layout);
  // Comes last, once the sections and their contents exist.
  LayoutSections();
}

void ShopMenu::BindChests(const Layout& layout) {
  const std::string base = "Viewport/Content/Chests/";
  const Variables& v = PlayerDataManager::variables();
  // The order matters: the daily chest has to be entry 0, where UpdateChestItems and the handler
  // below look for it.
  for (const auto& [name, rarity] : {std::pair{"Daily Chest", Rarity::Common}, std::pair{"Rare Chest", Rarity::Rare},
                                      std::pair{"Epic Chest", Rarity::Epic}}) {
    ChestItem item;
    item.rarity = rarity;
    item.name = layout.Get<Text>(base + name + "/Name");
    item.price = layout.Get<Text>(base + name + "/Buy Button/Price");
    item.button = layout.Get<Button>(base + name + "/Buy Button");
    item.graphicButton = layout.Get<Image>(base + name + "/Buy Button");
    item.claimedButton = layout.Find(base + name + "/Claimed");
    layout.Get<Image>(base + name + "/Picture")->sprite = Sprite::Load(v.GetChest(rarity).sprite);
    chestItems.push_back(item);
  }
  chestItems[0].button->onClick.Subscribe([this] { OpenDailyChest(); });
  // Starts at 1, as the daily chest has no gem price and keeps the name from its layout.
  for (size_t i = 1; i < chestItems.size(); ++i) {
    ChestItem& item = chestItems[i];
    item.name->text = Localisation::Get(std::string(EnumName(item.rarity)) + "Chest");
    item.price->text = std::to_string(v.GetChest(item.rarity).gemValue);
    // Captures the index and not the loop's reference, which ends with the pass; the item is
    // looked up again at the click.
    item.button->onClick.Subscribe([this, i] { BuyChest(chestItems[i]); });
  }
  UpdateChestItems();
}

void ShopMenu::BindCoins(const Layout& layout) {
  const nlohmann::json config = ReadShopConfig();
  Node* packs = layout.Find("Viewport/Content/Coins/Packs");
  if (config.contains("coinPacks") && config["coinPacks"].is_array())
    for (const nlohmann::json& p : config["coinPacks"]) {
      // Each configured pack gets its own copy of the shop_pack layout under the Packs node.
      const Layout pack = Layout::Build("shop_pack", packs);
      CoinItem item;
      item.gemPrice = IntOf(p, "gemPrice");
      item.coinAmount = IntOf(p, "coinAmount");
      item.dealValue = IntOf(p, "dealValue");
      item.coinAmountText = pack.Get<Text>("Amount");
      item.dealValueText = pack.Get<Text>("Deal/Text");
      item.priceText = pack.Get<Text>("Buy Button/Price");
      item.button = pack.Get<Button>("Buy Button");
      item.graphicButton = pack.Get<RectTransform>("Buy Button");
      // A pack without a picture key falls back to the common coins picture.
      pack.Get<Image>("Picture")->sprite = Sprite::Load(p.value("picture", "shop/coinsCommon"));
      item.coinAmountText->text = std::to_string(item.coinAmount);
      // IntOf gives 0 for a pack without a deal, which hides the badge; a dealValue of 50 shows it
      // with +50.
      SetShown(pack.Find("Deal"), item.dealValue > 0);
      if (item.dealValue > 0)
        item.dealValueText->text = Localisation::Get("CoinPackDeal", {{"AMOUNT", "+" + std::to_string(item.dealValue)}});
      item.priceText->text = std::to_string(item.gemPrice);
      coinItems.push_back(item);
    }
  // Subscribed by index after the list is complete. References taken while it grew could point at
  // items the vector has since moved.
  for (size_t i = 0; i < coinItems.size(); ++i) coinItems[i].button->onClick.Subscribe([this, i] { BuyCoins(coinItems[i]); });
}

void ShopMenu::BindGems(const Layout& layout) {
  const nlohmann::json config = ReadShopConfig();
  Node* packs = layout.Find("Viewport/Content/Gems/Packs");
  if (config.contains("gemPacks") && config["gemPacks"].is_array())
    for (const nlohmann::json& p : config["gemPacks"]) {
      const Layout pack = Layout::Build("shop_pack", packs);
      GemItem item;
      item.productId = p.value("productId", "");
      item.gems = IntOf(p, "gems");
      item.priceText = pack.Get<Text>("Buy Button/Price");
      item.button = pack.Get<Button>("Buy Button");
      pack.Get<Image>("Picture")->sprite = Sprite::Load(p.value("picture", "shop/gemsCommon"));
      pack.Get<Text>("Amount")->text = std::to_string(item.gems);
      // Gem packs share the coin packs' layout but cost money, so the deal badge and the gem icon
      // on the button are hidden and the price is moved.
      SetShown(pack.Find("Deal"), false);
      SetShown(pack.Find("Buy Button/Gem"), false);
      pack.Get<RectTransform>("Buy Button/Price")->SetAnchoredPosition({0, 4});
      // The label is worked out from the game's own rate; the store is first asked when the player
      // buys.
      item.priceText->text = MoneyPrice(item.gems);
      gemItems.push_back(item);
    }
  for (size_t i = 0; i < gemItems.size(); ++i) gemItems[i].button->onClick.Subscribe([this, i] { BuyGems(gemItems[i]); });
}

// ---------------------------------------------------------------- purchases

bool ShopMenu::TryPurchase(int price, CurrencyType currency, const std::function<void()>& onSuccess) {
  // A balance equal to the price is enough: 100 gems buy a chest for 100. When it falls short
  // nothing is taken, and onSuccess is not called.
  if (PlayerDataManager::GetCurrency(currency) < price) {
    Services::FrontEnd().OpenOutOfCurrencyPopup(currency);
    return false;
  }
  // Paid before onSuccess runs, so whatever the callback refreshes already sees the lower balance.
  PlayerDataManager::TakeCurrency(currency, price);
  if (onSuccess) onSuccess();
  return true;
}

void ShopMenu::OpenDailyChest() {
  // The button is refreshed at intervals, so a click is checked against the player data and not
  // against what the button shows.
  if (!PlayerDataManager::IsDailyChestReady()) return;
  // Where the platform shows rewarded videos the chest waits for one to finish; the desktop has
  // none, so its daily chest is simply free once a day.
  ChestPopup::Open(Rarity::Common, [] {
    // A chest can change what the player owns, so the offers are checked once it closes. The shop
    // is looked up again because it may be gone by then.
    if (ShopMenu::instance) ShopMenu::instance->UpdateOfferItems();
  });
  // Has to come before UpdateChestItems, which asks whether the chest is still ready and would
  // otherwise keep the buy button.
  PlayerDataManager::DailyChestOpened();
  UpdateChestItems();
  PlayerDataManager::HandleDailyChestNotification();
}

void ShopMenu::BuyChest(const ChestItem& item) {
  // Copied, because the callbacks below should not depend on the item passed in.
  const Rarity rarity = item.rarity;
  TryPurchase(PlayerDataManager::variables().GetChest(rarity).gemValue, CurrencyType::Gems, [rarity] {
    TankPrefs::SetCloudSyncComplete(true);
    ChestPopup::Open(rarity, [] {
      if (ShopMenu::instance) ShopMenu::instance->UpdateOfferItems();
    });
  });
}

void ShopMenu::BuyCoins(const CoinItem& item) {
  // Capturing the item by reference works because TryPurchase calls back before it returns, and
  // the item stays in coinItems.
  TryPurchase(item.gemPrice, CurrencyType::Gems, [&item] {
    MenuController* menus = MenuController::instance;
    // This block just moves the counters on screen. The coins are credited after it, so the
    // purchase counts without a menu controller too.
    if (menus) {
      CountText* coins = menus->topTotalCoinsText;
      AnimatedCurrencyController::AnimateCoins(item.coinAmount, Viewport(item.graphicButton), menus->TotalCoinsPositionViewport(),
                                               1, [coins](int v) {
                                                 if (coins) coins->Tick(v);
                                               });
      if (menus->topTotalGemsText) menus->topTotalGemsText->Tick(-item.gemPrice);
    }
    PlayerDataManager::AddCoins(item.coinAmount, true, true);
  });
}

void ShopMenu::BuyGems(const GemItem& item) {
  // Copied because the store may answer long after this call returned.
  const int gems = item.gems;
  StoreService::Get().Purchase(item.productId, [gems](StoreAnswer answer) {
    // Gems are credited on a completed purchase alone. An unavailable store gets a notice, and
    // other answers pass without a message.
    if (answer == StoreAnswer::Purchased) {
      PlayerDataManager::AddGems(gems, true);
      if (MenuController::instance) MenuController::instance->UpdateTopMenu();
    } else if (answer == StoreAnswer::NotAvailable) {
      NoticePopup::Show("StoreNotAvailableTitle", "StoreNotAvailable");
    }
  });
}

// ---------------------------------------------------------------- showing

void ShopMenu::OnEnable() {
  std::vector<ShopItem> offers;
  // An offer set that is still active is shown again as saved, so reopening the shop does not
  // reroll it. New offers are stored together with their time before they are shown.
  if (PlayerDataManager::HasActiveDailyOffer()) {
    offers = PlayerDataManager::GetActiveDailyOffers();
  } else {
    offers = PlayerDataManager::GenerateDailyOffers();
    PlayerDataManager::SetDailyOfferTime();
    PlayerDataManager::SetDailyOffers(offers);
  }
  InitOfferItems(offers);
  // A day with offers shows the section again, whatever an earlier day hid.
  SetShown(dailyOfferSection->GetNode(), !offers.empty());
  // Follows the show or hide above, because an inactive section takes up no room.
  LayoutSections();
  UpdateChestItems();
  // The chests were refreshed just now, so the next check is a full interval away.
  adCheckTimer = 0;
}

void ShopMenu::OnDisable() {
  StopScrolling();
  // Purchases may have changed what the main menu shows; it is refreshed if it is active behind
  // the shop.
  if (MainMenu* main = MenuController::GetMenu<MainMenu>(); main && main->GetNode()->ActiveSelf()) main->UpdatePlayMenu(true);
  TankPrefs::CheckAndCreateLongtermBackup();
}

void ShopMenu::Update() {
  // A finger on the shop takes over from a running scroll (not the tap that started it).
  if (Time::frameCount != scrollStartFrame_)
    for (const PointerEvent& e : Input::PointerEvents())
      if (e.type == PointerEvent::Type::Down) StopScrolling();
  // Unscaled time keeps the check running even while game time is slowed or stopped.
  adCheckTimer += Time::unscaledDeltaTime;
  if (adCheckTimer >= adCheckTime) {
    adCheckTimer = 0;
    UpdateChestItems();
  }
}

void ShopMenu::InitOfferItems(const std::vector<ShopItem>& items) {
  for (DailyOfferElement* e : dailyOffers)
    if (e) Destroy(e->GetNode());
  // One slot per offer, null for those with nothing to sell, so a slot's index stays the offer's
  // index. UpdateOfferItems and SetValues rely on that.
  dailyOffers.assign(items.size(), nullptr);
  int shown = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].count <= 0) continue;
    dailyOffers[i] = DailyOfferElement::Create(dailyOfferContainer);
    dailyOffers[i]->SetValues(static_cast<int>(i), items[i]);
    ++shown;
  }
  // One row as wide as its offers, so a short day's offers sit in the middle.
  if (auto* grid = dailyOfferContainer->GetComponent<GridLayout>()) {
    grid->constraint = GridLayout::Constraint::FixedColumnCount;
    // At least one column, or an empty day would give a negative width. Three offers with cells of
    // 200 and a spacing of 20 make 3 * 220 - 20 = 640, since the last cell has no gap after it.
    grid->constraintCount = std::max(1, shown);
    dailyOfferContainer->GetComponent<RectTransform>()->sizeDelta.x =
        static_cast<float>(grid->constraintCount) * (grid->cellSize.x + grid->spacing.x) - grid->spacing.x;
  }
}

void ShopMenu::UpdateChestItems() {
  SetShown(dailyChestAlert, PlayerDataManager::IsTimeForDailyChestAlert());
  // Entry 0 is read below, so there has to be one.
  if (chestItems.empty()) return;
  const ChestItem& daily = chestItems[0];
  const bool ready = PlayerDataManager::IsDailyChestReady();
  // Exactly one of the claimed mark and the buy button is visible.
  SetShown(daily.claimedButton, !ready);
  SetShown(daily.button->GetNode(), ready);
  daily.graphicButton->sprite = ready ? buttonEnabledSprite : buttonDisabledSprite;
}

void ShopMenu::UpdateOfferItems() {
  // Once the offers have expired the whole section goes; the next OnEnable generates new ones.
  if (!PlayerDataManager::HasActiveDailyOffer()) {
    HideSection(Section::DailyOffers);
    return;
  }
  const std::vector<ShopItem> offers = PlayerDataManager::GetActiveDailyOffers();
  // Bounded by both lists, as the saved offers are read afresh while the tiles date from the last
  // opening.
  for (size_t i = 0; i < offers.size() && i < dailyOffers.size(); ++i) {
    DailyOfferElement* tile = dailyOffers[i];
    if (!tile) continue;
    const ShopItem& o = offers[i];
    const Tank* tank = PlayerDataManager::variables().GetTank(o.id);
    // Drops an unbought offer for a tank that is no longer locked, for example one just won from a
    // chest. Offers for coins, bought ones and those whose id names no tank stay.
    const bool keep = o.currency == CurrencyType::Coins || o.bought || !tank || PlayerDataManager::IsTankLocked(*tank);
    tile->GetNode()->SetActive(keep);
    if (keep) tile->SetValues(static_cast<int>(i), o);
  }
}

// ---------------------------------------------------------------- sections and scrolling

void ShopMenu::LayoutSections() {
  // Stacks the active sections from the top down, with y growing by each height. Heights of 300
  // and 400 put the first at 0, the second at -300 and the third at -700.
  float y = 0;
  for (RectTransform* s : {dailyOfferSection, chestsSection, coinsSection, gemsSection}) {
    if (!s || !s->GetNode()->ActiveSelf()) continue;
    s->anchorMin = s->anchorMax = {0.5f, 1};
    s->pivot = {0.5f, 1};
    s->SetAnchoredPosition({0, -y});
    y += s->sizeDelta.y;
  }
  contentContainer->anchorMin = contentContainer->anchorMax = {0.5f, 1};
  contentContainer->pivot = {0.5f, 1};
  contentContainer->sizeDelta.y = y;
  // The content may have become shorter than the current offset allows. The limit is read from the
  // height set just above, so this has to stay last.
  SetScrollOffset(std::min(ScrollOffset(), MaxScrollOffset()));
}

void ShopMenu::HideSection(Section section) {
  RectTransform* rect = section == Section::DailyOffers ? dailyOfferSection : section == Section::Chests ? chestsSection : coinsSection;
  // An already hidden section must not throw the player's scroll back to the top.
  if (!rect->GetNode()->ActiveSelf()) return;
  SetScrollOffset(0);
  rect->GetNode()->SetActive(false);
  LayoutSections();
}

// The content hangs from the top of the viewport, so its upward shift is the scroll offset.
float ShopMenu::ScrollOffset() const { return contentContainer->AnchoredPosition().y; }

float ShopMenu::MaxScrollOffset() const {
  // Before the first layout the viewport has no usable height, and 560 stands in. Content of 1400
  // then scrolls by up to 840, while content shorter than the view gives 0.
  const float view = viewport->Size().y > 1 ? viewport->Size().y : 560.f;
  return std::max(0.f, contentContainer->sizeDelta.y - view);
}

void ShopMenu::SetScrollOffset(float offset) {
  // Sets the offset as given; callers keep it within the limit themselves.
  const Vec2 p = contentContainer->AnchoredPosition();
  contentContainer->SetAnchoredPosition({p.x, offset});
}

float ShopMenu::OffsetOf(Section section) const {
  switch (section) {
    case Section::DailyOffers: return 0;
    case Section::Chests:
      // Sections lie at negative y, so a section at -300 needs an offset of 300, cut to the limit
      // when too little content follows it.
      return chestsSection->GetNode()->ActiveSelf() ? std::min(-chestsSection->AnchoredPosition().y, MaxScrollOffset())
                                                    : MaxScrollOffset();
    default: return MaxScrollOffset();
  }
}

void ShopMenu::StopScrolling() {
  StopRoutine(scrollRoutine_);
  // The handle is cleared so that a later stop does not refer to a finished routine.
  scrollRoutine_ = {};
}

void ShopMenu::ScrollToSection(Section section) {
  ShopMenu* shop = MenuController::GetMenu<ShopMenu>();
  if (!shop) return;
  if (!MenuController::IsShown(shop)) MenuController::ShowMenu<ShopMenu>();
  // An older scroll has to end first, or two routines would set the offset in the same frames.
  shop->StopScrolling();
  // Lets Update tell the tap that asked for this scroll from a later one that should stop it.
  shop->scrollStartFrame_ = Time::frameCount;
  shop->scrollRoutine_ = shop->StartRoutine(shop->ScrollRoutine(section));
}

void ShopMenu::ScrollToCurrency(CurrencyType currency) {
  // For gems the shop is shown without scrolling.
  if (currency == CurrencyType::Coins) ScrollToSection(Section::Coins);
  else MenuController::ShowMenu<ShopMenu>();
}

Routine ShopMenu::ScrollRoutine(Section section) {
  // One frame first, so a shop that just opened has its viewport laid out.
  co_await Wait::NextFrame();
  const float target = OffsetOf(section);
  const float start = ScrollOffset();
  // Progress runs from 0 to just under 1 in unscaled time; at 0.2 s the content is halfway, as the
  // curve is symmetric.
  for (float t = 0; t < kScrollSeconds; t += Time::unscaledDeltaTime) {
    SetScrollOffset(start + (target - start) * Ease::Evaluate(EaseType::InOutCirc, t / kScrollSeconds));
    co_await Wait::NextFrame();
  }
  // The last step of the loop falls short of the end, so the exact target is set here.
  SetScrollOffset(target);
  scrollRoutine_ = {};
}

// ---------------------------------------------------------------- out of currency

void OutOfCurrencyPopup::Bind(const Layout& layout) {
  okButton = layout.Get<Button>("Panel/Ok Button");
  outOfCoinsHeader = layout.Find("Panel/Coins Title");
  outOfCoinsText = layout.Find("Panel/Coins Message");
  outOfGemsHeader = layout.Find("Panel/Gems Title");
  outOfGemsText = layout.Find("Panel/Gems Message");
  okButton->onClick.Subscribe([this] {
    // Read before the popup closes, so the scroll follows the currency the message was about.
    const CurrencyType c = currency;
    MenuController::HideMenu<OutOfCurrencyPopup>();
    MenuController::ShowMenu<ShopMenu>();
    ShopMenu::ScrollToCurrency(c);
  });
}

void OutOfCurrencyPopup::SetCurrency(CurrencyType c) {
  currency = c;
  // Whatever is not coins gets the gems title and message.
  const bool coins = c == CurrencyType::Coins;
  SetShown(outOfCoinsHeader, coins);
  SetShown(outOfCoinsText, coins);
  SetShown(outOfGemsHeader, !coins);
  SetShown(outOfGemsText, !coins);
}

void OutOfCurrencyPopup::Show(CurrencyType c) {
  OutOfCurrencyPopup* popup = MenuController::GetMenu<OutOfCurrencyPopup>();
  if (!popup) return;
  // The texts are switched before the popup appears, so it does not show the previous currency
  // first.
  popup->SetCurrency(c);
  MenuController::ShowMenu<OutOfCurrencyPopup>();
}

}  // namespace vt
