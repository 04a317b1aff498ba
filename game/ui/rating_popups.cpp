/*
 * Links three dialogs into one short conversation: the first question leads to the store prompt on
 * yes and to the feedback prompt on no. Each Bind looks up its buttons and subscribes their
 * clicks.
 */
#include "game/ui/rating_popups.h"

#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "game/save/player_data_manager.h"
#include "game/ui/settings_links.h"

namespace vt {

void RatingPopup::Bind(const Layout& layout) {
  ratingYesButton = layout.Get<Button>("Panel/Yes Button");
  ratingNoButton = layout.Get<Button>("Panel/No Button");
  ratingYesButton->onClick.Subscribe([] {
    // The follow-up is shown before this popup is hidden, so one of the two is up throughout.
    MenuController::ShowMenu<AndroidRatingPopup>();
    MenuController::HideMenu<RatingPopup>();
  });
  ratingNoButton->onClick.Subscribe([] {
    MenuController::ShowMenu<CancelRatingPopup>();
    MenuController::HideMenu<RatingPopup>();
  });
}

void RatingPopup::OnEnable() {
  // Recorded when the question appears, not when it is answered, so leaving it unanswered counts
  // as asked too.
  if (PlayerDataManager::IsInitialized()) PlayerDataManager::SetRatingAsked();
}

void AndroidRatingPopup::Bind(const Layout& layout) {
  androidRatingYesButton = layout.Get<Button>("Panel/Yes Button");
  androidRatingNoButton = layout.Get<Button>("Panel/No Button");
  androidRatingYesButton->onClick.Subscribe([] {
    // Hidden first, so the prompt is already closed when the store page is opened.
    MenuController::HideMenu<AndroidRatingPopup>();
    SettingsLinks::Open(SettingsLinks::StorePage());
  });
  androidRatingNoButton->onClick.Subscribe([] { MenuController::HideMenu<AndroidRatingPopup>(); });
}

void CancelRatingPopup::Bind(const Layout& layout) {
  cancelRatingEmailButton = layout.Get<Button>("Panel/Email Button");
  cancelRatingCancelButton = layout.Get<Button>("Panel/Cancel Button");
  // Unlike the store button, this leaves its popup up; Cancel closes it.
  cancelRatingEmailButton->onClick.Subscribe([] { SettingsLinks::Open(SettingsLinks::SupportMail()); });
  cancelRatingCancelButton->onClick.Subscribe([] { MenuController::HideMenu<CancelRatingPopup>(); });
}

}  // namespace vt
