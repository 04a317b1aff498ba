#pragma once
#include <functional>
#include <memory>

#include "engine/core/routine.h"

namespace vt {

/// The loading passes between menu and match as the match, the results and the menus start
/// them. The shell's loading screen runs them and installs itself at start-up; until one is
/// installed every call is dropped (a match a test sets up runs without an overlay).
class LoadingPasses {
 public:
  virtual ~LoadingPasses() = default;
  /// Starts one pass ending in `onFinish`, unless one runs (then the call and its action are
  /// dropped).
  virtual void ReloadGame(std::function<void()> /*onFinish*/) {}
  virtual bool IsLoading() const { return false; }
  /// The overlay covers the screen (a pass runs, or its fade-out has not ended).
  virtual bool OverlayShown() const { return false; }
  /// A LoadMenu is under way.
  virtual bool MenuLoading() const { return false; }
  /// Adds to the progress bar; callers never wait for it.
  virtual void AddProgress(float /*share*/) {}
  /// The overlay fading in over the match being set up, and out again.
  virtual Routine FadeIn();
  virtual Routine FadeOut();
  /// Switches the overlay off at once (the match does so when it has set itself up).
  virtual void HideNow() {}
  /// Loads "Menu" if it is not loaded.
  virtual Routine LoadMenu();
  /// LoadMenu run by the overlay, so it ends with the overlay's scene and not before.
  virtual void StartMenuLoad() {}

  static LoadingPasses& Get();
  static void Set(std::shared_ptr<LoadingPasses> passes);
};

}  // namespace vt
