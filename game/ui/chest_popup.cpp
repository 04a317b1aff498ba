/*
 * Runs a chest from drawing its rewards to closing the popup. ChestOpenAnimationRoutine credits
 * the rewards, builds hidden tiles, winds the chest up, bursts it and reveals the tiles one by
 * one; FinishAnimation ends this both normally and on a skip. The flags chestExploded and
 * rewardingDone tell Update what a tap means. elements and shopItems run in parallel, the same
 * index being one reward, so they must grow and clear together. OnDisable stops the routine,
 * removes the tiles and runs the caller's callback.
 */
#include "game/ui/chest_popup.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/ease.h"
#include "engine/math/mathf.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/platform/localisation.h"
#include "game/audio/audio_map.h"
#include "game/save/player_data_manager.h"
#include "game/ui/animated_currency_controller.h"
#include "game/ui/card_element.h"
#include "game/ui/count_text.h"
#include "game/ui/new_card_popup.h"
#include "game/ui/shop_sprites.h"
#include "game/ui/tap.h"

namespace vt {

namespace {
void PlayUi(std::string_view sound) { AudioMap::PlayClipAt(sound, {}, AudioMap::UI()); }

// Any card that is not a tank card is treated as a booster card.
ShopItem DescriptorOf(const Card& card) {
  ShopItem item;
  item.type = card.type == CardType::TankCard ? ShopItemType::TankCard : ShopItemType::BoosterCard;
  item.rarity = card.rarity;
  item.count = card.count;
  item.id = card.id;
  item.isNew = card.isNew;
  return item;
}

// The id stays at its default, since the currency path of CardElement does not read it.
ShopItem CurrencyDescriptor(ShopItemType type, Rarity rarity, int count) {
  ShopItem item;
  item.type = type;
  item.rarity = rarity;
  item.count = count;
  return item;
}

// A burst: the node pops out and fades over its life.
constexpr float kBurstSeconds = 0.7f;
}  // namespace

// Returns null when the menu gives no popup; the callback is then not run.
ChestPopup* ChestPopup::Open(Rarity rarity, std::function<void()> callback) {
  ChestPopup* popup = MenuController::ShowMenu<ChestPopup>();
  if (popup) popup->OpenChest(rarity, std::move(callback));
  return popup;
}

void ChestPopup::Bind(const Layout& layout) {
  contents = layout.Find("Contents");
  contentGridLayoutGroup = layout.Get<GridLayout>("Contents");
  chest = layout.Get<Image>("Chest");
  glowImage = layout.Get<Image>("Glow");
  // One entry per rarity; Init later picks the one that matches the chest.
  for (Rarity r : {Rarity::Common, Rarity::Rare, Rarity::Epic}) {
    const std::string name = "Options/" + std::string(EnumName(r));
    ChestDisplayOptions o;
    o.rarity = r;
    o.enable = layout.Find(name + "/Decoration");
    o.explosion = layout.Find(name + "/Explosion");
    chestDisplayOptions.push_back(o);
  }
  const Variables& v = PlayerDataManager::variables();
  commonChestSprite_ = Sprite::Load(v.GetChest(Rarity::Common).sprite);
  rareChestSprite_ = Sprite::Load(v.GetChest(Rarity::Rare).sprite);
  epicChestSprite_ = Sprite::Load(v.GetChest(Rarity::Epic).sprite);
}

void ChestPopup::OnEnable() {
  elements.clear();
  shopItems.clear();
  newCards.clear();
  glowImage->color = {1, 1, 1, 0};
  chest->GetNode()->SetActive(false);
  // Replaces the back action for the opening and windup; the routine swaps in FinishAnimation once
  // the burst is over.
  MenuController::backButtonOverrideAction = WaitForAnimation;
  // Lets Update ignore a tap released in this same frame, such as the one that opened the popup.
  shownFrame_ = Time::frameCount;
}

void ChestPopup::OpenChest(Rarity rarity, std::function<void()> callback) {
  // Kept until OnDisable, so the caller hears back when the popup goes away and not when the
  // animation ends.
  onComplete = std::move(callback);
  Init(rarity);
  // An opening still in progress must stop first, or two routines would work on the same tiles.
  StopRoutine(rewardRoutine_);
  rewardRoutine_ = StartRoutine(ChestOpenAnimationRoutine(rarity));
}

// Sets currentOptions, which the routine dereferences for its timings, so it must run before the
// routine starts.
void ChestPopup::Init(Rarity rarity) {
  for (const ChestDisplayOptions& o : chestDisplayOptions) {
    if (o.enable) o.enable->SetActive(o.rarity == rarity);
    if (o.explosion) o.explosion->SetActive(false);
    if (o.rarity == rarity) currentOptions = o;
  }
}

Routine ChestPopup::ChestOpenAnimationRoutine(Rarity chestRarity) {
  rewardingDone = false;
  chestExploded = false;
  // If no rewards come back, an empty set takes their place and the animation still runs.
  currentChestRewards = PlayerDataManager::GenerateChestRewards(chestRarity).value_or(ChestRewards{});
  // Credited before anything is shown, so skipping or closing early loses no reward. This is why
  // RevealTile asks the tiles to deduct their cards again.
  PlayerDataManager::AddChestRewards(currentChestRewards);
  BuildTiles(currentChestRewards, chestRarity);

  chest->sprite = chestRarity == Rarity::Rare ? rareChestSprite_ : chestRarity == Rarity::Epic ? epicChestSprite_ : commonChestSprite_;
  chest->GetNode()->SetActive(true);
  co_await Wait::Seconds(currentOptions->shakeTime);

  PlayUi("chestShake");
  // Held back so that the sound ends with the windup: 3 seconds of windup and 2 of sound would
  // leave a wait of 1. A windup shorter than the sound gives 0 and not a negative delay.
  AudioMap::PlayClipAt("chestWindup", {}, AudioMap::UI(), std::max(0.f, currentOptions->windupTime - WindupSoundDuration));
  for (float time = 0; time <= currentOptions->windupTime; time += Time::deltaTime) {
    Windup(time);
    co_await Wait::NextFrame();
  }

  Burst(chestRarity);
  co_await Wait::Seconds(currentOptions->postExplosionWaitTime);
  // Set after the wait, so a tap during the windup or the burst does nothing.
  chestExploded = true;
  MenuController::backButtonOverrideAction = [this] { FinishAnimation(); };

  // Tiles follow each other by a quarter second: with five, the last appears after 1 second and
  // the finish comes at 1.25.
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!elements[i]) continue;
    RevealTile(i);
    co_await Wait::Seconds(0.25f);
  }
  // Joins the path a skip takes; tiles already revealed are passed over there.
  FinishAnimation();
}

