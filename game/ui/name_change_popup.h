#pragma once
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class InputField;
class Layout;
class Text;

/// The name editor: the player's display name in arena matches ("challengeName"), typed
/// into a text field. Only letters, digits, '.', '_' and '-' stay; OK takes a name of
/// `nameChangeLengthMin` to `nameChangeLengthMax` characters and is shown disabled otherwise.
class NameChangePopup : public Menu<NameChangePopup> {
 public:
  InputField* nameChangeField = nullptr;
  Text* nameChangePlaceholder = nullptr;
  Button* nameChangeOkButton = nullptr;
  Button* nameChangeOkButtonDisabled = nullptr;
  Button* nameChangeBackButton = nullptr;
  int nameChangeLengthMin = 3;
  int nameChangeLengthMax = 16;
  /// Raised after a new name was stored.
  Event<> nameChanged;

  void Bind(const Layout& layout);
  /// The stored name, else the platform account's name.
  static std::string CurrentName();
  /// Whether a sanitised name has an allowed length (in characters, not bytes).
  bool IsValidLength(std::string_view sanitised) const;
  void OnNameChangeInputChanged(const std::string& input);
  /// OK: stores a valid name, closes the editor and saves.
  void Confirm();

  void OnEnable() override;
  /// Return confirms as OK does, while OK is enabled.
  void Update() override;
};

}  // namespace vt
