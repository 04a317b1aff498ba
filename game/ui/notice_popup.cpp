/*
 * Puts a message up in the one notice popup the menu controller holds, so a later call overwrites
 * the texts of an earlier one.
 */
#include "game/ui/notice_popup.h"

#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"

namespace vt {

void NoticePopup::Bind(const Layout& layout) {
  titleText = layout.Get<Text>("Panel/Title");
  messageText = layout.Get<Text>("Panel/Message");
  layout.Get<Button>("Panel/Ok Button")->onClick.Subscribe([] { MenuController::HideMenu<NoticePopup>(); });
}

void NoticePopup::Show(const std::string& titleTerm, const std::string& messageTerm) {
  NoticePopup* p = MenuController::GetMenu<NoticePopup>();
  // A notice asked for before the popup exists is dropped; it is not kept for later.
  if (!p) return;
  p->titleText->text = Localisation::Get(titleTerm);
  p->messageText->text = Localisation::Get(messageTerm);
  MenuController::ShowMenu<NoticePopup>();
}

void NoticePopup::ShowText(const std::string& title, const std::string& message) {
  NoticePopup* p = MenuController::GetMenu<NoticePopup>();
  if (!p) return;
  // The texts go in before ShowMenu, so the popup never appears with the previous message.
  p->titleText->text = title;
  p->messageText->text = message;
  MenuController::ShowMenu<NoticePopup>();
}

}  // namespace vt
