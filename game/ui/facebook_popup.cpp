/*
 * Drives one switch that shows and starts the Facebook link. Account access goes through the hooks
 * in SettingsMenu::accounts: opening the popup reads the connected state into the switch, and
 * switching it on calls the connect hook, whose two callbacks set the switch again.
 */
#include "game/ui/facebook_popup.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "game/save/tank_prefs.h"
#include "game/ui/notice_popup.h"
#include "game/ui/settings_menu.h"
#include "game/ui/toggle_button.h"

namespace vt {

void FacebookPopup::Bind(const Layout& layout) {
  Node* n = layout.Find("Panel/Facebook Button");
  button = n->AddComponent<ToggleButton>();
  button->rounded = true;
  button->button = n->GetComponent<Button>();
  button->setActiveWhenToggled = {n->Find("On")};
  button->setActiveWhenDefault = {n->Find("Off")};
  button->SetOnClick(ButtonState::Default, [this] { Connect(); });
  proceedButton = layout.Get<Button>("Panel/Proceed Button");
  proceedButton->onClick.Subscribe([] { MenuController::HideMenu<FacebookPopup>(); });
}

void FacebookPopup::OnEnable() {
  if (TankPrefs::IsInitialized()) {
    TankPrefs::SetInt("facebookAsked", 1);
    TankPrefs::Save();
  }
  const auto& accounts = SettingsMenu::accounts;
  // An unset hook counts as not connected, so the popup also opens before any accounts are
  // installed.
  button->SetToggled(accounts.isFacebookConnected && accounts.isFacebookConnected());
}

void FacebookPopup::Connect() {
  const auto& accounts = SettingsMenu::accounts;
  if (!accounts.facebookAvailable || !accounts.facebookAvailable() || !accounts.connectFacebook) {
    NoticePopup::Show("FacebookTitle", "FacebookNotAvailable");
    return;
  }
  button->SetDisabled();
  // The callbacks hold a Ref and test it, so a late answer cannot touch a switch that is gone.
  Ref<ToggleButton> b = button;
  accounts.connectFacebook([b] { if (b) b->SetToggled(true); }, [b] { if (b) b->SetToggled(false); });
}

}  // namespace vt
