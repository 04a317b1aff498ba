#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace vt {

/// The platform's game-services account as the backend client needs it. The desktop build
/// has no platform SDK: LocalGameServicesAccount stands in (one account per install).
class GameServicesLogin {
 public:
  virtual ~GameServicesLogin() = default;
  virtual bool IsSignedIn() = 0;
  virtual std::string LocalUserId() = 0;
  virtual std::string LocalUserName() = 0;
  /// Evidence of the account the backend verifies (the install's secret; a platform SDK
  /// would hand a server auth code here).
  virtual std::string Credential() = 0;
};

/// What a Facebook login attempt reports.
struct FacebookLoginResult {
  std::string error;  ///< empty unless it failed
  bool cancelled = false;
  std::string accessToken;
  std::string userId;
};

/// The Facebook login service, as far as the backend client uses it.
class FacebookLogin {
 public:
  virtual ~FacebookLogin() = default;
  /// Initialises the SDK; `done` runs once it is (at once when it already is).
  virtual void Initialize(std::function<void()> done) = 0;
  virtual bool IsInitialized() = 0;
  virtual void ActivateApp() = 0;
  /// Logs in with read permissions; `done` receives the outcome (on the main thread).
  virtual void LogInWithReadPermissions(std::function<void(const FacebookLoginResult&)> done) = 0;
  virtual void LogOut() = 0;
  virtual bool IsLoggedIn() = 0;
};

/// What the backend client asks of the menus and the match: popups, analytics, and the
/// refreshes after a cloud save replaced the local one. The menus install theirs; the
/// default only logs (so a headless run and tests see what would have opened).
class OnlineFrontEnd {
 public:
  virtual ~OnlineFrontEnd() = default;
  virtual void OpenConnectionErrorPopup();
  virtual void OpenNeedToBeOnlinePopup();
  /// The cloud backup popup with the cloud copy's date; the popup runs exactly one outcome
  /// (the game's time stands still until it does). Without menus the local copy is kept.
  virtual void OpenCloudBackupPopup(std::string cloudDate, std::function<void()> keepLocal,
                                    std::function<void()> useCloud);
  /// Attribution event "PlatformConnected" with the platform's name.
  virtual void ReportPlatformConnected(std::string_view platform);
  /// After the player kept the local copy: a running match goes on.
  virtual void ResumeMatchAfterCloudChoice() {}
  /// After the cloud copy replaced the local one: reload a running match into the menu, or
  /// refresh the top bar and the play menu.
  virtual void RefreshAfterCloudLoad() {}
  /// Whether the device reports any network at all.
  virtual bool IsNetworkReachable();
  /// Add to the loading screen's progress.
  virtual void AddLoadingProgress(float share);
};

/// The game's online services in use; each starts as a default and the owners install theirs.
struct OnlineServices {
  static GameServicesLogin& GameServices();
  static FacebookLogin& Facebook();
  static OnlineFrontEnd& FrontEnd();
  static void SetGameServices(GameServicesLogin* s);
  static void SetFacebook(FacebookLogin* s);
  static void SetFrontEnd(OnlineFrontEnd* s);
  /// Back to the defaults (tests).
  static void Reset();
};

/// One game-services account per install: a random player id and secret, created on first
/// use and kept in the SecureStore. Signed in unless the player signed out explicitly.
class LocalGameServicesAccount final : public GameServicesLogin {
 public:
  bool IsSignedIn() override;
  std::string LocalUserId() override;
  std::string LocalUserName() override;
  std::string Credential() override;
  /// Signs out (as the player's explicit sign-out does) or back in.
  void SetSignedIn(bool signedIn) { signedOut_ = !signedIn; }

 private:
  void Ensure();
  bool signedOut_ = false;
  std::string id_, secret_;
};

/// A Facebook login without the SDK: logs in as this install's own Facebook user (id and
/// token kept in the SecureStore), or is told to be cancelled or to fail, for every path of
/// the login flow.
class FacebookStandIn final : public FacebookLogin {
 public:
  enum class Outcome { Success, Cancel, Fail };
  Outcome nextOutcome = Outcome::Success;
  std::string failureText = "The Facebook login is not available";

  void Initialize(std::function<void()> done) override;
  bool IsInitialized() override { return initialized_; }
  void ActivateApp() override { ++activations; }
  void LogInWithReadPermissions(std::function<void(const FacebookLoginResult&)> done) override;
  void LogOut() override { loggedIn_ = false; }
  bool IsLoggedIn() override { return loggedIn_; }
  int activations = 0;

 private:
  bool initialized_ = false;
  bool loggedIn_ = false;
};

}  // namespace vt
