#include "game/ui/first_start_questions.h"

#include "game/match/loading_passes.h"
#include "game/match/tank_game.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/ui/info_popups.h"
#include "game/ui/main_menu.h"
#include "game/ui/privacy_policy_popup.h"

namespace vt {

namespace {
// No loading pass runs and a screen is up that the player sees (the first match has begun,
// or the main menu shows): a notice over a pass would hide under its overlay.
bool SettledOnAScreen() {
  if (LoadingPasses::Get().IsLoading() || LoadingPasses::Get().OverlayShown()) return false;
  const MainMenu* main = MenuController::GetMenu<MainMenu>();
  if (main && main->GetNode()->ActiveInHierarchy()) return true;
  return TankGame::instance && TankGame::instance->PlayBegun();
}
}  // namespace

void FirstStartQuestions::Update() {
  if (!ask || !TankPrefs::IsInitialized() || !SettledOnAScreen()) return;
  if (!PrivacyPolicyPopup::HasAgreed()) {
    if (!privacyAsked_) MenuController::ShowMenu<PrivacyPolicyPopup>();
    privacyAsked_ = true;
    return;
  }
  if (notificationsAsked_ || NotificationPopup::HasAnswered()) return;
  const auto& visible = MenuController::VisibleMenus();
  if (visible.size() == 1 && visible.back().menu == MenuController::GetMenu<MainMenu>()) {
    notificationsAsked_ = true;
    MenuController::ShowMenu<NotificationPopup>();
  }
}

}  // namespace vt
