#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Layout;

/// A language button of the list: applies its language.
class TankSetLanguage : public Component {
 public:
  /// The language code ("de").
  std::string language;
  Button* button = nullptr;
  /// Switches the game to this language and shows every text in it.
  void ApplyLanguageAndQuit();
};

/// The language list: a button per shipped language, each written in its own language; the
/// current one is not pressable, and pressing another switches and closes the list.
class LanguageMenuPopup : public Menu<LanguageMenuPopup> {
 public:
  Button* languageSelectionBackButton = nullptr;
  std::vector<TankSetLanguage*> languageSetButtons;

  /// One button per child of "Panel/Languages", named by its language code.
  void Bind(const Layout& layout);
  void OnEnable() override;
};

}  // namespace vt
