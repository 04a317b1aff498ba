#pragma once
// The scripted player's thumbs on the on-screen pads, one frame at a time, and a way into a
// match of any mode the way the main menu's play button goes in.
#include "app_harness.h"
#include "game/shell/loading_screen.h"
#include "game/match/match_shell.h"
#include "game/match/scripted_player.h"
#include "game/scenario/test_levers.h"
#include "game/vehicles/tank_container.h"

namespace vt::test {

class ScriptedThumbs {
 public:
  explicit ScriptedThumbs(AppHarness& h) : h_(h) {}
  ~ScriptedThumbs() { Lift(); }

  /// Presses and releases the pads for this frame; `keepAlive` tops the player's health up.
  void Frame(bool keepAlive) {
    TankGame* g = TankGame::instance;
    if (!g) return;
    if (keepAlive) TestLever::FillPlayerHealth(*g);
    const int drive = g->running && g->playerTankContainer ? ScriptedPlayer::Drive(*g) : 0;
    if (drive != driving_) {
      if (driving_ > 0) h_.ReleaseButton("Right Button", 4);
      if (driving_ < 0) h_.ReleaseButton("Left Button", 4);
      if (drive > 0) h_.PressButton("Right Button", 4);
      if (drive < 0) h_.PressButton("Left Button", 4);
      driving_ = drive;
    }
    const bool fire = g->running && g->playerTankContainer && ScriptedPlayer::WantsToFire(*g);
    if (fire != firing_) {
      firing_ = fire;
      if (fire) h_.PressButton("Fire Button", 5);
      else h_.ReleaseButton("Fire Button", 5);
    }
  }
  void Lift() {
    if (driving_ != 0) h_.ReleaseButton(driving_ > 0 ? "Right Button" : "Left Button", 4);
    if (firing_) h_.ReleaseButton("Fire Button", 5);
    driving_ = 0;
    firing_ = false;
  }

 private:
  AppHarness& h_;
  int driving_ = 0;
  bool firing_ = false;
};

/// From the main menu of a returning player into a match of `mode` (the play button's pass
/// with another mode selected). True once play has begun.
inline bool StartMatch(AppHarness& h, GameMode mode) {
  if (!h.StepUntil([&] { return h.IsActive("Main Menu") && !LoadingScreen::IsLoading(); }, 60 * 20)) return false;
  ShellPlayerData::Get().SetSelectedGameMode(mode);
  TankGame::running = true;
  LoadingScreen::ReloadGame([] {
    MatchShell::Get().ShowMainMenu(false);
    TankGame::running = true;
  });
  return h.StepUntilPlaying() && h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
}

}  // namespace vt::test
