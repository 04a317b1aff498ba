#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/node.h"

namespace vt {

class Button;
class CanvasGroup;
class HttpClient;
class Image;
class Layout;
class RectTransform;
class Sprite;
class TankGame;
class Text;

/// One player card of the arena HUD.
struct ArenaPlayerHUD {
  Text* nameText = nullptr;
  Text* ratingText = nullptr;
  Image* profilePicture = nullptr;
  Image* flag = nullptr;
  Image* rank = nullptr;
  Node* killedIcon = nullptr;
  /// The card's health bar (1v1 only).
  Image* health = nullptr;
};

/// The arena's part of the in-game HUD (assets/ui/arena_hud.json), built under the game menu:
/// the player cards with name, rating, flag, rank and profile picture, the 1v1 health bars,
/// the clock, the sudden-death caption, the surrender button and the intro's name fly-ins.
/// It shows what the arena match holds and counts nothing itself.
class ArenaHud : public Component {
 public:
  static inline ArenaHud* instance = nullptr;

  std::vector<ArenaPlayerHUD> arenaPlayerHUDs, arenaMultiplayerHUDs;
  CanvasGroup* arenaContainer = nullptr;
  Node* arenaMultiplayerContainer = nullptr;
  Node* hideDuringArenaMultiplayer = nullptr;
  Text* arenaTimeText = nullptr;
  RectTransform* suddenDeathText = nullptr;
  Button* arenaSurrenderButton = nullptr;
  std::vector<Text*> arenaAllyNames, arenaOpponentNames;
  /// The game menu's parts that have no place in the arena (score, stage, coins, pause).
  std::vector<Node*> hideInArena;
  /// The game menu's controls and bars, hidden during the intro and once the player is down.
  std::vector<Node*> otherThanBossContainer;

  /// Builds the arena HUD under the game menu and takes the game menu's parts it hides.
  static ArenaHud* Create(const Layout& gameMenu);

  /// The cards of the mode in their order (row 0 the local player).
  const std::vector<ArenaPlayerHUD>& Cards(bool twoVsTwo) const { return twoVsTwo ? arenaMultiplayerHUDs : arenaPlayerHUDs; }
  /// The picture a card shows (the downloaded one, or the placeholder).
  Sprite* ProfileOf(const ArenaPlayerHUD& card) const;
  /// A 1v1 name longer than 11 characters is cut to 9 and "...".
  static std::string ShownName(const std::string& name, bool twoVsTwo);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void FillCards(TankGame& game);
  void LoadProfilePicture(const std::string& facebookId, Image* image);
  void ShowForMode(TankGame* game);
  Routine Intro(TankGame* game);
  Routine SuddenDeath(TankGame* game);
  Routine FlyNames(std::vector<std::string> names, std::vector<Text*> texts);
  Routine FlyIn(Text* text, float screenWidth);
  Routine FlyOut(Text* text, float screenWidth);
  void SetShown(const std::vector<Node*>& nodes, bool shown);
  void Surrender();

  std::unique_ptr<HttpClient> http_;
  RoutineEvent<TankGame*>::Id introSubscription_{};
  RoutineEvent<TankGame*>::Id suddenDeathSubscription_{};
  bool introRunning_ = false;
  bool twoVsTwo_ = false;
  int shownSeconds_ = -1;
};

}  // namespace vt
