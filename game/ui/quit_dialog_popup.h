#pragma once
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Layout;

/// "Leave the game?": the back key on the main menu asks it. Quitting writes the save and
/// closes the application; back keeps playing.
class QuitDialogPopup : public Menu<QuitDialogPopup> {
 public:
  Button* quitButton = nullptr;
  Button* quitBackButton = nullptr;

  void Bind(const Layout& layout);
  static void Quit();
};

}  // namespace vt
