#include "game/ui/quit_dialog_popup.h"

#include "engine/app/application.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "game/save/tank_prefs.h"

namespace vt {

void QuitDialogPopup::Bind(const Layout& layout) {
  quitButton = layout.Get<Button>("Panel/Quit Button");
  quitBackButton = layout.Get<Button>("Panel/Back Button");
  quitButton->onClick.Subscribe([] { Quit(); });
  quitBackButton->onClick.Subscribe([] { MenuController::HideMenu<QuitDialogPopup>(); });
}

void QuitDialogPopup::Quit() {
  // The save is written before the application starts closing, whatever else runs then.
  if (TankPrefs::IsInitialized()) TankPrefs::Save();
  if (Application* app = Application::Current()) app->Quit();
}

}  // namespace vt
