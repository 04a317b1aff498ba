#pragma once
#include "engine/core/event.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "game/core/enums.h"
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class CanvasGroup;
class CountText;
class Image;
class Layout;
class RectTransform;
class TankContainer;
class TankGame;
class Text;
class TouchScreenController;
class Vehicle;
class Weapon;
struct Enemy;

/// The in-game HUD: score and high score, coins, the reload bar, the stage progress, the boss's
/// name and health bar with its intro, the classic stage-cleared banner and the pause button,
/// over the on-screen controls. It reads the match's state each frame and never counts
/// anything itself.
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
  /// The whole HUD's opacity: hidden while the revive offer is up.
  CanvasGroup* hudGroup = nullptr;
  Node* otherThanBossContainer = nullptr;  ///< the match's counters, hidden during intros
  Node* progressBar = nullptr;
  Node* progressStarIcon = nullptr;   ///< the bar's end in Adventure
  Node* progressSkullIcon = nullptr;  ///< and in Classic
  Image* progressBarFillHighlight = nullptr;  ///< the tip that glows while the bar moves
  Node* bossContainer = nullptr;
  Text* bossName = nullptr;
  Node* bossHealthbar = nullptr;  ///< filled by the boss vehicle
  Node* bossHealthbarBase = nullptr;
  Node* classicStageClearedContainer = nullptr;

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
  bool PauseBlocked() const { return pauseBlocked_; }

  // ---- What the match shows through the HUD ----
  void ShowBossContainer(bool visible);
  void ShowNonBossContainer(bool visible);
  /// The boss bar follows `boss` (null: it follows nothing).
  void SetBossHealthBar(Vehicle* boss);
  /// Shows the classic stage-cleared banner, growing, or shrinks it away when it shows.
  void ToggleStageClearedText();

 private:
  float ReloadFill(TankGame& game);
  /// The match's game end: a living player only changes the music; a dead one gets the
  /// revive offer (once a match), and a last death holds a moment before the results.
  Routine GameEndRoutine(TankGame* game, GameMode mode);
  Routine GameBeginRoutine(TankGame* game, GameMode mode);
  /// The boss drives in, the world freezes while its name slides over the screen, then the
  /// fight begins with its health bar filling.
  Routine BossIntroRoutine(TankGame* game, Enemy* boss);
  Routine SlideBossName(Vec2 from, Vec2 to, float scaleFrom, float scaleTo, float seconds);
  Routine ResizeElement(Ref<Node> element, float scaleFrom, float scaleTo, float seconds, bool hideAtEnd);
  void FreezeForIntro(bool frozen);
  void PlaceBossName(Vec2 position, float scale);
  void UpdateProgressBar(float dt);
  Ref<TankContainer> weaponOf_;
  Ref<Weapon> weapon_;
  Event<int>::Id highscoreSubscription_{};
  RoutineEvent<TankGame*, GameMode>::Id gameEndSubscription_ = -1;
  RoutineEvent<TankGame*, GameMode>::Id gameBeginSubscription_ = -1;
  RoutineEvent<TankGame*, Enemy*>::Id bossIntroSubscription_ = -1;
  Event<float>::Id stageProgressSubscription_ = -1;
  float stageProgress_ = 0;
  float progressBarVel_ = 0;
  bool pauseBlocked_ = false;
  bool introFrozen_ = false;
  Vec2 bossNamePosition_;
  Vec3 bossNameScale_{1, 1, 1};
  int coinsInFlight_ = 0;
  int shownScore_ = -1;
  int shownCoins_ = -1;
};

}  // namespace vt
