#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "game/core/enums.h"

namespace vt {

class Button;
class CanvasGroup;
class Image;
class Node;
class World;

/// Where a loading pass gets arena opponents from: the backend's challenge requests.
class ArenaOpponentSource {
 public:
  virtual ~ArenaOpponentSource() = default;
  /// Opponents for the mode have arrived (1v1: one challenge; 2v2: the set).
  virtual bool HasOpponents(GameMode mode) const = 0;
  virtual bool IsRequesting() const = 0;
  /// Asks the backend for opponents of the mode at the player's rating.
  virtual void Request(GameMode mode) = 0;
};

/// The full-screen loading overlay and the loading pass: every change between menu and match
/// runs one pass that unloads "Game", loads it again when a match is to run, and then hands
/// control to the caller's completion action.
class LoadingScreen : public Component {
 public:
  // ---- Static state ----
  static inline LoadingScreen* instance = nullptr;
  static bool IsLoading() { return isLoading_; }
  static bool MenuLoaded() { return menuLoaded_; }
  /// A LoadMenu is under way.
  static bool MenuLoading() { return menuLoading_; }
  static inline std::function<void()> OnFinish;
  /// Opponent requests of the arena modes; none means the backend never answers.
  static inline ArenaOpponentSource* opponents = nullptr;
  /// Seconds of real time the pass waits for arena opponents before it gives up, tells the
  /// player the arena needs the backend and goes back to the menu (assets/config/arena.json).
  static inline float opponentWaitSeconds = 15;

  // ---- Scene references ----
  CanvasGroup* canvasGroup = nullptr;
  std::vector<Image*> logos;
  std::vector<Image*> gameLogoParts;
  Image* loadingProgressImage = nullptr;
  Button* cancelWaitingForOpponentButton = nullptr;
  Node* loadingText = nullptr;
  Node* waitingForOpponentText = nullptr;
  Node* waitingForPlayersText = nullptr;
  RoutineHandle loadingRoutine;
  float loadingProgress = 0;

  // ---- Operations ----
  /// Adds to the progress bar once the loading screen exists; callers never wait for it.
  static void AddProgress(float value);
  static Routine FadeIn();
  static Routine FadeOut();
  /// Starts one loading pass, unless one runs (then the call and its action are dropped).
  static void ReloadGame(std::function<void()> onFinish);
  /// Loads "Menu" if it is not loaded.
  static Routine LoadMenu();
  /// Loads "Loading" if it is not loaded.
  static void LoadIfNotLoaded();
  /// Opens the shop at `section` now when the menu is loaded, else when the current pass ends
  /// (a chest-ready notification opened the game).
  static void OpenShopOnLoad(int section);
  /// Switches the overlay off at once (the match does so when it has set itself up).
  static void HideNow();
  /// The fill the progress bar shows.
  float ProgressFill() const;
  /// Seconds of game time the last finished pass ran, from its first step to its last.
  static double LastPassSeconds() { return lastPassSeconds_; }
  /// Passes started since the process began.
  static int PassCount() { return passCount_; }

  using Component::StartRoutine;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// Forget the static state (a new app in the same process).
  static void ResetStatics();
  /// Makes this screen run the loading passes the match, results and menus start.
  static void InstallPasses();
  /// The "Loading" scene: the overlay and the LoadingScreen.
  static void RegisterScene(World& world);

 private:
  Routine FirstFrame();
  Routine StartRoutine();
  Routine AddProgressRoutine(float value);
  Routine FadeInRoutine();
  Routine FadeOutRoutine();
  void OnCancel(GameMode previous);
  /// No opponents came in time: back to the menu with the need-to-be-online popup.
  void OnOpponentsMissing(GameMode previous);
  Routine WaitForOpponents(GameMode mode);
  void ShowCaptions(GameMode mode, bool cancelButton);
  void SetOverlay(bool on, float alpha);

  static inline float pendingProgress_ = 0;
  /// The next pass goes on from where the bar is (the second pass of a first start).
  static inline bool continueBar_ = false;
  static inline bool isLoading_ = false;
  static inline bool menuLoaded_ = false;
  static inline bool menuLoading_ = false;
  static inline double lastPassSeconds_ = 0;
  static inline int passCount_ = 0;
};

}  // namespace vt