// The tiles are laid out while they are all active. The grid is then switched off, so hiding and
// revealing them does not shift their places.
void ChestPopup::BuildTiles(const ChestRewards& rewards, Rarity chestRarity) {
  contentGridLayoutGroup->SetEnabled(true);
  // Adds to both lists at once, which keeps their indices aligned.
  auto add = [&](const ShopItem& item) {
    shopItems.push_back(item);
    AddElement(CardElement::Create(contents));
  };
  for (const Card& card : rewards.cards) {
    add(DescriptorOf(card));
    // New tanks are remembered with their tiles, for ShowNewCard to present later. An id without a
    // tank is left out.
    if (card.type == CardType::TankCard && card.isNew)
      if (const Tank* tank = PlayerDataManager::variables().GetTank(card.id)) newCards.emplace_back(tank, elements.back());
  }
  // Gems get a tile only when there are some; the coin tile is added even for zero coins.
  if (rewards.gems > 0) add(CurrencyDescriptor(ShopItemType::Gem, Rarity::Epic, rewards.gems));
  add(CurrencyDescriptor(ShopItemType::Coin, chestRarity, rewards.coins));
  CenterRows(elements.size());
  contentGridLayoutGroup->Apply();
  contentGridLayoutGroup->SetEnabled(false);
  for (CardElement* e : elements) e->GetNode()->SetActive(false);
}

void ChestPopup::CenterRows(size_t tiles) {
  // Rows as even as they can be, the grid as wide as its rows, so the cards sit in the middle.
  GridLayout& grid = *contentGridLayoutGroup;
  // The layout's own column limit is saved on the first call, because constraintCount is
  // overwritten below and would otherwise shrink the limit for later chests.
  if (maxColumns_ == 0) maxColumns_ = grid.constraintCount;
  // At least one, so that rows is not zero in the division for the columns.
  const int count = std::max(1, static_cast<int>(tiles));
  // Both divisions round up. With a limit of 4, five tiles need 2 rows and so 3 columns, giving
  // rows of 3 and 2 instead of 4 and 1.
  const int rows = (count + maxColumns_ - 1) / maxColumns_;
  const int columns = (count + rows - 1) / rows;
  grid.constraint = GridLayout::Constraint::FixedColumnCount;
  grid.constraintCount = columns;
  auto* rect = contents->GetComponent<RectTransform>();
  // Gaps lie only between columns: 3 cells of 100 with a spacing of 10 make 320.
  rect->sizeDelta.x = static_cast<float>(columns) * grid.cellSize.x + static_cast<float>(columns - 1) * grid.spacing.x;
}

