#pragma once
#include "engine/core/event.h"
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Layout;

/// The privacy notice of a fresh install. The game stands still while it shows; closing it
/// records the player's agreement ("privacyPolicyAgreed" = 1 in the save), which the sign-in
/// waits for, and raises `agreed`.
class PrivacyPolicyPopup : public Menu<PrivacyPolicyPopup> {
 public:
  Button* privacyPolicyLinkButton = nullptr;
  Button* privacyPolicyOkButton = nullptr;
  /// Raised once the agreement is stored (the sign-in may start on it).
  static inline Event<> agreed;

  static bool HasAgreed();
  void Bind(const Layout& layout);
  /// OK and the back key: hide, store the agreement, raise `agreed`.
  void Close();
  void OnBack() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
};

}  // namespace vt
