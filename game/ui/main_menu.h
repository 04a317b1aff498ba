#pragma once
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Layout;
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

  /// Binds the buttons of the menu's layout.
  void Bind(const Layout& layout);
  /// Refreshes the scores under the play buttons.
  void UpdatePlayMenu();
  /// The back-key fallback while the main menu is shown: asks whether to leave the game.
  static void ShowQuitDialog();

  void OnEnable() override;
  void OnDisable() override;

  /// Opens the garage for the selected mode; its Play starts the match.
  static void StartMatch();
};

}  // namespace vt
