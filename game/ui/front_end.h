#pragma once
#include "engine/core/component.h"
#include "game/match/match_shell.h"
#include "game/services/services.h"

namespace vt {

class World;

/// The front end: the "Menu" scene with the menu controller and every menu (built from their
/// layouts under assets/ui), and the MatchShell that shows and hides them. It is also what the
/// player data asks of the front end (menu loading, progress, popups, texts).
class FrontEnd : public MatchShell, public FrontEndService {
 public:
  static void RegisterMenuScene(World& world);

  void ShowMainMenu(bool visible) override;
  void ShowGarage(bool visible) override;
  void ShowGameMenu(bool visible) override;
  bool MenuControllerExists() const override;
  // The side menu's screens, each wired here by the screen's owner; until then a notice says
  // the screen is not there.
  void OpenAchievements() override;
  void OpenLeaderboards() override;
  void OpenSettings() override;
  void CrossFadeToGameMusic(float seconds, bool stopMenuMusic) override;
  void CrossFadeToMenuMusic(float seconds) override;
  void SetMusicTo(float decibels) override;
  void PlayEffectAt(std::string_view sound, Vec3 position) override;
  void AnimateGameCoins(int coins, Vec3 worldPosition) override;
  void AddStarsFromGameMode(GameMode mode, int stars) override;
  void OpenShop(int section) override;
  void ShowBossContainer(bool visible) override;
  void ShowNonBossContainer(bool visible) override;
  void SetBossHealthBar(Vehicle* boss) override;
  void ToggleStageClearedText() override;
  bool ShowResults(int highscore, int oldXp, int score, int coins, bool bossDefeated) override;
  bool ShowArenaResults(GameMode mode, int outcome, int ratingBefore, int ratingChange, int streak,
                        bool showStreak) override;

  // FrontEndService.
  bool MenuControllerExists() override;
  bool IsMainMenuOrGarageVisible() override;
  void OpenOutOfCurrencyPopup(CurrencyType currency) override;
  void OpenWhatsNewPopup() override;
  void LoadMenu() override;
  bool IsLoading() override;
  void AddLoadingProgress(float share) override;
  void SetSoundOn(bool on) override;
  /// Rewarded offers show only where the ad network can play a video (never on the desktop).
  bool IsRewardedVideoAvailable(std::string_view placement) override;
  bool IsFacebookConnected() override { return false; }
  /// Asks the backend (no backend client: fails at once).
  void FetchCountryCode(std::function<void(bool, std::string)> done) override;
  std::string Term(std::string_view key) override;

  /// What the settings menu uses of the game's accounts on this desktop build.
  static void InstallSettingsAccounts();
};

}  // namespace vt
