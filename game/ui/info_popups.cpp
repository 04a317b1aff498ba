/*
 * Wires the buttons of several small popups: pressing one closes its popup, and the notification
 * question also stores the answer in the device settings and raises it as an event. The info
 * button works the other way round and opens the info popup when pressed.
 */
#include "game/ui/info_popups.h"

#include "engine/core/node.h"
#include "engine/platform/device_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "game/ui/main_menu.h"

namespace vt {

namespace {
constexpr const char* kNotificationsKey = "notificationsAllowed";

// Hides whichever menu is newest at the press, not a given type, so one helper serves different
// popups.
void CloseWith(const Layout& layout, const char* path) {
  layout.Get<Button>(path)->onClick.Subscribe([] { MenuController::HideNewestMenu(); });
}
}  // namespace

// Tests that the key exists, not its value, so a stored 0 (refused) also counts as answered.
bool NotificationPopup::HasAnswered() { return DeviceSettings::HasKey(kNotificationsKey); }

void NotificationPopup::Bind(const Layout& layout) {
  registerForNotificationsButton = layout.Get<Button>("Panel/Yes Button");
  dontRegisterForNotificationsButton = layout.Get<Button>("Panel/No Button");
  registerForNotificationsButton->onClick.Subscribe([] { Answer(true); });
  dontRegisterForNotificationsButton->onClick.Subscribe([] { Answer(false); });
}

void NotificationPopup::Answer(bool allow) {
  MenuController::HideMenu<NotificationPopup>();
  // Stored before the event is raised, so a listener that calls HasAnswered already gets true.
  DeviceSettings::SetInt(kNotificationsKey, allow ? 1 : 0);
  answered.Invoke(allow);
}

void WhatsNewPopup::Bind(const Layout& layout) {
  okButton = layout.Get<Button>("Panel/Ok Button");
  okButton->onClick.Subscribe([] { MenuController::HideMenu<WhatsNewPopup>(); });
}

void InfoPopup::Bind(const Layout& layout) { CloseWith(layout, "Panel/Ok Button"); }

void NeedToBeOnlineNotice::Bind(const Layout& layout) { CloseWith(layout, "Panel/Ok Button"); }

void InfoButton::Start() {
  if (!button) button = GetNode()->GetComponent<Button>();
  if (button)
    button->onClick.Subscribe([this] {
      buttonClicked = true;
      MenuController::ShowMenu<InfoPopup>();
    });
}

void InfoButton::OnEnable() { MenuController::HideMenu<MainMenu>(); }

}  // namespace vt