void ChestPopup::AddElement(CardElement* element) {
  element->GetNode()->SetParent(contents, false);
  element->GetNode()->SetLocalScale({1, 1, 1});
  elements.push_back(element);
}

// One swing there and back takes 0.12 seconds, since time / 0.2 has to cover 0.3 twice.
void ChestPopup::Windup(float time) {
  // A triangle wave between −10° and +5°.
  const float angle = (Mathf::PingPong(time / 0.2f, 0.3f) - 0.2f) * 50.f;
  chest->GetNode()->SetLocalEulerAngles({0, 0, angle});
  // The exponential ease keeps the glow faint for much of the windup and brings it up sharply at
  // the end.
  glowImage->color = {1, 1, 1, Ease::Evaluate(EaseType::InExpo, Mathf::Clamp01(time / currentOptions->windupTime))};
}

void ChestPopup::Burst(Rarity rarity) {
  chest->GetNode()->SetActive(false);
  // Clears the tilt left by the last Windup call, so the next chest starts upright.
  chest->GetNode()->SetLocalEulerAngles({0, 0, 0});
  if (Node* burst = currentOptions->explosion) {
    burst->SetActive(true);
    // Scale and opacity are set back first, because an earlier burst leaves the node enlarged and
    // faded out.
    burst->SetLocalScale({0.6f, 0.6f, 1});
    Tween::Scale(burst, {1.5f, 1.5f, 1}, kBurstSeconds, Ease::OutQuad);
    if (auto* group = burst->GetComponent<CanvasGroup>()) {
      group->alpha = 1;
      // Started on the burst node like the scale tween, so that OnDisable can end both through
      // that node.
      Tween::To(
          burst, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.f, kBurstSeconds,
          Ease::InQuad);
    }
  }
  glowImage->color = {1, 1, 1, 0};
  PlayUi("chestOpen");
  if (rarity == Rarity::Epic) PlayUi("chestOpenChime");
}

// The index must be valid in both elements and shopItems.
void ChestPopup::RevealTile(size_t i) {
  CardElement* tile = elements[i];
  const ShopItem& item = shopItems[i];
  PlayUi("cardReveal");
  tile->GetNode()->SetActive(true);
  // Shows the count from before the chest and rolls it up to the credited total.
  tile->SetValues(item, true, true);
  // Has to follow SetValues, which writes the stack size and footer that the teaser replaces.
  if (item.type == ShopItemType::TankCard && item.isNew) SetNewCard(i);
  FlyCurrency(item, *tile);
}

// Sends coins or gems from the tile to their total in the top menu; for cards it does nothing. The
// counter pointer may be null and is tested on each tick.
void ChestPopup::FlyCurrency(const ShopItem& item, const CardElement& tile) {
  MenuController* menus = MenuController::instance;
  if (!menus) return;
  if (item.type == ShopItemType::Coin) {
    CountText* counter = menus->topTotalCoinsText;
    AnimatedCurrencyController::AnimateCoins(item.count, menus->ViewportOf(tile.container), menus->TotalCoinsPositionViewport(), 5,
                                             [counter](int v) {
                                               if (counter) counter->Tick(v);
                                             });
  } else if (item.type == ShopItemType::Gem) {
    CountText* counter = menus->topTotalGemsText;
    AnimatedCurrencyController::AnimateGems(item.count, menus->ViewportOf(tile.container), menus->TotalGemsPositionViewport(), 1,
                                            [counter](int v) {
                                              if (counter) counter->Tick(v);
                                            });
  }
}

