/*
 * Runs the garage screen, where the player browses tanks, sees their card and stat bars, and buys
 * unlocks, upgrades and paints. SetTank is the hub: opening, dragging and finishing an unlock go
 * through it, and it sets currentTank_ and tankIndex, which the rest of the code reads. Bind must
 * come before the first OnEnable, which builds the tank stage once and starts two endless
 * routines, one easing the stat bars and one driving the scroll and the test fire. Purchases go
 * through PlayerDataManager, and Update then redraws the prices and the card from it.
 */
#include "game/ui/garage_menu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/platform/localisation.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/math/ease.h"
#include "engine/render/sprite_renderer.h"
#include "engine/audio/audio_source.h"
#include "game/audio/audio_manager.h"
#include "game/audio/audio_map.h"
#include "game/combat/weapon.h"
#include "game/data/variables.h"
#include "game/match/loading_passes.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/meta/garage_stage.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/services/services.h"
#include "game/ui/classic_mode_menu.h"
#include "game/vehicles/tank_container.h"

namespace vt {

namespace {
const Variables& Config() { return Variables::instance(); }
int TankCount() { return static_cast<int>(Config().tankOrder.size()); }
void Show(Node* n, bool on) {
  if (n) n->SetActive(on);
}
void Show(Component* c, bool on) {
  if (c) c->GetNode()->SetActive(on);
}
// Without saved player data (a session-only player: tests, the simulator) the one tank the
// session plays with is the tank owned.
bool TankLocked(const Tank& tank) {
  if (PlayerDataManager::IsInitialized()) return PlayerDataManager::IsTankLocked(tank);
  // Compares addresses, so `tank` must be the record held by the config; a copy of the owned tank
  // would count as locked.
  return Config().GetTank(ShellPlayerData::Get().GetSelectedTank()) != &tank;
}
void OutOfCurrency(CurrencyType currency) { Services::FrontEnd().OpenOutOfCurrencyPopup(currency); }
}  // namespace

// ---------------------------------------------------------------- set-up

void GarageMenu::Bind(const Layout& layout) {
  // Bind may run only once per layout: a second run would add another ScrollRect, multiply the
  // content's width again and subscribe the buttons twice.
  tankScrollRect = layout.Find("Tank Scroll")->AddComponent<ScrollRect>();
  tankScrollRect->content = layout.Get<RectTransform>("Tank Scroll/Content");
  tankScrollRect->vertical = false;
  // The layout gives one tank's width of swiping.
  tankScrollRect->content->sizeDelta.x *= static_cast<float>(TankCount());
  tankNameText = layout.Get<Text>("Tank Name");
  tankCard.image = layout.Get<Image>("Card/Image");
  tankCard.levelText = layout.Get<Text>("Card/Level");
  tankCard.countBlueContainer = layout.Find("Card/Progress/Blue");
  tankCard.countBlueImage = layout.Get<Image>("Card/Progress/Blue/Fill");
  tankCard.countBlueText = layout.Get<Text>("Card/Progress/Blue/Count");
  tankCard.countGreenContainer = layout.Find("Card/Progress/Green");
  tankCard.countGreenText = layout.Get<Text>("Card/Progress/Green/Count");
  tankCard.countRedContainer = layout.Find("Card/Progress/Red");
  armorProgressionSlider = layout.Get<Image>("Stats/Armor/Back/Fill");
  gunProgressionSlider = layout.Get<Image>("Stats/Gun/Back/Fill");
  engineProgressionSlider = layout.Get<Image>("Stats/Engine/Back/Fill");
  lockedContainer = layout.Find("Locked");
  lockBolt = layout.Get<RectTransform>("Locked/Bolt");
  upgradeButton = layout.Get<Button>("Upgrade Button");
  upgradePriceText = layout.Get<Text>("Upgrade Button/Price");
  levelUpText = layout.Get<Text>("Upgrade Button/Caption");
  upgradeHelperContainer = layout.Find("Upgrade Helper");
  unlockButton = layout.Get<Button>("Unlock Button");
  unlockPriceText = layout.Get<Text>("Unlock Button/Price");
  unlockHelperContainer = layout.Find("Unlock Helper");
  openBoosterPopupButton = layout.Get<Button>("Boosters Button");
  garageBoosterIcon = layout.Get<Image>("Boosters Button/Icon");
  garageBoosterUpgradeAvailableIcon = layout.Find("Boosters Button/Upgrade Badge");
  garageBoosterNewAvailableIcon = layout.Find("Boosters Button/New Badge");
  nextTankButton = layout.Get<Button>("Next Button");
  prevTankButton = layout.Get<Button>("Prev Button");
  playButton = layout.Get<Button>("Garage Play Button");
  // Keeps the icon the layout came with, before SetTankBooster overwrites it; it returns when a
  // tank has no booster left.
  defaultBoosterIcon = garageBoosterIcon->sprite;
  // The "Flash" image only lends its colour here, the one TankFlash tints the tank towards.
  flashColor = layout.Get<Image>("Flash")->color;
  for (int k = 0; k < 3; ++k) BindPaint(layout, k);

  playButton->onClick.Subscribe([this] { Play(); });
  nextTankButton->onClick.Subscribe([this] { NextTank(); });
  prevTankButton->onClick.Subscribe([this] { PrevTank(); });
  upgradeButton->onClick.Subscribe([this] { BuyUpgrade(); });
  // Both buttons lead to BuyUpgrade, which decides by the tank's lock whether gems unlock it or
  // coins upgrade it.
  unlockButton->onClick.Subscribe([this] { BuyUpgrade(); });
  // The hook is looked up at the click, so it may be set after Bind; while it is empty the button
  // does nothing.
  openBoosterPopupButton->onClick.Subscribe([] {
    if (openBoosterPopup) openBoosterPopup();
  });
}

// `k` counts from 0 but the layout's names count from 1: k = 0 binds "Paints/Paint1".
void GarageMenu::BindPaint(const Layout& layout, int k) {
  const std::string name = "Paints/Paint" + std::to_string(k + 1);
  PaintItem& p = paintItems[static_cast<size_t>(k)];
  p.setButton = layout.Get<Button>(name);
  p.previewImage = layout.Get<Image>(name + "/Preview");
  p.lockImage = layout.Find(name + "/Lock");
  p.okImage = layout.Find(name + "/Ok");
  p.frame = layout.Find(name + "/Frame");
  p.buyButton = layout.Get<Button>(name + "/Buy");
  p.priceText = layout.Get<Text>(name + "/Buy/Price");
  p.nameText = layout.Get<Text>(name + "/Name");
  p.setButton->onClick.Subscribe([this, k] { SetTankSkin(k); });
  p.buyButton->onClick.Subscribe([this, k] { BuyTankSkin(k); });
}

void GarageMenu::BuildStage() {
  if (stage) return;
  // The stage lives beside the menus, in the menu scene, and shows only with the garage.
  Node* root = GetNode()->Parent() ? GetNode()->Parent()->Parent() : nullptr;
  // Without a grandparent node to hang it on, the stage is created on its own.
  garageContainer = root ? root->CreateChild("Garage Stage") : Node::Create("Garage Stage");
  stage = garageContainer->AddComponent<GarageStage>();
  stage->Build(Config());
  garageContainer->SetActive(false);
}

// Null until BuildStage has run, so callers check the result.
TankContainer* GarageMenu::CurrentTankObject() const { return stage ? stage->TankAt(tankIndex) : nullptr; }

// ---------------------------------------------------------------- showing and hiding

void GarageMenu::OnEnable() {
  const int levels = static_cast<int>(Config().levels.size());
  // Draws an arena level anew at each opening; with one level or none it is 0. It also picks the
  // backdrop below for modes without a selected level of their own.
  PlayerDataManager::SelectedArenaLevel = levels > 1 ? Random::Range(0, levels - 1) : 0;
  dailyOffers.clear();
  if (PlayerDataManager::HasActiveDailyOffer()) dailyOffers = PlayerDataManager::GetActiveDailyOffers();
  // The stage has to exist before the loop and SetTank below use it.
  BuildStage();
  garageContainer->SetActive(true);
  for (int i = 0; i < TankCount(); ++i) {
    if (TankContainer* t = stage->TankAt(i)) t->DoCannonMove(0);
    // Here the whole stage takes the saved levels; after that BuyUpgrade updates only the tank it
    // upgrades.
    if (const Tank* record = Config().GetTank(i)) stage->SetLevel(i, PlayerDataManager::GetTankUpgradeLevel(*record));
  }
  const GameMode mode = ShellPlayerData::Get().SelectedGameMode();
  const bool ownLevel = mode == GameMode::Adventure || mode == GameMode::Classic;
  stage->ShowBackground(ownLevel ? ShellPlayerData::Get().GetSelectedLevel(mode) : PlayerDataManager::SelectedArenaLevel);
  testFires = 0;
  // Must come before StatTargets and the two routines: it fills currentTank_, tankProgression and
  // tankIndex, which they start from.
  SetTank(ShellPlayerData::Get().GetSelectedTank());
  // The bars start where the shown tank's stats are (the walker's drive without its factor).
  statValues = StatTargets(false);
  // Clears the speed left from the last time, or the bars would drift off their starting values.
  statVelocities = {};
  statRoutine_ = StartRoutine(StatSlider());
  scrollRoutine_ = StartRoutine(TankScrollRoutine());
  FinishTankFlash(true);
  // The check runs a moment later, when the garage may already be closed again, so PromptCheck
  // first asks whether it is still shown.
  if (MenuController::instance) MenuController::instance->Delay(0.1f, [this] { PromptCheck(); });
}

void GarageMenu::OnDisable() {
  if (garageContainer) garageContainer->SetActive(false);
  StopTestFire();
  FinishTankFlash(true);
}

// Shows at most one popup per opening: the daily bonus first, then the Facebook prompt, then the
// rating. After an opening with a popup, the next one only clears the flag and shows nothing,
// unless the daily bonus is due, which ignores the flag. A prompt whose hook is empty is passed
// over.
void GarageMenu::PromptCheck() {
  if (!MenuController::IsShown(this)) return;
  if (PlayerDataManager::IsTimeForDailyBonus() && showRewardCalendar) {
    showRewardCalendar();
    popupShownOnPreviousOpen = true;
  } else if (popupShownOnPreviousOpen) {
    popupShownOnPreviousOpen = false;
  } else if (PlayerDataManager::IsTimeForFacebookPrompt() && showFacebookPrompt) {
    showFacebookPrompt();
    popupShownOnPreviousOpen = true;
  } else if (PlayerDataManager::AskRating() && showRatingPopup) {
    showRatingPopup();
    popupShownOnPreviousOpen = true;
  }
}

// ---------------------------------------------------------------- the current tank

void GarageMenu::SetTank(int index) {
  // An index out of range leaves the shown tank as it is. A drag calls this every frame, often
  // with the same index, so repeated calls must do no harm.
  if (index < 0 || index >= TankCount()) return;
  const Tank* tank = Config().GetTank(index);
  if (!tank) return;
  // Set before the calls below, since UpdateUpgradeData, SetTankBooster and SetTankSkin read it
  // and not a parameter.
  currentTank_ = tank;
  const bool locked = TankLocked(*tank);
  Show(lockedContainer, locked);
  // Only an owned tank is ever stored as the one to play with.
  if (!locked) PlayerDataManager::SetSelectedTank(index);
  // Follows the view even onto a locked tank, so it can differ from the stored selection.
  tankIndex = index;
  if (stage) stage->SetCurrent(index);
  Show(nextTankButton, index < TankCount() - 1);
  Show(prevTankButton, index > 0);
  Show(playButton, !locked);
  UpdateUpgradeData();
  // SetTankBooster picks its fallback and its badges from this list, so it is refreshed first.
  currentBoosters = PlayerDataManager::GetTankBoosters(*tank);
  SetTankBooster();
  Show(openBoosterPopupButton, PlayerDataManager::GetTankCardCount(*tank) > 0);
  for (int k = 0; k < 3; ++k) {
    PaintItem& p = paintItems[static_cast<size_t>(k)];
    // A tank may have fewer than three paints; the spare slots are hidden and skipped, or the
    // lookup below would run past its skins.
    const bool hasSkin = k < static_cast<int>(tank->tankSkins.size());
    p.setButton->GetNode()->SetActive(hasSkin);
    if (!hasSkin) continue;
    const TankSkin& skin = tank->tankSkins[static_cast<size_t>(k)];
    p.priceText->text = std::to_string(skin.price);
    p.nameText->text = Localisation::Get(skin.name);
    p.previewImage->sprite = Sprite::Load(skin.uiPreview);
    Show(p.buyButton, PlayerDataManager::SkinLocked(*tank, k) && !locked);
    Show(p.okImage, false);
    // This has to be cleared before SetTankSkin below, which takes a visible lock as a request to
    // buy: a mark left by the previous tank would start a purchase.
    Show(p.lockImage, false);
    Show(p.frame, false);
  }
  SetTankSkin(PlayerDataManager::GetSelectedSkin(*tank));
}

int GarageMenu::UnlockPrice() const {
  if (!currentTank_) return 0;
  // Asked afresh on each call, although the list dates from the opening, so an offer that ends
  // while the garage is open stops counting. An offer applies only with this tank's id, a discount
  // above 0 and a price in gems; otherwise the config's value holds.
  if (PlayerDataManager::HasActiveDailyOffer())
    for (const ShopItem& offer : dailyOffers)
      if (offer.id == currentTank_->id && offer.discount > 0 && offer.currency == CurrencyType::Gems) return offer.price;
  return Config().GetTankGemValue(*currentTank_);
}

void GarageMenu::UpdateUpgradeData(bool) {
  // Runs every frame as well as after a purchase, so it only sets what shows and must not add
  // anything up.
  if (!currentTank_) return;
  const Tank& tank = *currentTank_;
  tankNameText->text = Localisation::Get(tank.name);
  levelUpText->text = Localisation::Get("LevelUp");
  const int level = PlayerDataManager::GetTankUpgradeLevel(tank);
  const int maxLevel = Config().tankLevelMinMax.max;
  // Coins are left out on purpose of this test: with enough cards the button stays live, and
  // BuyUpgrade answers a lack of coins with the popup.
  const bool canLevelUp =
      PlayerDataManager::GetTankCardCount(tank) >= PlayerDataManager::GetCardsNeededForLevelUpCumulative(tank) && level < maxLevel;
  const bool locked = TankLocked(tank);
  if (locked) unlockPriceText->text = std::to_string(UnlockPrice());
  upgradeButton->interactable = canLevelUp;
  Show(upgradeButton, !locked);
  Show(upgradeHelperContainer, !canLevelUp && !locked && level < maxLevel);
  Show(levelUpText, !locked);
  Show(unlockButton, locked);
  Show(unlockHelperContainer, locked);
  // A cost of 0 or less is shown as "Max" instead of a number.
  const int coins = PlayerDataManager::GetCoinsNeededForLevelUp(tank);
  upgradePriceText->text = coins <= 0 ? Localisation::Get("Max") : std::to_string(coins);
  ShowCard();
  // These two feed StatTargets; StatSlider waits until the best damage per second here is no
  // longer 0.
  maxProgression = Config().GetMaxProgression();
  tankProgression = tank.GetProgression(level, kMaxTankLevel);
  const bool calendarUp = rewardCalendarShowing && rewardCalendarShowing();
  if (!calendarUp && MenuController::instance) MenuController::instance->UpdateTopMenu();
}

void GarageMenu::ShowCard() {
  // Needs currentTank_ set; UpdateUpgradeData checks that before it calls.
  const Tank& tank = *currentTank_;
  const Variables& vars = Config();
  const int level = PlayerDataManager::GetTankUpgradeLevel(tank);
  const int maxLevel = vars.tankLevelMinMax.max;
  const int cards = PlayerDataManager::GetTankCardCount(tank);
  // Both are running totals, so the card shows only the part within the current level. With a =
  // 10, b = 30 and 16 cards the text is "6/20" and the blue bar fills to 0.3. At level 0, `a` is
  // asked for level -1.
  const int a = vars.GetTankLevelUpCardsCumulative(tank.rarity, level - 1);
  const int b = vars.GetTankLevelUpCardsCumulative(tank.rarity, level);
  tankCard.image->sprite = Sprite::Load(tank.card);
  // Levels are stored from 0 and shown from 1.
  tankCard.levelText->text = Localisation::Get("Level", {{"LEVEL", std::to_string(level + 1)}});
  const std::string count = std::to_string(cards - a) + "/" + std::to_string(b - a);
  // Exactly one of the three shows: red at the top level, green when the cards suffice, blue while
  // some are lacking.
  Show(tankCard.countRedContainer, level >= maxLevel);
  Show(tankCard.countGreenContainer, cards >= b && level < maxLevel);
  Show(tankCard.countBlueContainer, cards < b && level < maxLevel);
  tankCard.countBlueText->text = tankCard.countGreenText->text = count;
  // The a < b test keeps the division from a zero span; the fill matters only while the blue bar
  // shows.
  if (cards < b && a < b) tankCard.countBlueImage->fillAmount = static_cast<float>(cards - a) / static_cast<float>(b - a);
}

// Gives three values from 0 to 1 in the order armor, gun, engine, which StatSlider's list of bars
// must match.
std::array<float, 3> GarageMenu::StatTargets(bool walkerFactor) const {
  const Stats& best = maxProgression.maxStep;
  const Stats& s = tankProgression;
  auto ratio = [](float v, float m) { return m > 0 ? Mathf::Clamp01(v / m) : 0.f; };
  float gun = ratio(s.dps, best.dps);
  // Missiles are rated from their damage, launch interval and reload instead of `dps`. Damage 10,
  // 0.5 s per missile, a 3 s reload and a best of 20 give 10 / 0.5 / 4 / 20 = 0.25.
  if (currentTank_ && currentTank_->bullet.type == BulletType::Missile && best.dps > 0)
    gun = Mathf::Clamp01(s.damage / currentTank_->bullet.perMissileTime / (s.reloadTime + 1) / best.dps);
  // The mean of two ratios. For the walker, 0.002 and 0.004 average 0.003, and times 200 that is
  // 0.6; the clamp comes after the factor so the result still ends at 1.
  float engine = (ratio(s.acceleration, best.acceleration) + ratio(s.maxSpeed, best.maxSpeed)) * 0.5f;
  // The walker's drive is authored in its own, much smaller units.
  if (walkerFactor && currentTank_ && currentTank_->type == PlayerTankType::Arachno) engine *= 200;
  engine = Mathf::Clamp01(engine);
  return {ratio(s.health, best.health), gun, engine};
}

// ---------------------------------------------------------------- buying

void GarageMenu::BuyUpgrade() {
  if (!currentTank_) return;
  const Tank& tank = *currentTank_;
  if (TankLocked(tank)) {
    const int price = UnlockPrice();
    // The gems go first; if they can't be taken, the tank stays locked and only the popup opens.
    if (PlayerDataManager::TakeGems(price)) {
      PlayerDataManager::AddTankCards(tank, 1, true);
      // The lock stays on screen until this routine calls SetTank at its end, although the tank is
      // already owned.
      unlockRoutine_ = StartRoutine(UnlockRoutine());
      tankFlashRoutine_ = StartRoutine(TankFlash(tankIndex));
      TankPrefs::SaveAndSendToCloud(true);
    } else {
      OutOfCurrency(CurrencyType::Gems);
    }
  } else if (PlayerDataManager::IsTankFullyUpgraded(tank)) {
    return;
  } else {
    // Read before the purchase, because afterwards the same call would give the cost of the next
    // level. The analytics and the shortage test below need the price of this one.
    const int price = PlayerDataManager::GetCoinsNeededForLevelUp(tank);
    if (PlayerDataManager::BuyTankUpgrade(tank)) {
      if (MenuController::instance) MenuController::instance->StartRoutine(AudioManager::AllUpgradedSound());
      if (stage) stage->SetLevel(tankIndex, PlayerDataManager::GetTankUpgradeLevel(tank));
      tankFlashRoutine_ = StartRoutine(TankFlash(tankIndex));
      Services::Analytics().BoughtWithSoftCurrency("upgrade", "Upgrade for " + tank.name, price);
      TankPrefs::SetCloudSyncComplete(false);
      // An upgrade is only marked for the next cloud save, while an unlock is sent at once.
      PlayerDataManager::SaveToCloudOnNextInterval = true;
    } else if (PlayerDataManager::GetCoins() < price) {
      OutOfCurrency(CurrencyType::Coins);
    }
  }
  UpdateUpgradeData();
}

void GarageMenu::SetTankSkin(int skin) {
  if (skin < 0 || skin > 2) return;
  // The lock mark shows only on a paint being previewed, so the first tap on a locked paint
  // previews it and a second tap buys it.
  if (paintItems[static_cast<size_t>(skin)].lockImage->ActiveSelf()) BuyTankSkin(skin);
  else SetSkinInfo(skin);
}

void GarageMenu::SetSkinInfo(int skin) {
  if (!currentTank_ || skin < 0 || skin >= static_cast<int>(currentTank_->tankSkins.size())) return;
  const Tank& tank = *currentTank_;
  if (TankContainer* t = CurrentTankObject()) t->SetSkin(tank.tankSkins[static_cast<size_t>(skin)]);
  const bool tankLocked = TankLocked(tank);
  // Clears the marks of the tank's paints first, so that only the chosen one carries a frame
  // afterwards.
  for (int k = 0; k < static_cast<int>(paintItems.size()) && k < static_cast<int>(tank.tankSkins.size()); ++k) {
    PaintItem& p = paintItems[static_cast<size_t>(k)];
    Show(p.frame, false);
    Show(p.lockImage, false);
    Show(p.okImage, false);
    Show(p.buyButton, PlayerDataManager::SkinLocked(tank, k) && !tankLocked);
  }
  PaintItem& chosen = paintItems[static_cast<size_t>(skin)];
  const bool owned = !PlayerDataManager::SkinLocked(tank, skin);
  Show(chosen.frame, true);
  Show(chosen.okImage, owned);
  Show(chosen.lockImage, !owned);
  // A locked paint is only previewed; the stored one stays what the match uses.
  if (owned) PlayerDataManager::SetSelectedSkin(tank, skin);
}

void GarageMenu::BuyTankSkin(int skin) {
  if (!currentTank_ || TankLocked(*currentTank_)) return;
  if (!PlayerDataManager::BuySkin(*currentTank_, skin)) {
    OutOfCurrency(CurrencyType::Coins);
    return;
  }
  if (MenuController::instance) MenuController::instance->StartRoutine(AudioManager::AllUpgradedSound());
  PlayerDataManager::SetSelectedSkin(*currentTank_, skin);
  // The paint is owned now, so this swaps its lock for the ok mark, and the next tap selects it
  // instead of buying again.
  SetSkinInfo(skin);
  TankPrefs::SetCloudSyncComplete(false);
  if (MenuController::instance) MenuController::instance->UpdateTopMenu();
}

// ---------------------------------------------------------------- booster

void GarageMenu::SetTankBooster() {
  if (!currentTank_) return;
  const Tank& tank = *currentTank_;
  Booster booster = PlayerDataManager::GetSelectedBooster(tank);
  // The stored booster counts only while some are left. Otherwise the first owned one becomes the
  // stored choice, and with none owned the layout's icon returns.
  if (booster.Count > 0 && booster.type != BoosterGameplayType::None) {
    garageBoosterIcon->sprite = Sprite::Load(booster.card);
  } else {
    const auto owned = std::find_if(currentBoosters.begin(), currentBoosters.end(), [](const Booster& b) { return b.Count > 0; });
    if (owned != currentBoosters.end()) {
      PlayerDataManager::SetSelectedBooster(tank, owned->id);
      garageBoosterIcon->sprite = Sprite::Load(owned->card);
    } else {
      garageBoosterIcon->sprite = defaultBoosterIcon;
    }
  }
  const bool unlocked = !TankLocked(tank);
  const bool canUpgrade = std::any_of(currentBoosters.begin(), currentBoosters.end(),
                                      [](const Booster& b) { return Config().CanUpgradeBooster(b); });
  const bool unseen = std::any_of(currentBoosters.begin(), currentBoosters.end(),
                                  [](const Booster& b) { return !PlayerDataManager::GetBoosterSeen(b.id); });
  Show(garageBoosterUpgradeAvailableIcon, unlocked && canUpgrade);
  Show(garageBoosterNewAvailableIcon, unlocked && unseen);
  if (TankContainer* t = CurrentTankObject(); t && booster.Count > 0 && booster.type != BoosterGameplayType::None)
    t->SetTankBooster(booster);
}

// ---------------------------------------------------------------- play

void GarageMenu::Play() {
  // A second press while a load is under way is ignored, so the game is not reloaded twice.
  if (LoadingPasses::Get().IsLoading()) return;
  StopTestFire();
  if (AudioSource* s = AudioMap::PlayClipAt("tankIgnition", {}, AudioMap::UI()); s && MenuController::instance)
    s->GetNode()->SetParent(MenuController::instance->GetNode());
  FinishTankFlash(true);
  // Drops a locked paint that was only being previewed and puts the stored one back on the tank.
  if (currentTank_) SetTankSkin(PlayerDataManager::GetSelectedSkin(*currentTank_));
  TankGame::running = true;
  const GameMode mode = ShellPlayerData::Get().SelectedGameMode();
  if (mode == GameMode::Classic || mode == GameMode::BossRush) MenuController::HideMenu<ClassicModeMenu>();
  // The garage stays up until the reload calls back.
  LoadingPasses::Get().ReloadGame([] {
    MenuController::HideMenu<GarageMenu>();
    TankGame::running = true;
  });
}

// ---------------------------------------------------------------- per frame

void GarageMenu::Update() {
  // Polled, so changes to coins, cards or offers made elsewhere appear without anyone telling the
  // garage.
  if (currentTank_) UpdateUpgradeData();
}

Routine GarageMenu::StatSlider() {
  while (maxProgression.maxStep.dps == 0) co_await Wait::NextFrame();
  Image* bars[] = {armorProgressionSlider, gunProgressionSlider, engineProgressionSlider};
  while (true) {
    // Targets are taken anew each frame, so a change of tank or an upgrade just moves the goal and
    // the bars glide from where they are.
    const auto targets = StatTargets();
    for (size_t i = 0; i < 3; ++i) {
      statValues[i] = Vehicle::SmoothDamp(statValues[i], targets[i], statVelocities[i], 0.25f, Time::deltaTime);
      bars[i]->fillAmount = Mathf::Clamp01(statValues[i]);
    }
    co_await Wait::NextFrame();
  }
}

Routine GarageMenu::TankScrollRoutine() {
  // The scroll position runs from 0 to 1 with the tanks spread evenly: five tanks give a step of
  // 0.25 and put index 2 at 0.5. A single tank gets 1, which avoids dividing by zero.
  const float step = TankCount() > 1 ? 1.f / static_cast<float>(TankCount() - 1) : 1.f;
  tankScrollRect->SetHorizontalNormalizedPosition(step * static_cast<float>(tankIndex));
  // -1 lies outside the scroll range, so the first rest after opening counts as a new place and
  // fires.
  float velocity = 0, lastFired = -1, still = 0;
  float last = tankScrollRect->HorizontalNormalizedPosition();
  while (true) {
    float pos = tankScrollRect->HorizontalNormalizedPosition();
    if (tankScrollRect->IsDragging()) {
      const float v = tankScrollRect->Velocity().x;
      // Content moving left raises the position: lean 0.4 of a step the way it moves.
      const float sign = v > 0 ? 1.f : v < 0 ? -1.f : 0.f;
      // With five tanks, position 0.35 and upward motion, (0.35 + 0.1) / 0.25 = 1.8 picks tank 2,
      // where plain rounding of 1.4 would keep tank 1. The clamp holds the index within the list
      // at both ends.
      SetTank(static_cast<int>(std::lround(Mathf::Clamp01(pos + sign * step * 0.4f) / step)));
    } else {
      // Off a drag the view eases to tankIndex, so a plain SetTank call is enough to scroll to a
      // tank.
      pos = Vehicle::SmoothDamp(pos, step * static_cast<float>(tankIndex), velocity, 0.1f, Time::deltaTime);
      tankScrollRect->SetHorizontalNormalizedPosition(pos);
    }
    // The stage counts in tanks, not in 0 to 1: with five tanks, 0.5 becomes 2, and fractions lie
    // between two tanks.
    if (stage) stage->LookAt(pos * static_cast<float>(TankCount() - 1));
    // Test-fire once the view has rested on one tank for a moment.
    if (std::abs(pos - last) > 1e-4f) {
      still = 0;
      if (std::abs(pos - lastFired) > 1e-4f) StopTestFire();
    } else if (std::abs(pos - lastFired) > 1e-4f) {
      // Time counts only away from the place last fired at, so a tank fires once and not again
      // until the view has rested on another.
      still += Time::deltaTime;
      if (still > 0.75f) {
        StopTestFire();
        garageShootRoutine_ = StartRoutine(TestFire(tankIndex));
        lastFired = pos;
      }
    }
    last = pos;
    co_await Wait::NextFrame();
  }
}

void GarageMenu::StopTestFire() {
  // A routine stopped in the middle of its wait never reaches its own Shoot(false), so the weapons
  // are released below.
  if (IsRoutineRunning(garageShootRoutine_)) StopRoutine(garageShootRoutine_);
  garageShootRoutine_ = {};
  if (!stage) return;
  // Goes through the whole stage, since the view may have moved on from the tank that was firing.
  for (int i = 0; i < TankCount(); ++i)
    if (Weapon* w = stage->WeaponOf(i)) {
      if (w->WantingToShoot) w->Shoot(false);
      w->StopShootSound();
    }
}

Routine GarageMenu::TestFire(int index) {
  Weapon* weapon = stage ? stage->WeaponOf(index) : nullptr;
  const Tank* tank = Config().GetTank(index);
  if (!weapon || !tank) co_return;
  ++testFires;
  switch (tank->bullet.type) {
    case BulletType::Missile:
    case BulletType::Laser:
      weapon->Shoot(true);
      co_await Wait::Seconds(tank->bullet.maxTime);
      break;
    case BulletType::Flame:
      // Clears any reload left over, so the shot does not wait for it.
      weapon->ReloadTime = 0;
      weapon->Shoot(true);
      co_await Wait::Seconds(0.75f);
      break;
    case BulletType::Small:
      weapon->Shoot(true);
      co_await Wait::Seconds(1.25f);
      break;
    case BulletType::Lightning:
      weapon->ReloadTime = 0;
      weapon->Shoot(true);
      co_await Wait::Seconds(2);
      break;
    case BulletType::Cannon:
    case BulletType::Grenade:
      weapon->ReloadTime = 0;
      weapon->Shoot(true);
      // Leaves without the Shoot(false) below; StopTestFire releases the weapon if it still wants
      // to shoot.
      co_return;
  }
  weapon->Shoot(false);
}

// ---------------------------------------------------------------- flash and unlock

Routine GarageMenu::TankFlash(int index) {
  // The tank glows and back, over 1.5 s.
  TankContainer* tank = stage ? stage->TankAt(index) : nullptr;
  if (!tank) co_return;
  for (float t = 0; t < 1.5f; t += Time::deltaTime) {
    // Rises to 1 at 0.75 s and falls back: 0.5 at 0.375 s and again at 1.125 s.
    const float amount = t < 0.75f ? t / 0.75f : (1.5f - t) / 0.75f;
    const Color tint = Color::Lerp(Color::White(), flashColor, amount);
    for (auto& r : tank->spriteRenderers)
      if (auto* s = dynamic_cast<SpriteRenderer*>(r.Get())) s->color = tint;
    co_await Wait::ForEndOfFrame();
  }
  // Passes false because this is the flash routine itself, which must not stop itself. The reset
  // is needed since the last step can end just short of white.
  FinishTankFlash(false);
}

void GarageMenu::FinishTankFlash(bool stop) {
  if (stop && IsRoutineRunning(tankFlashRoutine_)) StopRoutine(tankFlashRoutine_);
  if (!stage) return;
  // Whitens the whole stage, as the flash may belong to another tank than the one now shown.
  for (TankContainer* tank : stage->tanks)
    if (tank)
      for (auto& r : tank->spriteRenderers)
        if (auto* s = dynamic_cast<SpriteRenderer*>(r.Get())) s->color = Color::White();
}

Routine GarageMenu::UnlockRoutine() {
  // Remembers the bought tank, because the player can scroll on during the animation; SetTank
  // below brings the view back to it.
  const int index = tankIndex;
  const Tank* tank = currentTank_;
  const Vec2 start = lockBolt->AnchoredPosition();
  for (float t = 0; t < 0.2f; t += Time::deltaTime) {
    lockBolt->SetAnchoredPosition(start + Vec2{0, 40 * Ease::InExpo.Evaluate(t / 0.2f)});
    co_await Wait::NextFrame();
  }
  // The loop ends before its last step lands exactly on 40, so the end position is set outright.
  lockBolt->SetAnchoredPosition(start + Vec2{0, 40});
  co_await Wait::Seconds(0.5f);
  // The tank now counts as owned, so this hides the lock, stores the tank as selected and shows
  // the play button.
  SetTank(index);
  if (tank && showNewCard) showNewCard(*tank);
  // The bolt goes back only after the lock is hidden, ready for the next locked tank.
  lockBolt->SetAnchoredPosition(start);
}

}  // namespace vt
