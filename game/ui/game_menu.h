#pragma once
#include "engine/core/event.h"
#include "engine/math/vec3.h"
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class CountText;
class Image;
class Layout;
class RectTransform;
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
  RectTransform* coinsTarget = nullptr;

  void Bind(const Layout& layout);
  void OnEnable() override;
  void OnDisable() override;
  /// Coins the match paid at `world` fly from there into the counter, which counts them as
  /// they land.
  void AnimateCoins(int coins, Vec3 world);
  int CoinsInFlight() const { return coinsInFlight_; }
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
  int coinsInFlight_ = 0;
  int shownScore_ = -1;
  int shownCoins_ = -1;
};

}  // namespace vt
