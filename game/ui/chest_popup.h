#pragma once
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "game/save/shop_item.h"
#include "game/ui/menu_controller.h"

namespace vt {

class CardElement;
class GridLayout;
class Image;
class Layout;
class RectTransform;
class Sprite;
struct Collectible;

/// How a chest of one rarity is presented: its decoration and burst, and the pauses around the
/// windup.
struct ChestDisplayOptions {
  Rarity rarity = Rarity::Common;
  Node* enable = nullptr;     ///< decoration shown only for this rarity
  Node* explosion = nullptr;  ///< played when the chest bursts
  float shakeTime = 0.5f;
  float windupTime = 1;
  float postExplosionWaitTime = 1;
};

/// The full-screen popup in which a chest opens: the closed chest wobbles while a glow fades
/// in, bursts, and its cards are dealt into a grid while coins and gems fly into the top bar.
/// The contents are drawn and credited before anything is shown, so closing early loses
/// nothing. New tanks among the cards are then presented one by one in the new-card popup.
class ChestPopup : public Menu<ChestPopup> {
 public:
  /// Length of the "chestWindup" clip: it starts so that it ends with the windup.
  static constexpr float WindupSoundDuration = 0.367f;

  Node* contents = nullptr;
  GridLayout* contentGridLayoutGroup = nullptr;
  Image* chest = nullptr;
  Image* glowImage = nullptr;
  std::vector<ChestDisplayOptions> chestDisplayOptions;

  bool chestExploded = false;
  bool rewardingDone = false;
  ChestRewards currentChestRewards;
  std::vector<CardElement*> elements;
  std::vector<ShopItem> shopItems;
  /// New tanks still to present; the last pushed comes first.
  std::vector<std::pair<const Collectible*, CardElement*>> newCards;
  std::optional<ChestDisplayOptions> currentOptions;
  std::function<void()> onComplete;

  void Bind(const Layout& layout);
  /// Opens a chest of that rarity (show the popup first): draws and credits its contents at
  /// once, then plays the opening. `callback` runs when the popup closes.
  void OpenChest(Rarity rarity, std::function<void()> callback);
  /// Shows every tile still hidden in its final state at once.
  void FinishAnimation();
  /// Presents the next pending new tank.
  void ShowNewCard();
  /// The new-card popup closed.
  void OnNewCardRewarded();
  void SetNewCard(size_t i);
  void AddElement(CardElement* element);
  /// Sizes the grid for `tiles`: rows as even as they can be, centred.
  void CenterRows(size_t tiles);
  /// The back key while the chest is still closed: swallowed.
  static void WaitForAnimation() {}
  /// Shows the popup and opens a chest in it; the popup, or null without a menu controller.
  static ChestPopup* Open(Rarity rarity, std::function<void()> callback = nullptr);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Init(Rarity rarity);
  Routine ChestOpenAnimationRoutine(Rarity chestRarity);
  void BuildTiles(const ChestRewards& rewards, Rarity chestRarity);
  void Windup(float time);
  void Burst(Rarity rarity);
  void RevealTile(size_t i);
  void FlyCurrency(const ShopItem& item, const CardElement& tile);
  void ClearTiles();

  RoutineHandle rewardRoutine_;
  Sprite* commonChestSprite_ = nullptr;
  Sprite* rareChestSprite_ = nullptr;
  Sprite* epicChestSprite_ = nullptr;
  int64_t shownFrame_ = -1;
  int maxColumns_ = 0;
};

}  // namespace vt
