/*
 * Lets the player choose between this device's save and the cloud copy, and holds a running match
 * still meanwhile. Open stores the two outcomes, fills in both summaries and shows the main view;
 * the buttons then move between the main, confirmation and loaded views. KeepLocal and
 * FinishCloudLoad end the choice, each running its own outcome and dropping the other.
 * SummariseSave also serves the other cloud popup.
 */
#include "game/ui/cloud_backup_popup.h"

#include <utility>

#include "engine/core/time.h"
#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/audio/music_manager.h"
#include "game/data/variables.h"
#include "game/match/tank_game.h"
#include "game/save/save_store.h"
#include "game/save/tank_prefs.h"
#include "game/ui/cloud_save_popup.h"
#include "game/ui/game_menu.h"
#include "game/ui/pause_menu.h"

namespace vt {

// Tolerates an incomplete store: a missing, non-string or unparsable date gives "-", and a missing
// or non-integer xp counts as 0.
SaveSummary SummariseSave(const SaveStore& store) {
  SaveSummary s;
  const SaveValue* saved = store.Find("lastSaved");
  const auto* text = saved ? std::get_if<std::string>(saved) : nullptr;
  const auto when = text ? DateTime::ParseGeneral(*text) : std::nullopt;
  s.date = when ? when->ToGeneralString() : "-";
  int xp = 0;
  if (const SaveValue* v = store.Find("xp")) {
    if (const auto* i = std::get_if<int32_t>(v)) xp = *i;
  }
  const auto reached = Variables::instance().GetRanksUntil(xp).size();
  // The level is the number of ranks reached with that xp, but at least 1: 7 ranks give level 7,
  // and none still gives 1.
  s.level = std::max(1, static_cast<int>(reached));
  return s;
}

void CloudBackupPopup::Bind(const Layout& layout) {
  cloudBackupMainContainer = layout.Find("Panel/Main");
  cloudBackupConfirmationContainer = layout.Find("Panel/Confirmation");
  cloudBackupLoadedContainer = layout.Find("Panel/Loaded");
  cloudBackupDateText = layout.Get<Text>("Panel/Main/Cloud/Date");
  localBackupDateText = layout.Get<Text>("Panel/Main/Local/Date");
  cloudBackupNoButton = layout.Get<Button>("Panel/Main/No Button");
  cloudBackupYesButton = layout.Get<Button>("Panel/Main/Yes Button");
  cloudBackupConfirmNoButton = layout.Get<Button>("Panel/Confirmation/No Button");
  cloudBackupConfirmYesButton = layout.Get<Button>("Panel/Confirmation/Yes Button");
  cloudBackupLoadedOkButton = layout.Get<Button>("Panel/Loaded/Ok Button");
  cloudBackupNoButton->onClick.Subscribe([this] { ShowView(cloudBackupConfirmationContainer); });
  cloudBackupYesButton->onClick.Subscribe([this] { LoadCloud(); });
  cloudBackupConfirmNoButton->onClick.Subscribe([this] { ShowView(cloudBackupMainContainer); });
  cloudBackupConfirmYesButton->onClick.Subscribe([this] { KeepLocal(); });
  cloudBackupLoadedOkButton->onClick.Subscribe([this] { FinishCloudLoad(); });
}

// Returns false when the popup does not exist; the callbacks are then neither kept nor run, so the
// caller has to go on by itself.
bool CloudBackupPopup::Open(std::function<void()> keepLocal, std::function<void()> useCloud) {
  CloudBackupPopup* p = MenuController::GetMenu<CloudBackupPopup>();
  if (!p) return false;
  p->keepLocal_ = std::move(keepLocal);
  p->useCloud_ = std::move(useCloud);
  const SaveSummary cloud = SummariseSave(TankPrefs::CloudData());
  const SaveSummary local = SummariseSave(TankPrefs::Data());
  p->cloudBackupDateText->text =
      Localisation::Get("CloudSaveCopyLine", {{"DATE", cloud.date}, {"LEVEL", std::to_string(cloud.level)}});
  p->localBackupDateText->text =
      Localisation::Get("CloudSaveCopyLine", {{"DATE", local.date}, {"LEVEL", std::to_string(local.level)}});
  p->ShowView(p->cloudBackupMainContainer);
  MenuController::ShowMenu<CloudBackupPopup>();
  return true;
}

void CloudBackupPopup::OnEnable() {
  MenuController::HideMenu<CloudSavePopup>();
  if (TankGame::running) Time::timeScale = 0;
}

void CloudBackupPopup::Update() {
  if (TankGame::running) Time::timeScale = 0;
}

void CloudBackupPopup::OnDisable() {
  // However it closed (a choice, the back key, the menus going away), play goes on.
  Time::timeScale = 1;
  TankPrefs::SetCloudSyncComplete(true);
}

// The loaded view ignores the back key: the local save has been replaced by then, and the Ok
// button has to run the rest of the switch.
void CloudBackupPopup::OnBack() {
  if (cloudBackupMainContainer->ActiveSelf()) ShowView(cloudBackupConfirmationContainer);
  else if (cloudBackupConfirmationContainer->ActiveSelf()) ShowView(cloudBackupMainContainer);
}

void CloudBackupPopup::ShowView(Node* view) {
  for (Node* v : {cloudBackupMainContainer, cloudBackupConfirmationContainer, cloudBackupLoadedContainer})
    v->SetActive(v == view);
}

void CloudBackupPopup::KeepLocal() {
  // Both members are emptied before the outcome runs, so it runs at most once and may itself open
  // the popup again with new callbacks.
  auto outcome = std::exchange(keepLocal_, nullptr);
  useCloud_ = nullptr;
  MenuController::HideMenu<CloudBackupPopup>();
  if (outcome) outcome();
}

// Replaces the local data at once; the `useCloud_` outcome waits until the player presses Ok.
void CloudBackupPopup::LoadCloud() {
  ShowView(cloudBackupLoadedContainer);
  TankPrefs::OverrideLocalWithCloudData();
}

void CloudBackupPopup::FinishCloudLoad() {
  auto outcome = std::exchange(useCloud_, nullptr);
  keepLocal_ = nullptr;
  if (outcome) outcome();
  // The match belongs to the replaced progress, so it ends here. With `running` cleared, Update
  // stops holding time at 0, and the pause and game menus are closed along with the popup.
  TankGame::running = false;
  MenuController::HideMenu<CloudBackupPopup>();
  MenuController::HideMenu<PauseMenu>();
  MenuController::HideMenu<GameMenu>();
  if (MusicManager::instance) MusicManager::CrossFadeToMenu(3, true);
}

}  // namespace vt
