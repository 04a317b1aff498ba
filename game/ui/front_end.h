#pragma once
#include "engine/core/component.h"
#include "game/match/match_shell.h"
#include "game/services/services.h"

namespace vt {

class Button;
class TouchScreenController;
class World;

/// The front end of this build: the "Menu" scene with the main menu (a play button) and the
/// in-game menu (the on-screen controls), and the MatchShell that shows and hides them. It is
/// also what the player data asks of the front end (menu loading, progress, texts).
class FrontEnd : public MatchShell, public FrontEndService {
 public:
  static void RegisterMenuScene(World& world);

  void ShowMainMenu(bool visible) override;
  void ShowGarage(bool visible) override;
  void ShowGameMenu(bool visible) override;
  bool MenuControllerExists() const override;
  void CrossFadeToGameMusic(float seconds, bool stopMenuMusic) override;
  void CrossFadeToMenuMusic(float seconds) override;
  void SetMusicTo(float decibels) override;
  void PlayEffectAt(std::string_view sound, Vec3 position) override;
  bool ShowResults(int highscore, int oldXp, int score, int coins, bool bossDefeated) override;

  // FrontEndService.
  bool MenuControllerExists() override;
  bool IsMainMenuOrGarageVisible() override;
  void OpenOutOfCurrencyPopup(CurrencyType currency) override;
  void OpenWhatsNewPopup() override {}
  void LoadMenu() override;
  bool IsLoading() override;
  void AddLoadingProgress(float share) override;
  void SetSoundOn(bool on) override;
  bool IsRewardedVideoAvailable(std::string_view) override { return false; }
  bool IsFacebookConnected() override { return false; }
  void FetchCountryCode(std::function<void(bool, std::string)> done) override { done(false, {}); }
  std::string Term(std::string_view key) override;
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
