#pragma once
#include <vector>

#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Layout;
class Text;

/// One classic level: play it when unlocked, buy it for coins when not.
struct ClassicModeButton {
  int level = 0;
  Button* button = nullptr;
  Text* scoreText = nullptr;
  Button* unlockButton = nullptr;
  Text* unlockPriceText = nullptr;
  Text* coinMultiplierText = nullptr;
};

/// The classic levels and the boss-rush entry (free or paid).
class ClassicModeMenu : public Menu<ClassicModeMenu> {
 public:
  std::vector<ClassicModeButton> levels;
  Button* bossRushButton = nullptr;
  Button* bossRushBuyButton = nullptr;
  Node* bossRushFreeContainer = nullptr;
  Node* bossRushPayContainer = nullptr;
  Text* bossRushPriceText = nullptr;

  void Bind(const Layout& layout);
  void OnEnable() override;
  void Refresh();
  void PlayLevel(int level);
  /// Buys the level for its price in coins; the out-of-currency popup opens when short.
  void TryUnlock(int level);
  void StartBossRush();
};

}  // namespace vt
