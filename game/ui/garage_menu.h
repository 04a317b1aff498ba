#pragma once
#include <array>
#include <functional>
#include <vector>

#include "engine/core/routine.h"
#include "game/data/records.h"
#include "game/save/shop_item.h"
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class GarageStage;
class Image;
class Layout;
class RectTransform;
class ScrollRect;
class Sprite;
class TankContainer;
class Text;

/// One paint chooser of the garage.
struct PaintItem {
  Image* previewImage = nullptr;
  Node* lockImage = nullptr;
  Node* okImage = nullptr;
  Node* frame = nullptr;
  Button* buyButton = nullptr;
  Button* setButton = nullptr;
  Text* priceText = nullptr;
  Text* nameText = nullptr;
};

/// The current tank's card and its progress bar in its three looks: collecting (blue, with
/// fill), enough cards to level up (green), top level (red).
struct GarageTankCard {
  Image* image = nullptr;
  Text* levelText = nullptr;
  Node* countBlueContainer = nullptr;
  Image* countBlueImage = nullptr;
  Text* countBlueText = nullptr;
  Node* countGreenContainer = nullptr;
  Text* countGreenText = nullptr;
  Node* countRedContainer = nullptr;
};

/// The screen before a match: every tank on a stage, test-firing its own weapon once it has
/// been in front for a moment; its level, cards and stat bars; level-up for coins, unlock for
/// gems, three paints, its booster; and Play, which starts the match with this tank.
class GarageMenu : public Menu<GarageMenu> {
 public:
  /// What the garage shows when it opens and a prompt is due (the reward calendar, the
  /// Facebook and rating popups); each is installed by the screen that owns the popup.
  static inline std::function<void()> showRewardCalendar;
  static inline std::function<bool()> rewardCalendarShowing;
  static inline std::function<void()> showFacebookPrompt;
  static inline std::function<void()> showRatingPopup;
  /// Opens the booster popup for the current tank (installed by the front end).
  static inline std::function<void()> openBoosterPopup;
  /// Shows the new-card popup for a tank the player just got (installed by its owner).
  static inline std::function<void(const Tank&)> showNewCard;

  // ---- Scene references ----
  Sprite* defaultBoosterIcon = nullptr;
  RectTransform* lockBolt = nullptr;
  GarageStage* stage = nullptr;
  Node* garageContainer = nullptr;
  std::array<PaintItem, 3> paintItems;
  ScrollRect* tankScrollRect = nullptr;
  Text *tankNameText = nullptr, *upgradePriceText = nullptr, *unlockPriceText = nullptr, *levelUpText = nullptr;
  GarageTankCard tankCard;
  Image *armorProgressionSlider = nullptr, *gunProgressionSlider = nullptr, *engineProgressionSlider = nullptr;
  Node* lockedContainer = nullptr;
  Node *upgradeHelperContainer = nullptr, *unlockHelperContainer = nullptr;
  Image* garageBoosterIcon = nullptr;
  Node* garageBoosterUpgradeAvailableIcon = nullptr;
  Node* garageBoosterNewAvailableIcon = nullptr;
  Button *openBoosterPopupButton = nullptr, *nextTankButton = nullptr, *prevTankButton = nullptr,
         *upgradeButton = nullptr, *unlockButton = nullptr, *playButton = nullptr;

  /// The tint a tank glows with after an upgrade or unlock.
  Color flashColor = Color::White();

  // ---- State ----
  int tankIndex = 0;
  TankProgression maxProgression;
  Stats tankProgression;
  std::vector<Booster> currentBoosters;
  std::vector<ShopItem> dailyOffers;
  bool popupShownOnPreviousOpen = false;
  /// The displayed stat bars (armour, gun, engine), moving toward their targets.
  std::array<float, 3> statValues{}, statVelocities{};
  /// Test-fires started since the garage opened (read by tests and screenshots).
  int testFires = 0;

  const Tank& CurrentTank() const { return *currentTank_; }

  void Bind(const Layout& layout);
  void SetTank(int index);
  void NextTank() { SetTank(tankIndex + 1); }
  void PrevTank() { SetTank(tankIndex - 1); }
  void BuyUpgrade();
  void SetTankSkin(int skin);
  void BuyTankSkin(int skin);
  void SetSkinInfo(int skin);
  void SetTankBooster();
  void UpdateUpgradeData(bool flashUpgradeText = false);
  void Play();
  void FinishTankFlash(bool stop);
  /// The unlock price in gems of the current tank (a discounting daily offer wins).
  int UnlockPrice() const;
  /// Targets of the three stat bars for the current tank (0…1 of the best any tank reaches);
  /// `walkerFactor` scales the walker's drive into the tanks' units.
  std::array<float, 3> StatTargets(bool walkerFactor = true) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void BindPaint(const Layout& layout, int k);
  void BuildStage();
  void PromptCheck();
  void ShowCard();
  void StopTestFire();
  TankContainer* CurrentTankObject() const;
  Routine StatSlider();
  Routine TankScrollRoutine();
  Routine TestFire(int index);
  Routine TankFlash(int index);
  Routine UnlockRoutine();

  const Tank* currentTank_ = nullptr;
  RoutineHandle statRoutine_, scrollRoutine_;
  RoutineHandle garageShootRoutine_, tankFlashRoutine_, unlockRoutine_;
  int testFireTank_ = -1;
};

}  // namespace vt