// May be called again at any stage: once rewardingDone is set the tiles are left alone, and
// otherwise just the inactive ones are filled.
void ChestPopup::FinishAnimation() {
  StopRoutine(rewardRoutine_);
  rewardRoutine_ = {};
  // A mismatch is logged, and the loop below stops at the shorter list.
  if (elements.size() != shopItems.size()) Log::Error("Element count does not match ShopItem count!");
  if (!rewardingDone) {
    for (size_t i = 0; i < elements.size() && i < shopItems.size(); ++i) {
      CardElement* tile = elements[i];
      // A tile already revealed keeps its rolling count.
      if (!tile || tile->GetNode()->ActiveSelf()) continue;
      tile->GetNode()->SetActive(true);
      // Skipped tiles show the final count at once, with neither deduction nor roll.
      tile->SetValues(shopItems[i], false, false);
      if (shopItems[i].type == ShopItemType::TankCard && shopItems[i].isNew) SetNewCard(i);
    }
  }
  // A skip during the windup leaves the closed chest and its glow behind.
  chest->GetNode()->SetActive(false);
  glowImage->color = {1, 1, 1, 0};
  chestExploded = true;
  rewardingDone = true;
  // With new tanks waiting, the back action presents the next one; otherwise the override is
  // removed.
  if (!newCards.empty()) MenuController::backButtonOverrideAction = [this] { ShowNewCard(); };
  else MenuController::backButtonOverrideAction = nullptr;
}

// Covers a new tank with a teaser until ShowNewCard presents it. The stack size gives way to a
// caption built from the rarity, such as the term "EpicTank", and the footer with the tank's name
// is hidden.
void ChestPopup::SetNewCard(size_t i) {
  CardElement* tile = elements[i];
  tile->teaserContainer->SetActive(true);
  if (auto* img = tile->teaserContainer->GetComponent<Image>()) img->sprite = ShopSprites::GetCardBackground(shopItems[i].rarity, true);
  tile->stackSizeText->text = Localisation::Get(std::string(EnumName(shopItems[i].rarity)) + "Tank");
  tile->footerText->GetNode()->SetActive(false);
}

void ChestPopup::ShowNewCard() {
  if (newCards.empty()) return;
  // Stays false until OnNewCardRewarded sets it again.
  rewardingDone = false;
  // Taken from the end, so the last new tank in the rewards is presented first.
  const auto [card, tile] = newCards.back();
  newCards.pop_back();
  if (NewCardPopup* popup = MenuController::ShowMenu<NewCardPopup>()) popup->Init(*card);
  tile->teaserContainer->SetActive(false);
  if (const Tank* tank = PlayerDataManager::variables().GetTank(card->id))
    tile->stackSizeText->text = "X" + std::to_string(PlayerDataManager::GetTankCardCount(*tank));
  tile->footerText->GetNode()->SetActive(true);
  if (newCards.empty()) MenuController::backButtonOverrideAction = nullptr;
}

// Undoes the flag change in ShowNewCard, so the next tap moves on to another new tank or closes
// the popup. The options may already be reset by OnDisable, hence the check.
void ChestPopup::OnNewCardRewarded() {
  rewardingDone = true;
  if (currentOptions && currentOptions->enable) currentOptions->enable->SetActive(true);
}

void ChestPopup::Update() {
  // Skips the frame in which this popup opened or the new-card popup closed, so one tap does not
  // act twice.
  if (!Tap::ReleasedThisFrame() || Time::frameCount == shownFrame_ || Time::frameCount == NewCardPopup::lastClosedFrame) return;
  // While the new-card popup is up, taps are not handled here.
  if (NewCardPopup* card = MenuController::GetMenu<NewCardPopup>(); card && card->GetNode()->ActiveSelf()) return;
  if (!chestExploded) return;
  // One tap does one step. With two new tanks, a tap during the reveal finishes it, the next two
  // present the tanks, and a further one closes the popup.
  if (!rewardingDone) FinishAnimation();
  else if (!newCards.empty()) ShowNewCard();
  else MenuController::HideMenu<ChestPopup>();
}

// newCards also holds tile pointers, so it must be emptied along with the destroyed tiles.
void ChestPopup::ClearTiles() {
  for (CardElement* e : elements)
    if (e) Destroy(e->GetNode());
  elements.clear();
  shopItems.clear();
  newCards.clear();
}

void ChestPopup::OnDisable() {
  // Comes first because it stops the routine, which would otherwise go on to use the tiles
  // destroyed next.
  FinishAnimation();
  ClearTiles();
  for (const ChestDisplayOptions& o : chestDisplayOptions) {
    if (o.enable) o.enable->SetActive(false);
    if (o.explosion) {
      Tween::Kill(o.explosion);
      o.explosion->SetActive(false);
    }
  }
  AnimatedCurrencyController::CancelAllAnimations();
  // Emptied before the call, so the callback runs at most once for each opening.
  if (onComplete) std::exchange(onComplete, nullptr)();
  if (MenuController::instance) MenuController::instance->UpdateTopMenu();
  currentOptions.reset();
  // Comes after FinishAnimation, which may have installed an action that refers to this popup.
  MenuController::backButtonOverrideAction = nullptr;
}

}  // namespace vt
