#include "game/ui/main_menu.h"

#include <string>

#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/match/loading_passes.h"
#include "game/match/match_shell.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/save/player_data_manager.h"
#include "game/ui/classic_mode_menu.h"
#include "game/ui/notice_popup.h"
#include "game/ui/quit_dialog_popup.h"

namespace vt {

namespace {
GameModeButton BindModeButton(const Layout& layout, const std::string& name) {
  return {layout.Get<Button>(name), layout.Get<Text>(name + "/Score")};
}

// The arena plays once the arena matches exist; until then its buttons say so.
void ArenaNotAvailable() { NoticePopup::Show("ArenaTitle", "ArenaNotAvailable"); }
}  // namespace

void MainMenu::Bind(const Layout& layout) {
  playAdventureButton = BindModeButton(layout, "Play Button");
  classicModeButton = BindModeButton(layout, "Classic Button");
  play1V1Button = BindModeButton(layout, "Arena Button");
  play2V2Button = BindModeButton(layout, "Arena2v2 Button");
  adventureStageText = layout.Get<Text>("Play Button/Stage");
  playAdventureButton.button->onClick.Subscribe([] {
    if (LoadingPasses::Get().IsLoading()) return;
    ShellPlayerData::Get().SetSelectedGameMode(GameMode::Adventure);
    MenuController::HideMenu<MainMenu>();
    StartMatch();
  });
  classicModeButton.button->onClick.Subscribe([] {
    MenuController::HideMenu<MainMenu>();
    MenuController::ShowMenu<ClassicModeMenu>();
  });
  play1V1Button.button->onClick.Subscribe(ArenaNotAvailable);
  play2V2Button.button->onClick.Subscribe(ArenaNotAvailable);
}

void MainMenu::ShowQuitDialog() { MenuController::ShowMenu<QuitDialogPopup>(); }

void MainMenu::StartMatch() {
  if (LoadingPasses::Get().IsLoading()) return;
  // Every way into a match goes through the garage, where the tank is chosen and Play starts it.
  MatchShell::Get().ShowGarage(true);
}

void MainMenu::OnEnable() {
  MenuController::backButtonFallbackAction = ShowQuitDialog;
  if (adventureStageText)
    adventureStageText->text =
        Localisation::Get("StageNumber", {{"STAGE", std::to_string(ShellPlayerData::Get().GetCurrentStage() + 1)}});
  UpdatePlayMenu();
  if (MenuController::instance) MenuController::instance->UpdateTopMenu();
  // A day without an active offer gets new ones when the player comes back to the menu.
  if (PlayerDataManager::IsInitialized() && !PlayerDataManager::HasActiveDailyOffer()) {
    PlayerDataManager::SetDailyOfferTime();
    PlayerDataManager::SetDailyOffers(PlayerDataManager::GenerateDailyOffers());
  }
}

void MainMenu::OnDisable() {
  if (MenuController::backButtonFallbackAction) MenuController::backButtonFallbackAction = nullptr;
}

void MainMenu::UpdatePlayMenu() {
  auto& data = ShellPlayerData::Get();
  if (playAdventureButton.scoreText)
    playAdventureButton.scoreText->text = std::to_string(data.GetLeaderboardScore(static_cast<int>(LeaderboardID::Adventure)));
  if (play1V1Button.scoreText) play1V1Button.scoreText->text = std::to_string(PlayerDataManager::IsInitialized() ? PlayerDataManager::GetRating(GameMode::Arena) : 0);
  if (play2V2Button.scoreText) play2V2Button.scoreText->text = std::to_string(PlayerDataManager::IsInitialized() ? PlayerDataManager::GetRating(GameMode::Arena2v2) : 0);
  if (classicModeButton.scoreText) classicModeButton.scoreText->text.clear();
}

}  // namespace vt
