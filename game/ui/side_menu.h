#pragma once
#include "engine/core/component.h"

namespace vt {

class Button;
class Layout;
class Node;

/// The column of shortcuts beside the main menu: shop, achievements, leaderboards and
/// settings. The menu controller shows it with the menus that ask for it; each button opens
/// its screen through the match shell.
class SideMenu : public Component {
 public:
  Node* shopMenuAlert = nullptr;  ///< the badge: the daily chest is waiting in the shop
  Button* shopMenuButton = nullptr;
  Button* achievementsButton = nullptr;
  Button* leaderboardsButton = nullptr;
  Button* settingsButton = nullptr;

  void Bind(const Layout& layout);
  void OnEnable() override;
};

}  // namespace vt
