#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/platform/http_client.h"
#include "game/online/backend_requests.h"
#include "game/services/services.h"

namespace vt {

struct FacebookLoginResult;

/// The opponent of the next 1v1 arena match.
struct ArenaMatchData {
  Challenge arenaPayload;
};
/// The other three tanks of the next 2v2 arena match.
struct ArenaMultiMatchData {
  std::vector<Challenge> arenaPayload;
};

/// The game's client of its backend: sign-in, the session token, cloud save, country code
/// and arena challenges. One scene object for the whole run; every exchange is a POST of
/// JSON to the base address + route, answered on the main thread through a callback.
class BackendManager : public Component {
 public:
  using Callback = std::function<void(BackendResponse&)>;

  /// "…/api/vtr/"; empty: no backend, so every exchange fails as a network failure would.
  std::string baseAddress;

  static BackendManager* Instance() { return instance_; }

  /// Start-up (and again after an InvalidToken answer).
  void Initialize();
  /// Ends the connection probe (it runs until the first sign-in, retrying every few seconds
  /// while offline).
  void StopPing();
  void OnDestroy() override;

  bool IsAuthenticated() const;
  bool HasConnected() const { return hasConnected_; }
  bool IsRequestingChallenge() const { return isRequestingChallenge_; }
  bool ConnectedWithFacebook() const;
  const BackendSessionToken& SessionToken() const { return token_; }

  void ConnectWithPlayGamesServices();
  void ConnectWithFacebook(std::function<void()> onSuccess, std::function<void()> onFailure);
  void DisconnectWithFacebook();

  void FetchCountryCode(std::function<void(const CountryCodeResponse&)> callback);
  void FetchSaveGame(std::function<void(const FetchSaveGameResponse&)> callback);
  void SendSaveGame(std::string saveData, std::function<void(const BackendResponse&)> callback);

  void GetChallenge(int rating);
  void GetChallenges(int rating, int count);
  /// Caps the record's rating at 999 (the caller's record changes) and uploads it.
  void SendChallenge(Challenge& challenge, GameMode mode);

  /// After a sign-in: a new user has nothing to fetch; others reconcile with the cloud copy.
  void HandleIsNewUser(bool isNewUser);
  /// Fetches the cloud copy into TankPrefs' cloud data; `after(true)` when a usable one came.
  void GetCloudSave(std::function<void(bool)> after);

  void EraseToken();

  /// The generic exchange. `response` starts as UnknownError; the callback runs with it
  /// (twice after an InvalidToken answer: once when the request is sent again after the new
  /// sign-in, and once with that answer).
  void SendRequest(std::shared_ptr<BackendRequest> request, std::shared_ptr<BackendResponse> response,
                   Callback callback);
  template <class Response>
  void Send(std::shared_ptr<BackendRequest> request, std::function<void(const Response&)> callback) {
    auto response = std::make_shared<Response>();
    SendRequest(std::move(request), response, [response, callback](BackendResponse&) {
      if (callback) callback(*response);
    });
  }

  // Process-wide state the arena reads (the player data's arena match data).
  static inline ArenaMatchData arenaMatchData;
  static inline ArenaMultiMatchData arenaMultiMatchData;
  static inline int arenaMultiplayerAICount = 1;
  /// Set by the game-services reconnection the player asked for; the cloud step clears it.
  static inline bool reconnectionRequested = false;

 private:
  Routine PingRoutine();
  Routine SignInRoutine();
  Routine ConnectWithPlayGamesServicesRoutine();
  Routine ConnectWithFacebookRoutine(std::function<void()> onSuccess, std::function<void()> onFailure);
  Routine ResendAfterSignIn(std::shared_ptr<BackendRequest> request, std::shared_ptr<BackendResponse> response,
                            Callback callback);
  Routine GetCloudSaveRoutine(std::function<void(bool)> after);
  static void TakeCloudSave(const FetchSaveGameResponse& r, const std::function<void(bool)>& after);
  void FetchAfterSignIn();
  Routine RetryFetchAfterSignIn();
  void OfferCloudCopy();
  void OnFacebookLogin(const FacebookLoginResult& login, const std::function<void()>& onSuccess,
                       const std::function<void()>& onFailure);
  void OnAnswer(const std::shared_ptr<BackendRequest>& request, const std::shared_ptr<BackendResponse>& response,
                const Callback& callback, const HttpResponse& http);
  void KeepToken(const BackendSessionToken& token);
  /// The connection error popup, once per outage.
  void ReportConnectionError();
  void OnBackendUnreachable(const HttpResponse& http);
  void OnBackendReachable();

  static inline BackendManager* instance_ = nullptr;
  std::unique_ptr<HttpClient> http_;
  BackendSessionToken token_;
  bool hasConnected_ = false;
  bool isRequestingChallenge_ = false;
  bool pingDone_ = false;  // the first Ok answer ends pinging for the run
  bool pingAnswered_ = false;
  bool pingOk_ = false;
  bool lostConnection_ = false;  // an exchange went unanswered since the probe last got through
  bool connectionErrorShown_ = false;
  RoutineHandle ping_;
  RoutineHandle signIn_;
  std::unique_ptr<CloudSaveService> cloudSave_;
};

/// The online gate of the menus' online-only entries.
struct NeedToBeOnlinePopup {
  /// With no network at all, opens the need-to-be-online popup; otherwise runs the action.
  static void OnlineAction(const std::function<void()>& onlineAction);
  static void DefaultAction() { OnlineAction(nullptr); }
};

/// Whether a session token is still valid at the current UTC time.
bool IsSessionTokenValid(const BackendSessionToken& token);

}  // namespace vt
