#include "game/ui/language_menu_popup.h"

#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "game/ui/tank_localization_params.h"

namespace vt {

void TankSetLanguage::ApplyLanguageAndQuit() {
  if (!Localisation::SetLanguage(language)) return;
  if (World* world = World::Current()) TankLocalizationParams::RelocaliseAll(*world);
  MenuController::HideMenu<LanguageMenuPopup>();
  // The menus still up fill some texts themselves when they show (a stage number, the
  // language's name); they fill them again, without being hidden and stopping what they run.
  for (const MenuController::VisibleMenu& v : MenuController::VisibleMenus()) v.menu->OnEnable();
}

void LanguageMenuPopup::Bind(const Layout& layout) {
  Node* list = layout.Find("Panel/Languages");
  for (size_t i = 0; i < list->ChildCount(); ++i) {
    Node* n = list->Child(i);
    auto* set = n->AddComponent<TankSetLanguage>();
    set->language = n->Name();
    set->button = n->GetComponent<Button>();
    set->button->onClick.Subscribe([set] { set->ApplyLanguageAndQuit(); });
    languageSetButtons.push_back(set);
  }
  languageSelectionBackButton = layout.Get<Button>("Panel/Back Button");
  languageSelectionBackButton->onClick.Subscribe([] { MenuController::HideMenu<LanguageMenuPopup>(); });
}

void LanguageMenuPopup::OnEnable() {
  for (TankSetLanguage* set : languageSetButtons) set->button->interactable = set->language != Localisation::CurrentLanguage();
}

}  // namespace vt
