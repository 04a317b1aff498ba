#pragma once
#include "engine/core/event.h"
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class CountText;
class Image;
class Layout;
class TankContainer;
class TankGame;
class TouchScreenController;
class Weapon;

/// The in-game HUD: score and high score, coins, the reload bar, the stage progress and the
/// pause button, over the on-screen controls. It reads the match's state each frame and never
/// counts anything itself.
class GameMenu : public Menu<GameMenu> {
 public:
  TouchScreenController* controller = nullptr;
  CountText* scoreText = nullptr;
  CountText* highscoreText = nullptr;
  CountText* coinsText = nullptr;
  Image* reloadBarFill = nullptr;
  Image* stageProgressFill = nullptr;
  Button* pauseButton = nullptr;

  void Bind(const Layout& layout);
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;
  /// The back key (Esc) and P pause the match.
  void OnBack() override { Pause(); }
  void Pause();

 private:
  float ReloadFill(TankGame& game);
  Ref<TankContainer> weaponOf_;
  Ref<Weapon> weapon_;
  Event<int>::Id highscoreSubscription_{};
  int shownScore_ = -1;
  int shownCoins_ = -1;
};

}  // namespace vt
