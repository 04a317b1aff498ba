#pragma once
#include <string>

#include "game/ui/menu_controller.h"

namespace vt {

class Layout;
class Text;

/// A short message over the menus with one button that closes it (a mode that is not
/// available yet, too few coins).
class NoticePopup : public Menu<NoticePopup> {
 public:
  Text* titleText = nullptr;
  Text* messageText = nullptr;

  void Bind(const Layout& layout);
  /// Shows the popup with the texts of two localisation terms.
  static void Show(const std::string& titleTerm, const std::string& messageTerm);
  /// Shows the popup with texts as they are (a notification's, a saved file's place).
  static void ShowText(const std::string& title, const std::string& message);
};

}  // namespace vt
