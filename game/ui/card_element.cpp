/*
 * Fills a card tile from a reward or shop descriptor, or directly from a tank, and rolls its card
 * counter upward. The descriptor form of SetValues picks the tank, booster or currency path; the
 * first two measure the card total against the thresholds of the current level, the last hides the
 * progress bar. A roll starts from the same count the tile has just been given, so deductCount has
 * to be the same for both.
 */
#include "game/ui/card_element.h"

#include <string>

#include "engine/core/node.h"
#include "engine/platform/localisation.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/audio/audio_map.h"
#include "game/save/player_data_manager.h"
#include "game/ui/shop_sprites.h"

namespace vt {

namespace {
// Stored levels start at 0 and captions at 1, so level 4 reads as 5.
std::string LevelCaption(int level) { return Localisation::Get("Level", {{"LEVEL", std::to_string(level + 1)}}); }
std::string Progress(int have, int need) { return std::to_string(have) + "/" + std::to_string(need); }
void SetShown(Node* n, bool on) {
  if (n) n->SetActive(on);
}
// The text's whole node is switched, as for plain nodes.
void SetShown(Text* t, bool on) {
  if (t) t->GetNode()->SetActive(on);
}
}  // namespace

// Bind runs before the tile is returned, so the caller can fill it at once.
CardElement* CardElement::Create(Node* parent) {
  const Layout layout = Layout::Build("card_element", parent);
  auto* tile = layout.Root()->AddComponent<CardElement>();
  tile->Bind(layout);
  return tile;
}

void CardElement::Bind(const Layout& layout) {
  // The chest popup also reads this rectangle, as the starting point of flying coins and gems.
  container = layout.Root()->GetComponent<RectTransform>();
  background = layout.Get<Image>("Background");
  image = layout.Get<Image>("Image");
  teaserContainer = layout.Find("Teaser");
  newBorderContainer = layout.Find("New Border");
  newIconContainer = layout.Find("New Icon");
  newTextContainer = layout.Find("New Text");
  levelText = layout.Get<Text>("Level");
  stackSizeContainer = layout.Find("Stack Size");
  stackSizeText = layout.Get<Text>("Stack Size/Text");
  countBar = layout.Find("Count Bar");
  countBlueContainer = layout.Find("Count Bar/Blue");
  countBlueImage = layout.Get<Image>("Count Bar/Blue/Fill");
  countBlueText = layout.Get<Text>("Count Bar/Blue/Text");
  countGreenContainer = layout.Find("Count Bar/Green");
  countGreenText = layout.Get<Text>("Count Bar/Green/Text");
  countRedContainer = layout.Find("Count Bar/Red");
  bottomBarText = layout.Get<Text>("Bottom Bar");
  footerText = layout.Get<Text>("Footer");
}

// Without a blue fill image the result is 0.
float CardElement::BlueFill() const { return countBlueImage ? countBlueImage->fillAmount : 0.f; }

// Switches the parent bar on as well, because SetCurrencyValues hides it and a tile may be filled
// again with a card.
void CardElement::ShowCountLook(bool blue, bool green, bool red) {
  SetShown(countBar, true);
  SetShown(countBlueContainer, blue);
  SetShown(countGreenContainer, green);
  SetShown(countRedContainer, red);
}

void CardElement::ShowNewMarkers(bool on) {
  SetShown(newBorderContainer, on);
  SetShown(newIconContainer, on);
  SetShown(newTextContainer, on);
}

// Level caption on and bottom bar off is the card arrangement; it is restored first because
// SetCurrencyValues reverses both.
void CardElement::SetValues(const ShopItem& item, bool animateRoll, bool deductCount) {
  SetShown(bottomBarText, false);
  SetShown(levelText, true);
  switch (item.type) {
    case ShopItemType::TankCard: {
      const Tank* tank = PlayerDataManager::variables().GetTank(item.id);
      // An id without a tank leaves the rest of the tile as it was.
      if (!tank) return;
      SetValues(*tank, item.count, true, true, deductCount, true, item.isNew);
      // The still values are set before the roll, which then starts from the number already on the
      // tile.
      if (item.count > 0 && animateRoll) AnimateTankCardCountRoll(item, deductCount);
      break;
    }
    case ShopItemType::BoosterCard: SetBoosterValues(item, animateRoll, deductCount); break;
    case ShopItemType::Coin:
    case ShopItemType::Gem: SetCurrencyValues(item); break;
    default: break;
  }
}

void CardElement::SetBoosterValues(const ShopItem& item, bool animateRoll, bool deductCount) {
  // A local copy, so the deduction below changes the display and not the player's booster.
  Booster b = PlayerDataManager::GetBooster(item.id);
  // With 12 cards owned, 5 of them from this item, the tile shows the count for 7 and the roll
  // leads back to 12.
  if (deductCount) b.Count -= item.count;
  image->sprite = Sprite::Load(b.bigCard);
  background->sprite = ShopSprites::GetCardBackground(b.rarity, true);
  levelText->text = LevelCaption(b.Level);
  ShowCountLook(b.Count < b.NextLevelCount, b.Count >= b.NextLevelCount && !b.MaxLevel, b.MaxLevel);
  // Both numbers are relative to the current level. With thresholds 4 and 10 and a count of 7 the
  // bar reads "3/6" and is half full.
  const int have = b.Count - b.ThisLevelCount, need = b.NextLevelCount - b.ThisLevelCount;
  countBlueText->text = countGreenText->text = Progress(have, need);
  // The second test keeps equal thresholds from causing a division by zero.
  if (b.Count < b.NextLevelCount && b.ThisLevelCount < b.NextLevelCount)
    countBlueImage->fillAmount = static_cast<float>(have) / static_cast<float>(need);
  stackSizeText->text = "X" + std::to_string(item.count);
  SetShown(stackSizeContainer, true);
  // Taken from the count after the deduction: zero means that no card was owned before this item.
  ShowNewMarkers(b.Count == 0);
  SetShown(footerText, true);
  footerText->text = Localisation::Get(b.tankName) + "\n" + Localisation::Get(EnumName(b.type));
  if (item.count > 0 && animateRoll)
    roll_ = StartRoutine(CardCountRollRoutine(item.count, b.Count, b.ThisLevelCount, b.NextLevelCount, b.MaxLevel));
}

// Coins choose their picture and background by rarity; gems choose the picture by amount and use
// the Epic background. Level, footer, progress bar and new markers do not apply and are hidden.
void CardElement::SetCurrencyValues(const ShopItem& item) {
  const bool coins = item.type == ShopItemType::Coin;
  image->sprite = coins ? ShopSprites::CoinsSprite(item.rarity) : ShopSprites::GemsSprite(item.count);
  background->sprite = ShopSprites::GetCardBackground(coins ? item.rarity : Rarity::Epic, true);
  SetShown(countBar, false);
  stackSizeText->text = std::to_string(item.count);
  SetShown(stackSizeContainer, true);
  SetShown(newIconContainer, false);
  SetShown(newTextContainer, false);
  SetShown(newBorderContainer, false);
  SetShown(bottomBarText, true);
  bottomBarText->text = Localisation::Get(coins ? "Coins" : "Gems");
  SetShown(levelText, false);
  SetShown(footerText, false);
}

void CardElement::SetValues(const Tank& tank, int count, bool useNew, bool useStackSize, bool deductCount,
                            bool useTankName, bool isNew) {
  const Variables& v = PlayerDataManager::variables();
  image->sprite = Sprite::Load(tank.card);
  background->sprite = ShopSprites::GetCardBackground(tank.rarity, true);
  const int level = PlayerDataManager::GetTankUpgradeLevel(tank);
  const int maxLevel = v.tankLevelMinMax.max;
  int cards = PlayerDataManager::GetTankCardCount(tank);
  // Same rule as for boosters: the cards are already credited, so they are taken off to show the
  // earlier count.
  if (deductCount) cards -= count;
  // a and b are running card totals that bound the current level. With 20 and 50, a total of 35
  // reads "15/30" and fills half the bar.
  const int a = v.GetTankLevelUpCardsCumulative(tank.rarity, level - 1);
  const int b = v.GetTankLevelUpCardsCumulative(tank.rarity, level);
  levelText->text = LevelCaption(level);
  // Exactly one look is on: below the top level the cards decide between blue and green, and at
  // the top level red shows whatever the count.
  ShowCountLook(cards < b && level < maxLevel, cards >= b && level < maxLevel, level >= maxLevel);
  countBlueText->text = countGreenText->text = Progress(cards - a, b - a);
  if (cards < b && a < b) countBlueImage->fillAmount = static_cast<float>(cards - a) / static_cast<float>(b - a);
  SetShown(footerText, useTankName);
  if (useTankName) footerText->text = Localisation::Get(tank.name);
  stackSizeText->text = "X" + std::to_string(count);
  SetShown(stackSizeContainer, useStackSize);
  // The caller must allow the markers and the card must be new.
  ShowNewMarkers(useNew && isNew);
  SetShown(bottomBarText, false);
  SetShown(levelText, true);
}

void CardElement::AnimateTankCardCountRoll(const ShopItem& item, bool deductCount) {
  // The routine divides by the count, so zero must not reach it.
  if (item.count == 0) return;
  const Variables& v = PlayerDataManager::variables();
  const Tank* tank = v.GetTank(item.id);
  if (!tank) return;
  const int level = PlayerDataManager::GetTankUpgradeLevel(*tank);
  // Repeats the count from SetValues, so the first step of the roll matches what the tile shows.
  int current = PlayerDataManager::GetTankCardCount(*tank);
  if (deductCount) current -= item.count;
  // Ends a roll still in progress, so that two routines do not write to the same bar.
  StopRoutine(roll_);
  roll_ = StartRoutine(CardCountRollRoutine(item.count, current, v.GetTankLevelUpCardsCumulative(tank->rarity, level - 1),
                                            v.GetTankLevelUpCardsCumulative(tank->rarity, level),
                                            level + 1 == v.tankLevelMinMax.max));
}

Routine CardElement::CardCountRollRoutine(int amountToAdd, int currentCount, int prevLevelMax, int nextLevelMin,
                                          bool nextIsMax) {
  // The step shrinks as the amount grows, so large stacks do not roll longer: 8 cards give 0.05
  // seconds each, 40 give 0.01. The amount must not be zero.
  const float step = 0.4f / static_cast<float>(amountToAdd);
  const int span = nextLevelMin - prevLevelMax;
  // The end is included: pass 0 shows the starting count and the last pass the full one.
  for (int i = 0; i <= amountToAdd; ++i) {
    const int value = currentCount + i;
    const std::string text = Progress(value - prevLevelMax, span);
    // With thresholds 4 and 10, a start of 7 and 5 cards, the bar runs "3/6", "4/6", "5/6" in
    // blue, then "6/6", "7/6", "8/6" in green. When nextIsMax is set it ends at "6/6".
    const bool collecting = value < nextLevelMin;
    SetShown(countBlueContainer, collecting);
    SetShown(countGreenContainer, !collecting);
    SetShown(countRedContainer, false);
    if (collecting && span > 0) {
      AudioMap::PlayClipAt("progressBarTick", {}, AudioMap::UI());
      countBlueImage->fillAmount = static_cast<float>(value - prevLevelMax) / static_cast<float>(span);
      countBlueText->text = text;
    } else if (!collecting) {
      countGreenText->text = text;
      if (nextIsMax) co_return;
    }
    co_await Wait::SecondsRealtime(step);
  }
}

}  // namespace vt
