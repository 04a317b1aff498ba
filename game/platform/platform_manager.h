#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/core/enums.h"
#include "game/services/services.h"
#include "game/wire/platform_records.h"

namespace vt {

/// The game's layer over the platform's game services. On the desktop the platform account
/// is the game's own account on its backend, which keeps the achievements and best scores:
/// reports wait in the save until the backend has taken them, so they survive going offline
/// and quitting. The queue holds each achievement once and one best score per leaderboard.
class PlatformManager : public Component, public PlatformService {
 public:
  static PlatformManager* Instance() { return instance_; }

  /// The name the player chose, shown on the leaderboards (empty: the account's user name).
  std::function<std::string()> playerName;

  /// The platform user has been seen signed in during this run.
  bool localUserWasAuthenticated = false;

  /// Start-up: registers the instance and, unless the player signed out or the account went
  /// away in an earlier run, attempts a silent sign-in.
  void Initialize();
  void AuthenticateInternal(std::function<void()> after, bool afterNeedsSuccess);
  /// The platform's own sign-in request; the account here signs in by itself.
  void DoAuthenticate(std::function<void()> after, bool afterNeedsSuccess, bool silent);
  /// Prepares, once, what a sign-in the player asked for does when it completes.
  void AuthenticateExplicit();
  void ReconnectWithGooglePlay(std::function<void()> onSuccess, std::function<void()> onFailure);
  void ReportHighscore(int score, std::string_view leaderboardId);
  void ReportAchievement(AchievementID id);

  // PlatformService
  void ReportAchievement(std::string_view achievementId) override;
  void ReportLeaderboardScore(std::string_view leaderboardId, int score) override;

  /// Unlocked on this install or, once fetched, on the account.
  bool IsUnlocked(std::string_view achievementId) const;
  /// Reports not yet taken by the backend (achievements plus scores).
  int PendingReports() const;

  struct Board {
    bool ok = false;
    std::vector<LeaderboardRow> rows;
    std::optional<LeaderboardRow> player;
  };
  /// The leaderboard's best rows and the player's own; `done` runs on the main thread (at once
  /// with ok false when the backend cannot be asked).
  void FetchLeaderboard(std::string_view leaderboardId, int count, std::function<void(const Board&)> done);
  /// Asks the backend for the account's achievements and adds them to the unlocked ones.
  void FetchAchievements(std::function<void()> done);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool IsSignedIn() const;
  void LoadQueue();
  void StoreQueue();
  void Flush();
  void SendAchievements();
  void SendScores();

  static inline PlatformManager* instance_ = nullptr;
  std::vector<std::string> unlocked_;
  std::vector<std::string> pendingAchievements_;
  std::vector<std::pair<std::string, int>> pendingScores_;
  bool loaded_ = false;
  int noSocialPlatform_ = 0;
  bool sending_ = false;
  float nextFlush_ = 0;
  std::function<void()> signedInContinuation_;
};

}  // namespace vt
