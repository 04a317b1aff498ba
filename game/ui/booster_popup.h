#pragma once
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "game/data/records.h"
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class CanvasGroup;
class Image;
class Layout;
class Sprite;
class Text;

/// One booster slot of the booster popup: its card, level and card progress.
struct BoosterItem {
  Image* icon = nullptr;
  Node* selected = nullptr;
  Image* countProgress = nullptr;
  Node* countProgressContainer = nullptr;
  Node* levelUpReadyProgress = nullptr;
  Node* maxProgress = nullptr;
  Button* button = nullptr;
  CanvasGroup* group = nullptr;
  Text* shortNameText = nullptr;
  Text* countText = nullptr;
  Text* countTextWithLevelUp = nullptr;
  Text* levelText = nullptr;
  Node* newContainer = nullptr;
  std::string id;
  Sprite* originalSprite = nullptr;

  void SetData(const Booster& booster, bool isSelected, int givenCount, bool isNew);
};

/// The boosters of the garage's tank: choose the one it takes into matches, and level the
/// chosen one up with its cards and coins (or, below level 12, a rewarded video).
class BoosterPopup : public Menu<BoosterPopup> {
 public:
  Node* crossIcon = nullptr;
  Node* checkmarkIcon = nullptr;
  Button* boosterBackToGarage = nullptr;
  Button* boosterUpgradeVideoAd = nullptr;
  Button* boosterUpgradeCoins = nullptr;
  Text* boosterHeaderText = nullptr;
  Node *boosterUpgradeText = nullptr, *boosterLevelUpText = nullptr, *boosterUnlockText = nullptr,
       *boosterFullyUpgradedText = nullptr;
  Text* boosterUpgradeCoinsText = nullptr;
  Text* boosterPopupBoosterName = nullptr;
  Image* boosterPopupBoosterIcon = nullptr;
  std::vector<BoosterItem> boosterItems;
  std::string selectedBoosterId;
  std::vector<Booster> currentBoosters;

  void Bind(const Layout& layout);
  void SetSelectedBooster(const std::string& id);
  void SetBoosterUIData(BoosterItem& item, const Booster& booster, bool isNew);
  void BuyBoosterCoins();
  void BuyBoosterVideoAd();

  void OnEnable() override;

 private:
  const vt::Tank* ShownTank() const;
  BoosterItem* ItemOf(const std::string& id);
  const Booster* BoosterOf(const std::string& id) const;
};

}  // namespace vt
