/*
 * Fills the garage's booster popup and carries out the player's choice and upgrades. OnEnable
 * takes a snapshot of the shown tank's boosters into currentBoosters and lays them out on the
 * slots. Selections on opening, by a slot click and after a purchase all go through
 * SetSelectedBooster, which records the choice, redraws the details panel and refreshes the garage
 * menu. Bind has to run first, because the other methods use its widget pointers without checking
 * most of them.
 */
#include "game/ui/booster_popup.h"

#include <algorithm>
#include <string>

#include "engine/core/node.h"
#include "engine/math/mathf.h"
#include "engine/platform/localisation.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/audio/audio_map.h"
#include "game/core/enums.h"
#include "game/data/variables.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/services/services.h"
#include "game/ui/garage_menu.h"

namespace vt {

namespace {
// Null is ignored, so a caller need not check a part that it merely toggles.
void Show(Node* n, bool on) {
  if (n) n->SetActive(on);
}
// Switches the whole node the component sits on, children included, not just the component.
void Show(Component* c, bool on) {
  if (c) c->GetNode()->SetActive(on);
}
// Booster types are named by their enum names, which are also their caption terms.
std::string TypeName(BoosterGameplayType type) { return Localisation::Get(std::string(EnumName(type))); }
}  // namespace

// ---------------------------------------------------------------- one slot

void BoosterItem::SetData(const Booster& b, bool isSelected, int /*givenCount*/, bool isNew) {
  // Ties the slot to its booster: ItemOf and the selection marks compare against this id.
  id = b.id;
  Show(selected, isSelected);
  // Type None puts back the picture that Bind found in the layout.
  icon->sprite = b.type == BoosterGameplayType::None ? originalSprite : Sprite::Load(b.card);
  // At the top level there is no next threshold to count toward, so the max look replaces both
  // count looks.
  if (b.MaxLevel) {
    Show(maxProgress, true);
    Show(countProgressContainer, false);
    Show(levelUpReadyProgress, false);
  } else {
    Show(maxProgress, false);
    // A booster not owned yet counts toward its first card.
    const bool owned = b.Count >= b.ThisLevelCount;
    // Counts are totals, so an owned booster shows the part above its level's threshold. With
    // ThisLevelCount 10, NextLevelCount 30 and Count 16 that is "6/20"; with Count 4 the first
    // card is still ahead and it reads "4/10".
    const int have = owned ? b.Count - b.ThisLevelCount : b.Count;
    const int need = owned ? b.NextLevelCount - b.ThisLevelCount : b.ThisLevelCount;
    const std::string count = std::to_string(have) + "/" + std::to_string(need);
    const bool ready = PlayerDataManager::CanLevelUpBooster(b);
    (ready ? countTextWithLevelUp : countText)->text = count;
    // A need of zero counts as full, which avoids the division and shows the ready look.
    const float x = need > 0 ? static_cast<float>(have) / static_cast<float>(need) : 1.f;
    Show(levelUpReadyProgress, x >= 1);
    Show(countProgressContainer, x < 1);
    if (x < 1) countProgress->fillAmount = Mathf::Clamp01(x);
  }
  // Levels are stored from 0 and shown from 1, so stored level 0 reads as 1.
  levelText->text = Localisation::Get("Level", {{"LEVEL", std::to_string(b.Level + 1)}});
  if (shortNameText) shortNameText->text = TypeName(b.type);
  Show(newContainer, isNew);
}

// ---------------------------------------------------------------- the popup

void BoosterPopup::Bind(const Layout& layout) {
  crossIcon = layout.Find("Panel/Booster Back Button/Cross");
  checkmarkIcon = layout.Find("Panel/Booster Back Button/Check");
  boosterBackToGarage = layout.Get<Button>("Panel/Booster Back Button");
  boosterHeaderText = layout.Get<Text>("Panel/Header");
  boosterPopupBoosterIcon = layout.Get<Image>("Panel/Details/Icon");
  boosterPopupBoosterName = layout.Get<Text>("Panel/Details/Name");
  boosterLevelUpText = layout.Find("Panel/Details/Level Up Text");
  boosterUpgradeText = layout.Find("Panel/Details/Upgrade Text");
  boosterUnlockText = layout.Find("Panel/Details/Unlock Text");
  boosterFullyUpgradedText = layout.Find("Panel/Details/Fully Upgraded Text");
  boosterUpgradeCoins = layout.Get<Button>("Panel/Details/Booster Coins Button");
  boosterUpgradeCoinsText = layout.Get<Text>("Panel/Details/Booster Coins Button/Price");
  boosterUpgradeVideoAd = layout.Get<Button>("Panel/Details/Booster Video Button");
  // Slots are numbered from 1 in the layout, "Booster Slot1" to "Booster Slot3". Without a layout
  // root the loop adds none.
  for (int i = 1; layout.Root() && i <= 3; ++i) {
    const std::string name = "Panel/Slots/Booster Slot" + std::to_string(i);
    BoosterItem item;
    item.button = layout.Get<Button>(name);
    item.group = layout.Get<CanvasGroup>(name);
    item.icon = layout.Get<Image>(name + "/Icon");
    // Remembered now, before SetData replaces the picture with a booster's card.
    item.originalSprite = item.icon->sprite;
    item.selected = layout.Find(name + "/Selected");
    item.countProgressContainer = layout.Find(name + "/Progress/Blue");
    item.countProgress = layout.Get<Image>(name + "/Progress/Blue/Fill");
    item.countText = layout.Get<Text>(name + "/Progress/Blue/Count");
    item.levelUpReadyProgress = layout.Find(name + "/Progress/Ready");
    item.countTextWithLevelUp = layout.Get<Text>(name + "/Progress/Ready/Count");
    item.maxProgress = layout.Find(name + "/Progress/Max");
    item.levelText = layout.Get<Text>(name + "/Level");
    item.shortNameText = layout.Get<Text>(name + "/Short Name");
    item.newContainer = layout.Find(name + "/New");
    boosterItems.push_back(item);
  }
  // These three handlers are subscribed once here, unlike the slot buttons, whose handlers change
  // with the tank and are renewed in OnEnable.
  boosterBackToGarage->onClick.Subscribe([] { MenuController::HideMenu<BoosterPopup>(); });
  boosterUpgradeCoins->onClick.Subscribe([this] { BuyBoosterCoins(); });
  boosterUpgradeVideoAd->onClick.Subscribe([this] { BuyBoosterVideoAd(); });
}

// Null without a garage menu or while its tankIndex is negative, so callers check the result.
const Tank* BoosterPopup::ShownTank() const {
  const GarageMenu* garage = MenuController::GetMenu<GarageMenu>();
  return garage && garage->tankIndex >= 0 ? Variables::instance().GetTank(garage->tankIndex) : nullptr;
}

// Matches visible slots only. The pointer leads into boosterItems and is null when no slot shows
// the id.
BoosterItem* BoosterPopup::ItemOf(const std::string& id) {
  for (BoosterItem& item : boosterItems)
    if (item.id == id && item.button->GetNode()->ActiveSelf()) return &item;
  return nullptr;
}

// The pointer leads into currentBoosters, so it must not be used after that list is assigned anew.
const Booster* BoosterPopup::BoosterOf(const std::string& id) const {
  for (const Booster& b : currentBoosters)
    if (b.id == id) return &b;
  return nullptr;
}

// The cross stays until SetSelectedBooster records a choice and swaps it for the check mark.
// Without a tank the slots keep their former state.
void BoosterPopup::OnEnable() {
  Show(crossIcon, true);
  Show(checkmarkIcon, false);
  const vt::Tank* tank = ShownTank();
  if (!tank) return;
  currentBoosters = PlayerDataManager::GetTankBoosters(*tank);
  boosterHeaderText->text = Localisation::Get(tank->name + "Boosters");
  selectedBoosterId = PlayerDataManager::GetSelectedBoosterId(*tank);
  size_t slot = 0;
  for (const Booster& b : currentBoosters) {
    // The slot index moves on only for boosters that are shown, so skipped entries leave no gap
    // between slots.
    if (b.type == BoosterGameplayType::None || slot >= boosterItems.size()) continue;
    BoosterItem& item = boosterItems[slot++];
    // With no stored choice the first usable booster is taken. The call sets selectedBoosterId, so
    // later passes leave it alone.
    if (selectedBoosterId.empty()) SetSelectedBooster(b.id);
    SetBoosterUIData(item, b, !PlayerDataManager::GetBoosterSeen(b.id));
    // A booster without cards is dimmed but still gets its click handler, so its details can be
    // viewed.
    item.group->alpha = b.Count > 0 ? 1.f : 0.5f;
    // Slots are reused each time the popup opens; without this a click would also run the handlers
    // of earlier openings.
    item.button->onClick.Clear();
    // The id is copied into the handler, because b refers into currentBoosters, which a purchase
    // replaces.
    item.button->onClick.Subscribe([this, id = b.id] { SetSelectedBooster(id); });
  }
  for (; slot < boosterItems.size(); ++slot) {
    // An emptied id keeps a hidden slot from matching the booster it held before.
    boosterItems[slot].id.clear();
    Show(boosterItems[slot].button, false);
  }
  // Runs after the slots have their ids, so that the selection marks, the details panel and the
  // cleared new marker land on the right slot.
  if (!selectedBoosterId.empty()) SetSelectedBooster(selectedBoosterId);
}

// The id is stored first because SetBoosterUIData compares against it to decide whether to redraw
// the details panel.
void BoosterPopup::SetSelectedBooster(const std::string& id) {
  selectedBoosterId = id;
  const vt::Tank* tank = ShownTank();
  if (tank && PlayerDataManager::SetSelectedBooster(*tank, id)) {
    Show(crossIcon, false);
    Show(checkmarkIcon, true);
  }
  // An id outside currentBoosters ends here, before the panel, the garage and the save calls.
  const Booster* b = BoosterOf(id);
  if (!b) return;
  boosterPopupBoosterName->text = (tank ? Localisation::Get(tank->name) + " " : std::string()) + TypeName(b->type);
  boosterUpgradeCoinsText->text = std::to_string(Variables::instance().GetBoosterLevelUpPriceForNextLevel(b->Level));
  boosterPopupBoosterIcon->sprite = Sprite::Load(b->bigCard);
  for (BoosterItem& item : boosterItems) Show(item.selected, item.id == id);
  if (BoosterItem* item = ItemOf(id)) {
    // Selecting a booster counts as seeing it: the new marker goes off now and the next call
    // records it.
    SetBoosterUIData(*item, *b, false);
    PlayerDataManager::SetBoosterSeen(id, 1);
  }
  if (GarageMenu* garage = MenuController::GetMenu<GarageMenu>()) {
    // The garage keeps its own list, so it is renewed before SetTankBooster runs.
    if (tank) garage->currentBoosters = PlayerDataManager::GetTankBoosters(*tank);
    garage->SetTankBooster();
  }
  TankPrefs::Save();
  PlayerDataManager::SaveToCloudOnNextInterval = true;
}

// The slot is drawn for any booster, the details panel only for the selected one.
void BoosterPopup::SetBoosterUIData(BoosterItem& item, const Booster& b, bool isNew) {
  Show(item.button, true);
  item.SetData(b, b.id == selectedBoosterId, 0, isNew);
  // The panel speaks for the chosen booster.
  if (b.id != selectedBoosterId) return;
  const bool canLevelUp = PlayerDataManager::CanLevelUpBooster(b.id);
  Show(boosterLevelUpText, canLevelUp);
  // The limit is on the stored level: 11 still passes and is shown as level 12, while 12, shown as
  // 13, does not.
  Show(boosterUpgradeVideoAd, canLevelUp && b.Level < 12 && Services::FrontEnd().IsRewardedVideoAvailable("boosterUpgrade"));
  Show(boosterUpgradeCoins, canLevelUp);
  Show(boosterUnlockText, b.Count <= 0);
  // The middle state, owned but short of cards. It excludes the level-up, unlock and
  // fully-upgraded texts.
  Show(boosterUpgradeText, b.Count > 0 && !canLevelUp && !b.MaxLevel);
  Show(boosterFullyUpgradedText, b.MaxLevel);
}

void BoosterPopup::BuyBoosterCoins() {
  const Booster* b = BoosterOf(selectedBoosterId);
  // BuyBooster both tests and performs the purchase. On failure b is still valid, since
  // currentBoosters has not been replaced yet.
  if (!PlayerDataManager::BuyBooster(selectedBoosterId)) {
    // Short of cards the button is not offered; short of coins the shop is the way on.
    if (b && PlayerDataManager::GetCoins() < Variables::instance().GetBoosterLevelUpPriceForNextLevel(b->Level))
      Services::FrontEnd().OpenOutOfCurrencyPopup(CurrencyType::Coins);
    return;
  }
  AudioMap::PlayClipAt("upgradeBooster", {}, AudioMap::UI());
  AudioMap::PlayClipAt("purchase", {}, AudioMap::UI());
  // The snapshot predates the purchase, so it is fetched again before the selection is redrawn;
  // otherwise the panel would show the old level and price.
  if (const vt::Tank* tank = ShownTank()) currentBoosters = PlayerDataManager::GetTankBoosters(*tank);
  SetSelectedBooster(selectedBoosterId);
  TankPrefs::SetCloudSyncComplete(false);
  PlayerDataManager::SaveToCloudOnNextInterval = true;
  if (MenuController::instance) MenuController::instance->UpdateTopMenu();
}

void BoosterPopup::BuyBoosterVideoAd() {
  // The desktop has no rewarded videos: the button shows only where one is offered, and no
  // level is granted without a watched one.
}

}  // namespace vt
