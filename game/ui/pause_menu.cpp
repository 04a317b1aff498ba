#include "game/ui/pause_menu.h"

#include "engine/core/time.h"
#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/audio/audio_manager.h"
#include "game/match/loading_passes.h"
#include "game/match/match_shell.h"
#include "game/match/tank_game.h"

namespace vt {

void PauseMenu::Bind(const Layout& layout) {
  soundText = layout.Get<Text>("Panel/Sound Button/Caption");
  layout.Get<Button>("Panel/Resume Button")->onClick.Subscribe([this] { Resume(); });
  layout.Get<Button>("Panel/Sound Button")->onClick.Subscribe([this] { ToggleSound(); });
  layout.Get<Button>("Panel/Main Menu Button")->onClick.Subscribe([this] { BackToMainMenu(); });
}

// Game audio while paused (dB): the world's sounds stop with it; the menu's own still play.
constexpr float kPausedGameAudio = -80;

void PauseMenu::OnEnable() {
  Time::timeScale = 0;
  AudioManager::SetGameAudioTo(kPausedGameAudio);
  ShowSound();
}

void PauseMenu::OnDisable() {
  AudioManager::SetGameAudioTo(0);
  if (TankGame::running) Time::timeScale = 1;
}

void PauseMenu::Resume() { MenuController::HideMenu<PauseMenu>(); }

void PauseMenu::ToggleSound() {
  AudioManager::ToggleSound();
  ShowSound();
}

void PauseMenu::ShowSound() {
  if (soundText) soundText->text = Localisation::Get(AudioManager::IsSoundOn() ? "SoundOn" : "SoundOff");
}

void PauseMenu::BackToMainMenu() {
  if (LoadingPasses::Get().IsLoading()) return;
  // The match ends where it stands: nothing is paid out, the next pass unloads it.
  TankGame::running = false;
  MenuController::HideMenu<PauseMenu>();
  MatchShell::Get().ShowGameMenu(false);
  Time::timeScale = 1;
  LoadingPasses::Get().ReloadGame([] { MatchShell::Get().ShowMainMenu(true); });
}

}  // namespace vt
