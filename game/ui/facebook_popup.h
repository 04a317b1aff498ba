#pragma once
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Layout;
class ToggleButton;

/// "Link your Facebook account" (shown once by the garage's prompt check): its switch
/// connects; proceed closes it.
class FacebookPopup : public Menu<FacebookPopup> {
 public:
  ToggleButton* button = nullptr;
  Button* proceedButton = nullptr;
  void Bind(const Layout& layout);
  void OnEnable() override;

 private:
  void Connect();
};

}  // namespace vt
