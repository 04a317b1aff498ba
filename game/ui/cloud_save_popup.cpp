/*
 * Fetches the cloud save when the popup opens and lets the player load it over the local one.
 * OnEnable shows the loading view, then either requests the copy or, when signed out, starts a
 * sign-in and waits for it. A successful fetch leads to the choice view, and UseCloud to the
 * success view. Both waits carry the number of the opening they belong to, so that late answers
 * are dropped.
 */
#include "game/ui/cloud_save_popup.h"

#include "engine/core/object.h"
#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/online/backend_manager.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/ui/cloud_backup_popup.h"
#include "game/ui/main_menu.h"

namespace vt {

void CloudSavePopup::Bind(const Layout& layout) {
  cloudSaveLoadingContainer = layout.Find("Panel/Loading");
  cloudSaveLoadedContainer = layout.Find("Panel/Choice");
  cloudSaveLoadedSuccessContainer = layout.Find("Panel/Success");
  localSaveDateText = layout.Get<Text>("Panel/Choice/Local/Date");
  localSaveLevelText = layout.Get<Text>("Panel/Choice/Local/Level");
  cloudSaveDateText = layout.Get<Text>("Panel/Choice/Cloud/Date");
  cloudSaveLevelText = layout.Get<Text>("Panel/Choice/Cloud/Level");
  useLocalSaveButton = layout.Get<Button>("Panel/Choice/Local/Use Button");
  useCloudSaveButton = layout.Get<Button>("Panel/Choice/Cloud/Use Button");
  cloudSaveLoadedOkButton = layout.Get<Button>("Panel/Success/Ok Button");
  // Cancel sits beside the three views rather than inside one, so ShowView leaves it in place and
  // it can also end the loading view.
  cancelCloudSaveButton = layout.Get<Button>("Panel/Cancel Button");
  // Keeping the local save needs no work beyond closing, as it is the one already in use.
  useLocalSaveButton->onClick.Subscribe([] { MenuController::HideMenu<CloudSavePopup>(); });
  useCloudSaveButton->onClick.Subscribe([this] { UseCloud(); });
  cloudSaveLoadedOkButton->onClick.Subscribe([] { MenuController::HideMenu<CloudSavePopup>(); });
  cancelCloudSaveButton->onClick.Subscribe([] { MenuController::HideMenu<CloudSavePopup>(); });
}

void CloudSavePopup::OnEnable() {
  // Opening and closing both raise the counter. A first opening gets 1, closing makes it 2 and
  // reopening 3, so an answer still carrying 1 no longer matches.
  const int opening = ++opening_;
  ShowView(cloudSaveLoadingContainer);
  BackendManager* backend = BackendManager::Instance();
  if (!backend) return;
  Ref<CloudSavePopup> self(this);
  if (backend->IsAuthenticated()) {
    backend->GetCloudSave([self, opening](bool fetched) {
      if (self && fetched && self->opening_ == opening && self->GetNode()->ActiveInHierarchy()) self->ShowChoice();
    });
    return;
  }
  // Signed out of the backend: sign in again; the popup closes once that succeeded (a cloud
  // copy ahead of this device's is then offered by the sign-in itself).
  BackendManager::reconnectionRequested = true;
  backend->ConnectWithPlayGamesServices();
  // The popup and number are passed as parameters, not captured: a coroutine keeps its parameters
  // in its own frame, while the captures of this temporary lambda would be gone after the first
  // suspension.
  StartRoutine([](Ref<CloudSavePopup> popup, int id) -> Routine {
    co_await Wait::Until([] { return BackendManager::Instance() && BackendManager::Instance()->IsAuthenticated(); });
    if (popup && popup->opening_ == id && popup->GetNode()->ActiveInHierarchy()) MenuController::HideMenu<CloudSavePopup>();
  }(self, opening));
}

void CloudSavePopup::OnDisable() { ++opening_; }

void CloudSavePopup::ShowView(Node* view) {
  for (Node* v : {cloudSaveLoadingContainer, cloudSaveLoadedContainer, cloudSaveLoadedSuccessContainer})
    v->SetActive(v == view);
}

void CloudSavePopup::ShowChoice() {
  const SaveSummary local = SummariseSave(TankPrefs::Data());
  const SaveSummary cloud = SummariseSave(TankPrefs::CloudData());
  localSaveDateText->text = local.date;
  cloudSaveDateText->text = cloud.date;
  localSaveLevelText->text = Localisation::Get("CloudSaveLevel", {{"LEVEL", std::to_string(local.level)}});
  cloudSaveLevelText->text = Localisation::Get("CloudSaveLevel", {{"LEVEL", std::to_string(cloud.level)}});
  ShowView(cloudSaveLoadedContainer);
}

void CloudSavePopup::UseCloud() {
  TankPrefs::OverrideLocalWithCloudData();
  PlayerDataManager::SetBeenInAppBefore(true);
  ShowView(cloudSaveLoadedSuccessContainer);
  // The top bar and play menu still show values from the replaced save, so both are refreshed
  // after the override.
  if (MenuController::instance) MenuController::instance->UpdateTopMenu();
  if (MainMenu* main = MenuController::GetMenu<MainMenu>()) main->UpdatePlayMenu();
}

}  // namespace vt
