#pragma once
#include "game/ui/menu_controller.h"

namespace vt {

class Layout;
class Text;

/// The match, stopped: resume, sound on/off, or leave for the main menu.
class PauseMenu : public Menu<PauseMenu> {
 public:
  Text* soundText = nullptr;

  void Bind(const Layout& layout);
  void OnEnable() override;
  void OnDisable() override;
  void OnBack() override { Resume(); }
  void Resume();
  void ToggleSound();
  /// Ends the match where it stands and goes back to the main menu through a loading pass.
  void BackToMainMenu();

 private:
  void ShowSound();
};

}  // namespace vt
