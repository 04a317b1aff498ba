#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "game/data/records.h"

namespace vt {

class Button;
class Canvas;
class CanvasGroup;
class CountText;
class RectTransform;

/// A screen or popup the controller shows and hides. Menus are built once, inactive, under the
/// controller's container; showing one activates it (its OnEnable runs) and pushes it on the
/// stack of visible menus.
class MenuBase : public Component {
 public:
  MenuSettings settings;
  /// The back key, when this menu is the newest: closes it unless a menu says otherwise.
  virtual void OnBack();
};

/// A menu class with its own cached instance (found under the container on first use).
template <typename T>
class Menu : public MenuBase {
 public:
  static inline T* instance = nullptr;
  /// The controller generation `instance` was found under (a later app builds new menus).
  static inline int instanceGeneration = -1;
  void OnDestroy() override {
    if (static_cast<MenuBase*>(instance) == this) instance = nullptr;
  }
};

/// Owns every menu: the stack of visible menus and each newest menu's settings, the back key,
/// keyboard and gamepad focus over the newest menu's buttons, the top bar with its counters,
/// and delayed actions.
class MenuController : public Component {
 public:
  using OnBackButtonPress = std::function<void()>;
  struct VisibleMenu {
    Node* menuObject = nullptr;
    MenuBase* menu = nullptr;
  };

  static inline MenuController* instance = nullptr;
  /// When set, the back key does only this.
  static inline OnBackButtonPress backButtonOverrideAction;
  /// What the back key does when only one menu is visible (none: that menu closes).
  static inline OnBackButtonPress backButtonFallbackAction;

  // ---- Scene references ----
  Node* menuContainer = nullptr;
  Node* popupDimmer = nullptr;
  Node* bg = nullptr;
  CanvasGroup* sideMenu = nullptr;
  Node* topMenuContainer = nullptr;
  Node* topMenuBg = nullptr;
  CountText* topTotalCoinsText = nullptr;
  Node* topTotalCoinsImage = nullptr;
  RectTransform* topTotalCoinsTarget = nullptr;
  Button* topBuyCoinsButton = nullptr;
  CountText* topTotalGemsText = nullptr;
  Node* topTotalGemsImage = nullptr;
  RectTransform* topTotalGemsTarget = nullptr;
  Button* topBuyGemsButton = nullptr;
  Node* topTotalChestsContainer = nullptr;
  CountText* topTotalChestsText = nullptr;
  Button* topBuyChestsButton = nullptr;
  Button* exitButton = nullptr;

  /// The cached menu of type T (found among the container's children, inactive ones too).
  template <typename T>
  static T* GetMenu() {
    if (!instance || !instance->menuContainer) return nullptr;
    if (T::instance && T::instanceGeneration == generation_) return T::instance;
    T::instance = instance->menuContainer->GetComponentInChildren<T>(true);
    T::instanceGeneration = generation_;
    return T::instance;
  }
  template <typename T>
  static T* ShowMenu() {
    T* m = GetMenu<T>();
    if (m) instance->Show(*m);
    return m;
  }
  template <typename T>
  static T* HideMenu() {
    T* m = GetMenu<T>();
    if (m) instance->Hide(*m);
    return m;
  }
  static void HideNewestMenu();
  static bool IsShown(const MenuBase* menu);
  static const std::vector<VisibleMenu>& VisibleMenus();

  void Show(MenuBase& menu);
  void Hide(MenuBase& menu);
  void ApplyNewestMenuSettings();
  int GetHighestSortingOrder() const;
  void SetTopMenu(bool currencies, bool currencyButtons, bool exitButtonEnabled, bool bgEnabled, bool chests);
  /// The counters show the stored totals.
  void UpdateTopMenu();
  /// Where flying coins and gems land, in viewport coordinates (0…1 from the bottom-left).
  Vec3 TotalCoinsPositionViewport() const;
  Vec3 TotalGemsPositionViewport() const;
  /// Where a UI rectangle's pivot is, in viewport coordinates (0…1 from the bottom-left).
  Vec3 ViewportOf(RectTransform* rt) const;
  /// Runs `action` once after `seconds` of game time.
  void Delay(float seconds, std::function<void()> action);
  /// The button keyboard or gamepad focus is on (null: none).
  Button* Focused() const { return focused_.Get(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void HandleBackKey();
  /// No match runs or loads and no results show: the main menu belongs at the bottom.
  bool BetweenMatches() const;
  void MoveFocus(int step);
  Routine DelayRoutine(float seconds, std::function<void()> action);

  static inline int generation_ = 0;
  std::vector<VisibleMenu> visibleMenus_;
  Ref<Button> focused_;
  std::vector<Button*> focusScratch_;
};

}  // namespace vt
