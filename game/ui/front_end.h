#pragma once
#include "engine/core/component.h"
#include "game/match/match_shell.h"

namespace vt {

class Button;
class TouchScreenController;
class World;

/// The front end of this build: the "Menu" scene with the main menu (a play button) and the
/// in-game menu (the on-screen controls), and the MatchShell that shows and hides them.
class FrontEnd : public MatchShell {
 public:
  static void RegisterMenuScene(World& world);

  void ShowMainMenu(bool visible) override;
  void ShowGarage(bool visible) override;
  void ShowGameMenu(bool visible) override;
  bool MenuControllerExists() const override;
};

/// The menu controller of this build: holds the menus of the "Menu" scene.
class MenuController : public Component {
 public:
  static inline MenuController* instance = nullptr;
  Node* mainMenu = nullptr;
  Node* gameMenu = nullptr;
  Button* playButton = nullptr;
  TouchScreenController* touchController = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  /// The play button: a loading pass into an Adventure match.
  void Play();
};

/// Hands the on-screen controller to the match whenever the in-game menu shows.
class GameMenu : public Component {
 public:
  TouchScreenController* controller = nullptr;
  void OnEnable() override;
};

}  // namespace vt
