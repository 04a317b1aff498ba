#pragma once
#include <array>

#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Layout;
class ProgressChestButton;
class Text;

/// One play button of the main menu and the mode's score or rating under it.
struct GameModeButton {
  Button* button = nullptr;
  Text* scoreText = nullptr;
};

/// The bottom menu: the four play buttons (arena 1v1, arena 2v2, adventure, the classic-mode
/// menu) and the adventure stage line. The back key on the bare main menu does nothing.
class MainMenu : public Menu<MainMenu> {
 public:
  GameModeButton play1V1Button, play2V2Button, playAdventureButton, classicModeButton;
  Text* adventureStageText = nullptr;
  ProgressChestButton* pvpChest = nullptr;
  ProgressChestButton* adventureChest = nullptr;
  /// Stars still to fly into a chest, by GameMode.
  std::array<int, 5> starsToAddPerGameMode{};

  /// Binds the buttons of the menu's layout.
  void Bind(const Layout& layout);
  /// Refreshes the scores under the play buttons, and the chests when asked.
  void UpdatePlayMenu(bool updateChests = true);
  bool HaveStarsToAdd() const;
  /// Stars a match earned for its mode's chest; they fly in when the menu shows next.
  void AddStarsFromGameMode(GameMode mode, int count);
  /// The back-key fallback while the main menu is shown: asks whether to leave the game.
  static void ShowQuitDialog();

  /// The first time the main menu comes up: the save store is brought up to this release.
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  /// Opens the garage for the selected mode; its Play starts the match.
  static void StartMatch();

 private:
  Routine StarRoutine();
  void FlyStars(GameMode mode);
};

}  // namespace vt
