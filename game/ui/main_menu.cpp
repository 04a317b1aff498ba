/*
 * Turns presses on the four play buttons into match entry and flies earned stars into the two
 * progress chests. An arena press stores the mode, requests opponents, hides the menu and opens
 * the garage; adventure skips the opponents, and classic only swaps one menu for another. Stars
 * wait in starsToAddPerGameMode until the menu is enabled, when a routine polls that queue every
 * frame and hands them to the currency animation. Each chest's starsInFlight links the launch to
 * the arrival callbacks, so the shown progress climbs as stars land.
 */
#include "game/ui/main_menu.h"

#include <string>

#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/audio/audio_map.h"
#include "game/match/loading_passes.h"
#include "game/match/match_shell.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/save/player_data_manager.h"
#include "game/ui/animated_currency_controller.h"
#include "game/save/version_control.h"
#include "game/ui/classic_mode_menu.h"
#include "game/ui/notice_popup.h"
#include "game/ui/progress_chest_button.h"
#include "game/ui/quit_dialog_popup.h"
#include "game/online/backend_manager.h"

namespace vt {

namespace {
GameModeButton BindModeButton(const Layout& layout, const std::string& name) {
  return {layout.Get<Button>(name), layout.Get<Text>(name + "/Score")};
}

// A backend on this machine (the embedded one) answers with no network at all, so only a
// remote one needs the device online.
bool BackendNeedsNetwork() {
  const BackendManager* backend = BackendManager::Instance();
  // No backend, or one with an empty address, counts as local, so EnterArena goes ahead without
  // the online check.
  if (!backend || backend->baseAddress.empty()) return false;
  const std::string& a = backend->baseAddress;
  // The search starts at the scheme separator, so the scheme and a port after the host make no
  // difference.
  return a.find("://127.0.0.1") == std::string::npos && a.find("://localhost") == std::string::npos;
}

// Asks for the arena's opponents (which also forgets the last match's), so the loading pass
// finds them there or waits for them.
void RequestOpponents(GameMode mode) {
  // Counts the opponents besides the player: a 2v2 match has four tanks, so three are needed, and
  // a duel needs one.
  BackendManager::arenaMultiplayerAICount = mode == GameMode::Arena2v2 ? 3 : 1;
  BackendManager* backend = BackendManager::Instance();
  // With no backend, no request will replace the last match's data, so both records are emptied
  // here.
  if (!backend) {
    BackendManager::arenaMatchData = {};
    BackendManager::arenaMultiMatchData = {};
    return;
  }
  const int rating = PlayerDataManager::GetRating(mode);
  if (mode == GameMode::Arena2v2)
    backend->GetChallenges(rating, BackendManager::arenaMultiplayerAICount);
  else
    backend->GetChallenge(rating);
}

void EnterArena(GameMode mode) {
  // The mode is captured by value, so the closure stays valid even if it runs after EnterArena has
  // returned.
  auto enter = [mode] {
    // Tested before anything changes, so a second press during loading cannot swap the mode or the
    // opponents of the match being loaded.
    if (LoadingPasses::Get().IsLoading()) return;
    PlayerDataManager::FetchCountryCode();
    ShellPlayerData::Get().SetSelectedGameMode(mode);
    RequestOpponents(mode);
    MenuController::HideMenu<MainMenu>();
    MainMenu::StartMatch();
  };
  if (BackendNeedsNetwork())
    NeedToBeOnlinePopup::OnlineAction(enter);
  else
    enter();
}
}  // namespace

void MainMenu::Bind(const Layout& layout) {
  playAdventureButton = BindModeButton(layout, "Play Button");
  classicModeButton = BindModeButton(layout, "Classic Button");
  play1V1Button = BindModeButton(layout, "Arena Button");
  play2V2Button = BindModeButton(layout, "Arena2v2 Button");
  adventureStageText = layout.Get<Text>("Play Button/Stage");
  // The chests have a layout of their own, built under this menu's root, so their names are looked
  // up there and not in the menu's layout.
  const Layout chests = Layout::Build("progress_chests", layout.Root());
  pvpChest = chests.Find("Arena Chest")->AddComponent<ProgressChestButton>();
  pvpChest->Bind(chests, "Arena Chest", ChestProgressionType::Pvp);
  adventureChest = chests.Find("Adventure Chest")->AddComponent<ProgressChestButton>();
  adventureChest->Bind(chests, "Adventure Chest", ChestProgressionType::Adventure);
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
  play1V1Button.button->onClick.Subscribe([] { EnterArena(GameMode::Arena); });
  play2V2Button.button->onClick.Subscribe([] { EnterArena(GameMode::Arena2v2); });
}

void MainMenu::ShowQuitDialog() { MenuController::ShowMenu<QuitDialogPopup>(); }

void MainMenu::StartMatch() {
  if (LoadingPasses::Get().IsLoading()) return;
  // Every way into a match goes through the garage, where the tank is chosen and Play starts it.
  MatchShell::Get().ShowGarage(true);
}

void MainMenu::Start() {
  if (PlayerDataManager::IsInitialized()) VersionControl::Process();
}

void MainMenu::OnEnable() {
  MenuController::backButtonFallbackAction = ShowQuitDialog;
  // Stages are stored counting from zero, so stage 0 reads as 1.
  if (adventureStageText)
    adventureStageText->text =
        Localisation::Get("StageNumber", {{"STAGE", std::to_string(ShellPlayerData::Get().GetCurrentStage() + 1)}});
  // With stars pending the chests keep their old progress until the stars land.
  UpdatePlayMenu(!HaveStarsToAdd());
  StartRoutine(StarRoutine());
  if (MenuController::instance) MenuController::instance->UpdateTopMenu();
  // Back in the menu: the progress of the last visit goes to the cloud on the next interval.
  PlayerDataManager::SaveToCloudOnNextInterval = true;
  // A day without an active offer gets new ones when the player comes back to the menu.
  if (PlayerDataManager::IsInitialized() && !PlayerDataManager::HasActiveDailyOffer()) {
    PlayerDataManager::SetDailyOfferTime();
    PlayerDataManager::SetDailyOffers(PlayerDataManager::GenerateDailyOffers());
  }
}

void MainMenu::OnDisable() {
  if (MenuController::backButtonFallbackAction) MenuController::backButtonFallbackAction = nullptr;
  AnimatedCurrencyController::CancelAllAnimations();
  // Pending stars are only the picture of progress already stored.
  starsToAddPerGameMode.fill(0);
  UpdatePlayMenu(true);
}

// Looks at the queue alone; stars that FlyStars has launched are counted by the chest's
// starsInFlight instead.
bool MainMenu::HaveStarsToAdd() const {
  for (int stars : starsToAddPerGameMode)
    if (stars > 0) return true;
  return false;
}

// Counts add up until they are flown: 2 stars and then 3 more leave 5 pending. The mode's value is
// the array index, so it must stay below the array's five slots.
void MainMenu::AddStarsFromGameMode(GameMode mode, int count) {
  starsToAddPerGameMode[static_cast<size_t>(mode)] += count;
}

// Polling every frame, instead of once on opening, also catches stars added while the menu is
// already up. The yield at the end of each pass keeps the endless loop from blocking the frame.
Routine MainMenu::StarRoutine() {
  for (;;) {
    for (GameMode mode : {GameMode::Adventure, GameMode::Arena, GameMode::Arena2v2})
      if (starsToAddPerGameMode[static_cast<size_t>(mode)] > 0) FlyStars(mode);
    co_await Wait::NextFrame();
  }
}

void MainMenu::FlyStars(GameMode mode) {
  int& pending = starsToAddPerGameMode[static_cast<size_t>(mode)];
  const int stars = pending;
  // Emptied before the launch, or the next poll would send the same stars again.
  pending = 0;
  const bool adventure = mode == GameMode::Adventure;
  // Both arena modes feed the one PvP chest; only the button the stars start from differs.
  ProgressChestButton* chest = adventure ? adventureChest : pvpChest;
  const GameModeButton& from = adventure ? playAdventureButton : mode == GameMode::Arena ? play1V1Button : play2V2Button;
  MenuController* menus = MenuController::instance;
  // The queue is already empty here, so without a chest, a controller or a button the flight is
  // dropped and not retried.
  if (!chest || !menus || !from.button) return;
  // The chest shows its stored progress less the stars still in the air.
  chest->starsInFlight += stars;
  // With 10 stars stored and 3 in flight the chest shows 7; when one lands, the flight count falls
  // to 2 and it shows 8.
  chest->ShowProgress(PlayerDataManager::GetChestProgress(chest->type) - chest->starsInFlight);
  const Vec3 start = menus->ViewportOf(from.button->GetNode()->GetComponent<RectTransform>());
  const Vec3 target = menus->ViewportOf(chest->starAnimationTarget);
  // Runs with the number of stars that landed. The stored progress is read anew each time, and the
  // chest is held by plain pointer, so it must outlive the flights.
  auto arrive = [chest](int v) {
    chest->starsInFlight -= v;
    chest->ShowProgress(PlayerDataManager::GetChestProgress(chest->type) - chest->starsInFlight);
    AudioMap::PlayClipAt("progressBarTick", {}, AudioMap::UI());
    if (MenuController::instance) MenuController::instance->UpdateTopMenu();
  };
  if (adventure) AnimatedCurrencyController::AnimateSilverStars(stars, start, target, 1, arrive);
  else AnimatedCurrencyController::AnimateGoldenStars(stars, start, target, 1, arrive);
}

// The adventure score comes from the shell data and the two ratings from the save store, which
// read 0 until that store is initialised. OnEnable passes false while stars are pending, because
// refreshing the chests would give away progress the stars have yet to deliver.
void MainMenu::UpdatePlayMenu(bool updateChests) {
  auto& data = ShellPlayerData::Get();
  if (playAdventureButton.scoreText)
    playAdventureButton.scoreText->text = std::to_string(data.GetLeaderboardScore(static_cast<int>(LeaderboardID::Adventure)));
  if (play1V1Button.scoreText) play1V1Button.scoreText->text = std::to_string(PlayerDataManager::IsInitialized() ? PlayerDataManager::GetRating(GameMode::Arena) : 0);
  if (play2V2Button.scoreText) play2V2Button.scoreText->text = std::to_string(PlayerDataManager::IsInitialized() ? PlayerDataManager::GetRating(GameMode::Arena2v2) : 0);
  if (classicModeButton.scoreText) classicModeButton.scoreText->text.clear();
  if (updateChests) {
    if (pvpChest) pvpChest->Refresh();
    if (adventureChest) adventureChest->Refresh();
  }
}

}  // namespace vt
