/*
 * Keeps a stack of visible menus and makes the scene follow its newest entry. Show and Hide switch
 * a menu's node, change the stack and then call ApplyNewestMenuSettings, which works out sorting
 * orders, dimmer, side menu, top bar and the fading of lower menus from the newest entry's
 * settings. Update sends the back key, the pause action and focus moves to that entry, and brings
 * the main menu back when the stack is empty between matches. Static calls go through the instance
 * set in Awake and have no effect without one.
 */
#include "game/ui/menu_controller.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "game/audio/music_manager.h"
#include "game/match/loading_passes.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/results/game_end_menu.h"
#include "game/save/player_data_manager.h"
#include "game/ui/game_menu.h"
#include "game/ui/main_menu.h"
#include "game/ui/pause_menu.h"
#include "game/ui/count_text.h"

namespace vt {

namespace {
// Callers write a sorting order straight after this, so a missing canvas is added and the override
// is set on every call, even for a canvas the layout brought along.
Canvas* CanvasOf(Node* n) {
  auto* c = n->GetComponent<Canvas>();
  if (!c) {
    c = n->AddComponent<Canvas>();
  }
  c->overrideSorting = true;
  return c;
}
CanvasGroup* GroupOf(Node* n) {
  auto* g = n->GetComponent<CanvasGroup>();
  return g ? g : n->AddComponent<CanvasGroup>();
}
void SetShown(Node* n, bool on) {
  if (n) n->SetActive(on);
}
}  // namespace

// Closes whichever menu is newest, not necessarily this one, so it fits only a call on the newest
// menu, as HandleBackKey makes it.
void MenuBase::OnBack() { MenuController::HideNewestMenu(); }

void MenuController::Awake() {
  instance = this;
  // Menu instances are cached in statics that outlive a controller. Raising the generation makes
  // GetMenu look each one up again instead of returning a menu of the previous controller.
  ++generation_;
  visibleMenus_.clear();
  backButtonOverrideAction = nullptr;
  backButtonFallbackAction = nullptr;
}

void MenuController::OnDestroy() {
  // If a newer controller has already run Awake, the shared instance and back actions belong to it
  // and must stay.
  if (instance == this) {
    instance = nullptr;
    backButtonOverrideAction = nullptr;
    backButtonFallbackAction = nullptr;
  }
}

const std::vector<MenuController::VisibleMenu>& MenuController::VisibleMenus() {
  // A static empty list gives the returned reference something lasting to point to when there is
  // no controller.
  static const std::vector<VisibleMenu> none;
  return instance ? instance->visibleMenus_ : none;
}

bool MenuController::IsShown(const MenuBase* menu) {
  if (!instance || !menu) return false;
  for (const VisibleMenu& v : instance->visibleMenus_)
    if (v.menu == menu) return true;
  return false;
}

void MenuController::Show(MenuBase& menu) {
  Node* n = menu.GetNode();
  // Both tests are needed: a menu whose node was activated in some other way still has to be put
  // on the stack.
  if (n->ActiveSelf() && IsShown(&menu)) return;
  // OnEnable runs before the push, so a menu that shows another from its OnEnable ends up above it
  // on the stack.
  n->SetActive(true);
  visibleMenus_.push_back({n, &menu});
  focused_ = nullptr;
  ApplyNewestMenuSettings();
}

void MenuController::Hide(MenuBase& menu) {
  menu.GetNode()->SetActive(false);
  for (auto it = visibleMenus_.rbegin(); it != visibleMenus_.rend(); ++it)
    if (it->menu == &menu) {
      // The base of a reverse iterator lies one element past the one it refers to, so it is
      // advanced first. For the last of three entries, it.base() is the end and
      // std::next(it).base() is index 2, the entry to erase.
      visibleMenus_.erase(std::next(it).base());
      break;
    }
  // Focus belongs to the buttons of the newest menu, so any change of the stack makes the next
  // move start afresh.
  focused_ = nullptr;
  ApplyNewestMenuSettings();
}

void MenuController::HideNewestMenu() {
  if (!instance || instance->visibleMenus_.empty()) return;
  MenuBase* newest = instance->visibleMenus_.back().menu;
  instance->Hide(*newest);
}

int MenuController::GetHighestSortingOrder() const {
  int highest = GetNode()->GetComponent<Canvas>() ? GetNode()->GetComponent<Canvas>()->sortingOrder : 0;
  for (const VisibleMenu& v : visibleMenus_)
    if (auto* c = v.menuObject->GetComponent<Canvas>()) highest = std::max(highest, c->sortingOrder);
  return highest + 2;
}

void MenuController::ApplyNewestMenuSettings() {
  // With nothing visible only the dimmer is touched; the background, side menu and top bar keep
  // what the last menu set.
  if (visibleMenus_.empty()) {
    SetShown(popupDimmer, false);
    return;
  }
  const VisibleMenu& newest = visibleMenus_.back();
  const MenuSettings& s = newest.menu->settings;
  Canvas* canvas = CanvasOf(newest.menuObject);
  // The newest takes the highest order among the others, so it always draws on top.
  int order = 0;
  // Counting the newest menu's own order here would raise it by two on every call.
  for (const VisibleMenu& v : visibleMenus_)
    if (v.menuObject != newest.menuObject)
      if (auto* c = v.menuObject->GetComponent<Canvas>()) order = std::max(order, c->sortingOrder);
  const int base = GetNode()->GetComponent<Canvas>() ? GetNode()->GetComponent<Canvas>()->sortingOrder : 0;
  // With the others at 10 and 12 and the controller's canvas lower, the newest gets 14, the dimmer
  // 13 and the top bar 15. The step of two leaves the dimmer a free place between the newest and
  // the rest.
  canvas->sortingOrder = std::max(order, base) + 2;
  SetShown(bg, s.useBg);
  if (sideMenu) {
    sideMenu->GetNode()->SetActive(s.showSideMenu);
    sideMenu->interactable = !s.dimSideMenu;
  }
  if (popupDimmer) {
    popupDimmer->SetActive(s.useDimmer);
    CanvasOf(popupDimmer)->sortingOrder = canvas->sortingOrder - 1;
  }
  SetTopMenu(s.showTopCurrencies, s.showTopCurrencyButtons, s.showTopExitButton, s.showTopBackground, s.showTopChests);
  if (topMenuContainer) CanvasOf(topMenuContainer)->sortingOrder = canvas->sortingOrder + 1;
  for (size_t i = 0; i + 1 < visibleMenus_.size(); ++i) {
    CanvasGroup* g = GroupOf(visibleMenus_[i].menuObject);
    g->interactable = false;
    // In a stack of three only index 1 passes, as 1 + 2 equals 3. So hideOnlyPrev hides that menu
    // and leaves index 0 visible, while hidePrev hides both.
    const bool directlyBelow = i + 2 == visibleMenus_.size();
    // Lower menus are made transparent, not deactivated, so their nodes stay active and OnDisable
    // does not run.
    g->alpha = s.hidePrev || (s.hideOnlyPrev && directlyBelow) ? 0.f : 1.f;
  }
  // A menu uncovered by Hide may still be transparent and locked from the time it was covered, so
  // both are undone here.
  CanvasGroup* g = GroupOf(newest.menuObject);
  g->interactable = true;
  g->alpha = 1;
}

void MenuController::SetTopMenu(bool currencies, bool currencyButtons, bool exitButtonEnabled, bool bgEnabled,
                                bool chests) {
  if (currencies) UpdateTopMenu();
  // Scene references may be unset; each turns into a null node, which SetShown skips.
  for (Node* n : {topTotalCoinsText ? topTotalCoinsText->GetNode() : nullptr, topTotalCoinsImage,
                  topTotalGemsText ? topTotalGemsText->GetNode() : nullptr, topTotalGemsImage})
    SetShown(n, currencies);
  SetShown(exitButton ? exitButton->GetNode() : nullptr, exitButtonEnabled);
  SetShown(topBuyCoinsButton ? topBuyCoinsButton->GetNode() : nullptr, currencyButtons);
  SetShown(topBuyGemsButton ? topBuyGemsButton->GetNode() : nullptr, currencyButtons);
  SetShown(topTotalChestsContainer, chests);
  SetShown(topMenuBg, bgEnabled);
}

void MenuController::UpdateTopMenu() {
  if (topTotalCoinsText) topTotalCoinsText->Init(PlayerDataManager::GetCoins(), 0);
  if (topTotalGemsText) topTotalGemsText->Init(PlayerDataManager::GetGems(), 0);
  if (topTotalChestsText) {
    // Each value is truncated before the sum, so 1.9 and 0.5 show as 1, not 2.
    const int chests = static_cast<int>(PlayerDataManager::GetChestProgressPercentage(ChestProgressionType::Pvp)) +
                       static_cast<int>(PlayerDataManager::GetChestProgressPercentage(ChestProgressionType::Adventure));
    topTotalChestsText->Init(chests, 0);
  }
}

// Divides the screen position by the size of the controller's own rectangle: x 480 in a width of
// 1920 gives 0.25. A missing target or a size of zero falls back to the centre.
Vec3 MenuController::ViewportOf(RectTransform* rt) const {
  if (!rt) return {0.5f, 0.5f, 0};
  const Vec2 p = rt->ScreenPosition();
  const Rect screen = GetNode()->GetComponent<RectTransform>()->ScreenRect();
  return {screen.width > 0 ? p.x / screen.width : 0.5f, screen.height > 0 ? p.y / screen.height : 0.5f, 0};
}
Vec3 MenuController::TotalCoinsPositionViewport() const { return ViewportOf(topTotalCoinsTarget); }
Vec3 MenuController::TotalGemsPositionViewport() const { return ViewportOf(topTotalGemsTarget); }

// The routine belongs to the controller, not to the menu that asked, so hiding that menu does not
// tie up the action.
void MenuController::Delay(float seconds, std::function<void()> action) { StartRoutine(DelayRoutine(seconds, std::move(action))); }

// The action is taken by value so that the coroutine owns it across the wait; a reference could
// dangle by then.
Routine MenuController::DelayRoutine(float seconds, std::function<void()> action) {
  co_await Wait::Seconds(seconds);
  if (action) action();
}

void MenuController::HandleBackKey() {
  // The order sets the priority. An override acts even with an empty stack, the fallback only for
  // a lone menu, and otherwise the newest menu's OnBack decides.
  if (backButtonOverrideAction) {
    backButtonOverrideAction();
  } else if (visibleMenus_.size() == 1 && backButtonFallbackAction) {
    backButtonFallbackAction();
  } else if (!visibleMenus_.empty()) {
    visibleMenus_.back().menu->OnBack();
  }
}

void MenuController::MoveFocus(int step) {
  if (visibleMenus_.empty()) return;
  focusScratch_.clear();
  visibleMenus_.back().menuObject->GetComponentsInChildren<Button>(focusScratch_);
  std::erase_if(focusScratch_, [](Button* b) { return !b->IsInteractable(); });
  if (focusScratch_.empty()) return;
  // Reading order: top to bottom, then left to right.
  std::stable_sort(focusScratch_.begin(), focusScratch_.end(), [](Button* a, Button* b) {
    const Vec2 pa = a->GetNode()->GetComponent<RectTransform>()->ScreenPosition();
    const Vec2 pb = b->GetNode()->GetComponent<RectTransform>()->ScreenPosition();
    if (std::abs(pa.y - pb.y) > 20) return pa.y > pb.y;
    return pa.x < pb.x;
  });
  auto it = std::find(focusScratch_.begin(), focusScratch_.end(), focused_.Get());
  const int n = static_cast<int>(focusScratch_.size());
  // With no current focus a forward move starts at the first button and a backward one at the
  // last. Otherwise the index wraps; adding n keeps it from going negative: of 5 buttons, index 0
  // with step -1 gives (-1 + 5) % 5 = 4.
  int index = it == focusScratch_.end() ? (step > 0 ? 0 : n - 1)
                                         : ((static_cast<int>(it - focusScratch_.begin()) + step) % n + n) % n;
  if (Button* old = focused_.Get()) old->focused = false;
  focused_ = focusScratch_[static_cast<size_t>(index)];
  focused_->focused = true;
}

void MenuController::Start() {
  // A returning player lands on the main menu; a first start goes straight into a match.
  if (!ShellPlayerData::Get().BeenInAppBefore()) return;
  ShowMenu<MainMenu>();
  if (MusicManager::instance) MusicManager::CrossFadeToMenu(1, true);
}

bool MenuController::BetweenMatches() const {
  const bool resultsShown = GameEndMenu::instance && GameEndMenu::instance->GetNode()->ActiveSelf();
  // An empty stack alone would not do, since the main menu would then come up over a match that is
  // loading or running.
  return !TankGame::running && !LoadingPasses::Get().IsLoading() && !resultsShown;
}

void MenuController::Update() {
  if (Input::BackKeyDown()) HandleBackKey();
  // P pauses a match and resumes it.
  if (Input::GetActionDown("Pause") && !visibleMenus_.empty()) {
    // Read after the back key was handled, which may have changed the stack. It is not null, so a
    // match with GetMenu also proves that the menu exists, and the else keeps one press from both
    // resuming and pausing.
    MenuBase* newest = visibleMenus_.back().menu;
    if (newest == GetMenu<PauseMenu>()) GetMenu<PauseMenu>()->Resume();
    else if (newest == GetMenu<GameMenu>()) GetMenu<GameMenu>()->Pause();
  }
  // The main menu is always at the bottom of the stack between matches.
  if (visibleMenus_.empty() && BetweenMatches()) ShowMenu<MainMenu>();
  // The HUD is played, not browsed: the same keys and pad drive and fire the tank.
  if (visibleMenus_.empty() || visibleMenus_.back().menu == GetMenu<GameMenu>()) return;
  const bool next = Input::GetKeyDown(Key::Tab) || Input::GetKeyDown(Key::Right) || Input::GetKeyDown(Key::Down) ||
                    Input::GetActionDown("MenuNext");
  const bool previous = Input::GetKeyDown(Key::Left) || Input::GetKeyDown(Key::Up) || Input::GetActionDown("MenuPrevious");
  if (next) MoveFocus(1);
  if (previous) MoveFocus(-1);
  if ((Input::GetKeyDown(Key::Return) || Input::GetActionDown("MenuPress")) && focused_) {
    Button* b = focused_.Get();
    // The button may have been hidden or disabled since it took the focus.
    if (b->IsActiveAndEnabled()) b->Click();
  }
}

}  // namespace vt
