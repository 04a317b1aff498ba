#pragma once
#include <memory>
#include <string_view>

#include "engine/math/vec3.h"
#include "game/core/enums.h"

namespace vt {

class Vehicle;

/// What the shell and the match ask of the front end that sits above them: which menus show,
/// and the music and one-shot sounds of a match. The front end installs its own at start-up;
/// the default does nothing, so a match runs without menus (tests, the simulator).
class MatchShell {
 public:
  virtual ~MatchShell() = default;
  virtual void ShowMainMenu(bool /*visible*/) {}
  virtual void ShowGarage(bool /*visible*/) {}
  /// The in-game menu (HUD and on-screen controls).
  virtual void ShowGameMenu(bool /*visible*/) {}
  virtual bool MenuControllerExists() const { return false; }
  /// Shows the shop scrolled to a section (ShopMenu::Section: 0 the shop as it opens, 1 daily
  /// offers, 3 chests, 5 coins).
  virtual void OpenShop(int /*section*/) {}
  /// The side menu's other screens: the platform's achievements and leaderboards, the settings.
  virtual void OpenAchievements() {}
  virtual void OpenLeaderboards() {}
  virtual void OpenSettings() {}
  virtual void CrossFadeToGameMusic(float /*seconds*/, bool /*stopMenuMusic*/) {}
  virtual void CrossFadeToMenuMusic(float /*seconds*/) {}
  /// Sets the mixer's "MusicVolume" (dB).
  virtual void SetMusicTo(float /*decibels*/) {}
  /// Stars a match earned towards the progress chest of its mode (an adventure boss beaten, an
  /// arena match won), for the main menu to fly into the chest when it shows again.
  virtual void AddStarsFromGameMode(GameMode /*mode*/, int /*stars*/) {}
  /// Coins the match paid out at a world position, for the HUD to fly into its counter.
  virtual void AnimateGameCoins(int /*coins*/, Vec3 /*worldPosition*/) {}
  /// The HUD's boss name and health bar, and the rest of the HUD (hidden while a boss arrives).
  virtual void ShowBossContainer(bool /*visible*/) {}
  virtual void ShowNonBossContainer(bool /*visible*/) {}
  /// The HUD's boss bar follows a boss vehicle (null: it is let go).
  virtual void SetBossHealthBar(Vehicle* /*boss*/) {}
  /// The classic stage-cleared banner: shown when hidden, hidden when shown.
  virtual void ToggleStageClearedText() {}
  /// Plays a named clip once at a world position on the effects group.
  virtual void PlayEffectAt(std::string_view /*sound*/, Vec3 /*position*/) {}
  /// Shows the results of an Adventure-type match; false when this front end has no results
  /// screen (the match then goes straight back to the main menu).
  virtual bool ShowResults(int /*highscore*/, int /*oldXp*/, int /*score*/, int /*coins*/, bool /*bossDefeated*/) {
    return false;
  }

  /// Shows an arena verdict (outcome 0 loss, 1 draw, 2 win) with the rating before and its
  /// change; false when this front end has no arena results (the match then goes back to the menu).
  virtual bool ShowArenaResults(GameMode /*mode*/, int /*outcome*/, int /*ratingBefore*/, int /*ratingChange*/,
                                int /*streak*/, bool /*showStreak*/) {
    return false;
  }

  static MatchShell& Get();
  static void Set(std::shared_ptr<MatchShell> shell);
};

}  // namespace vt
