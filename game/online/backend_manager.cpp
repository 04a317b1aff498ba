/*
 * Keeps the game signed in to its backend and carries the exchanges that depend on it: session
 * token, cloud save, country code and arena challenges. Initialize restores the stored token or
 * starts a sign-in, and the token from that sign-in is kept before the cloud copy is fetched and,
 * if need be, offered to the player. Requests pass through SendRequest, which stamps the current
 * token on them, and OnAnswer, which reads the reply, updates the connection state and runs the
 * callback. An InvalidToken answer leads back through Initialize to a new sign-in, after which the
 * request is sent again. A transport failure wakes a probe routine, and its first success signs in
 * or reconciles the save. The routines and callbacks share the member flags, so the order in which
 * those are set matters.
 */
#include "game/online/backend_manager.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/secure_store.h"
#include "game/online/online_services.h"
#include "game/wire/wire_json.h"
#include "game/save/player_data_manager.h"
#include "game/save/save_codec.h"
#include "game/save/tank_prefs.h"

namespace vt {
namespace {

constexpr const char* kSessionTokenKey = "sessionTokenKey";

// "yyyy-MM-ddTHH:mm:ssZ" (fractions and a "+00:00" zone accepted) as Unix seconds.
std::optional<int64_t> ParseUtc(const std::string& text) {
  // strptime fills the fields without any zone, and timegm below reads them as UTC, so the
  // device's own time zone never enters the result.
  std::tm tm{};
  const char* end = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
  if (!end) return std::nullopt;
  // The pre-increment steps over the dot and then the digits. For a text ending in "12:00:00.250Z"
  // it stops at "Z", and the zone check sees just that.
  if (*end == '.')
    while (*++end >= '0' && *end <= '9') {
    }
  std::string_view zone(end);
  // Any other zone, such as "+02:00", is refused rather than converted, and IsSessionTokenValid
  // then treats the token as expired.
  if (!(zone == "Z" || zone == "+00:00" || zone.empty())) return std::nullopt;
  return static_cast<int64_t>(timegm(&tm));
}

// Uploads of the save store go through the backend client (TankPrefs sends through this).
class BackendCloudSave final : public CloudSaveService {
 public:
  void Upload(std::string cloudText, std::function<void(bool)> done) override {
    auto* backend = BackendManager::Instance();
    // With no live manager the upload is answered at once with false, before Upload returns.
    if (!backend) {
      if (done) done(false);
      return;
    }
    backend->SendSaveGame(std::move(cloudText), [done](const BackendResponse& r) {
      if (done) done(r.error == BackendError::Ok);
    });
  }
};

}  // namespace

// An empty token, an unreadable expiry and an expiry already reached all count as invalid. The
// comparison is strict and in whole seconds: a token expiring at second 1000 is valid at 999 and
// invalid at 1000.
bool IsSessionTokenValid(const BackendSessionToken& token) {
  if (token.token.empty()) return false;
  auto expires = ParseUtc(token.expirationTimeUtc);
  if (!expires) return false;
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return *expires > now.count();
}

bool BackendManager::IsAuthenticated() const { return IsSessionTokenValid(token_); }

// Needs both Facebook's own login state and the stored id. The id is stored as soon as Facebook
// accepts the login, before the backend has answered, so true here does not mean that the backend
// has linked the account.
bool BackendManager::ConnectedWithFacebook() const {
  return OnlineServices::Facebook().IsLoggedIn() && !DeviceSettings::GetString("facebookId").empty();
}

// Written to be run more than once: the client, the upload service and the routines are created or
// started only if they are not there yet. OnAnswer relies on this when it calls here after erasing
// a refused token.
void BackendManager::Initialize() {
  instance_ = this;
  if (!http_) http_ = std::make_unique<HttpClient>();
  if (!cloudSave_) {
    cloudSave_ = std::make_unique<BackendCloudSave>();
    Services::SetCloudSave(cloudSave_.get());
  }
  // No backend configured: the game is offline by choice, with nothing to probe or sign in to.
  if (baseAddress.empty()) return;
  // Once an Ok answer has set pingDone_, a later Initialize does not bring the probe back;
  // OnBackendUnreachable clears the flag when it is needed again.
  if (!pingDone_ && !IsRoutineRunning(ping_)) ping_ = StartRoutine(PingRoutine());

  auto& facebook = OnlineServices::Facebook();
  facebook.Initialize([&facebook] { facebook.ActivateApp(); });

  if (auto stored = SecureStore::Get(kSessionTokenKey); stored && !stored->empty()) {
    // Parsing runs with exceptions off, so damaged text gives a value that is not an object and
    // token_ stays as it was.
    auto j = nlohmann::json::parse(*stored, nullptr, false);
    if (j.is_object()) {
      token_ = {};
      wire::Read(j, token_);
    }
  }
  // A restored but expired token ends up here too and is dropped. After an explicit sign-out this
  // branch is skipped, so a loaded local save is enough to stay signed out.
  if (!IsAuthenticated() && DeviceSettings::GetInt("explicitSignOut") == 0) {
    token_ = {};
    if (!IsRoutineRunning(signIn_)) signIn_ = StartRoutine(SignInRoutine());
    return;
  }
  // If the local save did not load, the sign-in runs even with a valid token, because its answer
  // leads to HandleIsNewUser and from there to the cloud copy.
  if (TankPrefs::IsInitialized() && TankPrefs::LocalLoadSucceeded()) return;
  if (!IsRoutineRunning(signIn_)) signIn_ = StartRoutine(SignInRoutine());
}

void BackendManager::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
  // Services was given a bare pointer to cloudSave_, so it is taken back before the member is
  // destroyed with this object.
  if (cloudSave_) Services::SetCloudSave(nullptr);
  http_.reset();  // no completion reaches a destroyed client
}

Routine BackendManager::SignInRoutine() {
  // Nothing is sent before the player has agreed to the privacy policy. IsInitialized is tested
  // first, so the preference is not read from a store that is not ready.
  co_await Wait::Until([] { return TankPrefs::IsInitialized() && TankPrefs::GetInt("privacyPolicyAgreed") != 0; });
  ConnectWithPlayGamesServices();
  // This progress marks the sign-in as started, not as finished: the call above returns without
  // waiting for the backend.
  OnlineServices::FrontEnd().AddLoadingProgress(0.1f);
}

void BackendManager::ConnectWithPlayGamesServices() { StartRoutine(ConnectWithPlayGamesServicesRoutine()); }

Routine BackendManager::ConnectWithPlayGamesServicesRoutine() {
  co_await Wait::Until([] { return OnlineServices::GameServices().IsSignedIn(); });
  auto request = std::make_shared<ConnectWithGooglePlayGamesRequest>();
  request->playerId = OnlineServices::GameServices().LocalUserId();
  // The install's credential proves the id to the backend (the protocol left it empty).
  request->authCode = OnlineServices::GameServices().Credential();
  Send<SessionResponse>(request, [this](const SessionResponse& r) {
    if (r.error != BackendError::Ok) {
      Log::Warn("Google Play Games authentication failed!");
      ReportConnectionError();
      return;
    }
    Log::Info("Google Play Games authentication succeeded!");
    // The token must be in place first: the cloud fetch that HandleIsNewUser may start waits for
    // IsAuthenticated, and SendRequest stamps token_ on what it sends.
    KeepToken(r.sessionToken);
    HandleIsNewUser(r.newUser);
    PlayerDataManager::FetchCountryCode();
  });
}

void BackendManager::KeepToken(const BackendSessionToken& token) {
  token_ = token;
  SecureStore::Set(kSessionTokenKey, wire::ToJson(token).dump());
}

void BackendManager::EraseToken() {
  token_ = {};
  // Initialize skips an empty stored text, so the erased token cannot return at the next start.
  SecureStore::Set(kSessionTokenKey, "");
}

void BackendManager::ConnectWithFacebook(std::function<void()> onSuccess, std::function<void()> onFailure) {
  StartRoutine(ConnectWithFacebookRoutine(std::move(onSuccess), std::move(onFailure)));
}

Routine BackendManager::ConnectWithFacebookRoutine(std::function<void()> onSuccess, std::function<void()> onFailure) {
  co_await Wait::NextFrame();
  OnlineServices::Facebook().LogInWithReadPermissions(
      [this, onSuccess, onFailure](const FacebookLoginResult& login) { OnFacebookLogin(login, onSuccess, onFailure); });
}

// A login error opens the popup and reports failure, while a cancelled login reports failure
// without a popup. Otherwise the Facebook token goes to the backend, and its answer decides
// between success and failure.
void BackendManager::OnFacebookLogin(const FacebookLoginResult& login, const std::function<void()>& onSuccess,
                                     const std::function<void()>& onFailure) {
  if (!login.error.empty()) {
    Log::Warn("Error when connecting with facebook: {}", login.error);
    OnlineServices::FrontEnd().OpenConnectionErrorPopup();
    if (onFailure) onFailure();
    return;
  }
  if (login.cancelled) {
    if (onFailure) onFailure();
    return;
  }
  OnlineServices::FrontEnd().ReportPlatformConnected("Facebook");
  DeviceSettings::SetString("facebookId", login.userId);
  auto request = std::make_shared<ConnectWithFacebookRequest>();
  request->facebookTokenString = login.accessToken;
  request->userId = login.userId;
  Send<SessionResponse>(request, [this, onSuccess, onFailure](const SessionResponse& r) {
    if (r.error != BackendError::Ok) {
      Log::Warn("Error when connecting with facebook.");
      OnlineServices::FrontEnd().OpenConnectionErrorPopup();
      if (onFailure) onFailure();
      return;
    }
    Log::Info("Successfully connected to Facebook.");
    // A session that is still valid is kept; the token from the Facebook answer is used only when
    // there is none.
    if (!IsAuthenticated() && !r.sessionToken.token.empty()) KeepToken(r.sessionToken);
    if (onSuccess) onSuccess();
  });
}

void BackendManager::DisconnectWithFacebook() {
  // The local link is cut first and does not depend on the backend's answer, which is ignored:
  // Send accepts a null callback.
  DeviceSettings::SetString("facebookId", "");
  OnlineServices::Facebook().LogOut();
  Send<BackendResponse>(std::make_shared<DisconnectFromFacebookRequest>(), nullptr);
}

void BackendManager::FetchCountryCode(std::function<void(const CountryCodeResponse&)> callback) {
  Send<CountryCodeResponse>(std::make_shared<FetchCountryCodeRequest>(), std::move(callback));
}

void BackendManager::FetchSaveGame(std::function<void(const FetchSaveGameResponse&)> callback) {
  Send<FetchSaveGameResponse>(std::make_shared<FetchSaveGameRequest>(), std::move(callback));
}

void BackendManager::SendSaveGame(std::string saveData, std::function<void(const BackendResponse&)> callback) {
  auto request = std::make_shared<PostSaveGameRequest>();
  request->saveData = std::move(saveData);
  Send<BackendResponse>(request, std::move(callback));
}

// ---- the exchange ----

void BackendManager::SendRequest(std::shared_ptr<BackendRequest> request, std::shared_ptr<BackendResponse> response,
                                 Callback callback) {
  // If the reply cannot be read, this value is what the callback sees, so silence never passes for
  // success.
  response->error = BackendError::UnknownError;
  // This refusal runs the callback inside the call itself, so callers must have their state ready
  // before they send.
  if (!request->AuthenticationUnnecessary() && !IsAuthenticated()) {
    response->error = BackendError::RequestNeedsAuthentication;
    if (callback) callback(*response);
    return;
  }
  // Stamped at each sending, so a request repeated after a new sign-in carries the new token.
  request->token = token_;
  std::string body = request->ToJsonText();
  if (!http_) http_ = std::make_unique<HttpClient>();
  http_->Post(baseAddress + std::string(request->Route()), std::move(body), {{"Accept", "application/json"}},
              [this, request, response, callback](const HttpResponse& http) {
                OnAnswer(request, response, callback, http);
              });
}

void BackendManager::OnAnswer(const std::shared_ptr<BackendRequest>& request,
                              const std::shared_ptr<BackendResponse>& response, const Callback& callback,
                              const HttpResponse& http) {
  // An unreachable backend does not end the method: without a JSON body the response keeps
  // UnknownError, and the callback still runs below.
  if (!http.TransportOk()) OnBackendUnreachable(http);
  JsonDoc doc;
  auto parsed = nlohmann::ordered_json::parse(http.body, nullptr, false);
  if (parsed.is_object()) {
    doc.j = std::move(parsed);
    response->Read(doc);
  } else {
    Log::Warn("Could not handle response from backend. Text was {}", http.body);
  }
  if (response->error == BackendError::InvalidToken) {
    // Erasing comes before Initialize, which would otherwise restore the refused token from the
    // secure store, find it unexpired and start no sign-in.
    EraseToken();
    Initialize();
    StartRoutine(ResendAfterSignIn(request, response, callback));
    return;
  }
  // Only Ok ends the probe; an answer with another error leaves it running.
  if (response->error == BackendError::Ok) {
    hasConnected_ = true;
    StopPing();
  }
  if (callback) callback(*response);
}

Routine BackendManager::ResendAfterSignIn(std::shared_ptr<BackendRequest> request,
                                          std::shared_ptr<BackendResponse> response, Callback callback) {
  co_await Wait::Until([this] { return IsAuthenticated(); });
  SendRequest(request, response, callback);
  if (callback) callback(*response);
}

void BackendManager::StopPing() {
  // The flag is set besides stopping the routine, since it also keeps Initialize from starting
  // another probe.
  pingDone_ = true;
  if (IsRoutineRunning(ping_)) StopRoutine(ping_);
}

void BackendManager::ReportConnectionError() {
  if (connectionErrorShown_) return;
  connectionErrorShown_ = true;
  OnlineServices::FrontEnd().OpenConnectionErrorPopup();
}

// An exchange got no answer: the player hears of it once, and the probe watches for the
// backend's return.
void BackendManager::OnBackendUnreachable(const HttpResponse& http) {
  Log::Warn("backend unreachable: {} {}", HttpErrorName(http.error), http.errorMessage);
  hasConnected_ = false;
  ReportConnectionError();
  if (baseAddress.empty()) return;  // offline by choice: there is nothing to wait for
  lostConnection_ = true;
  pingDone_ = false;
  if (!IsRoutineRunning(ping_)) ping_ = StartRoutine(PingRoutine());
}

// The backend answers again after an exchange went unanswered: sign in, or
// reconcile with the cloud copy so that the uploads a failure stopped resume.
void BackendManager::OnBackendReachable() {
  // Called after every successful probe, but acts only on the first one after a lost exchange. The
  // flag is lowered before the work starts, so the next probe does not repeat it.
  if (!lostConnection_) return;
  connectionErrorShown_ = false;
  Log::Info("backend reachable again");
  lostConnection_ = false;
  if (!IsAuthenticated()) {
    if (DeviceSettings::GetInt("explicitSignOut") == 0 && TankPrefs::GetInt("privacyPolicyAgreed") != 0)
      ConnectWithPlayGamesServices();
    return;
  }
  GetCloudSave([this](bool fetched) {
    if (fetched) OfferCloudCopy();
    if (TankPrefs::IsSafeToSendCloud()) TankPrefs::SaveAndSendToCloud(false);
  });
}

// Routine state lives in members, not in locals held across a wait: the frames then hold
// nothing that needs destroying when a routine is stopped mid-wait.
Routine BackendManager::PingRoutine() {
  while (!pingDone_) {
    // Lowered before the request goes out; left over from the last round, it would end the wait
    // below at once with the old result.
    pingAnswered_ = false;
    if (!http_) http_ = std::make_unique<HttpClient>();
    http_->Get(baseAddress, {}, [this](const HttpResponse& r) {
      // Only the transport counts: neither the status nor the body of the reply is looked at here.
      pingOk_ = r.TransportOk();
      pingAnswered_ = true;
    }, 10.f);
    co_await Wait::Until([this] { return pingAnswered_; });
    // The probe may have been ended while it waited; its late result must not overwrite
    // hasConnected_.
    if (pingDone_) co_return;
    hasConnected_ = pingOk_;
    if (pingOk_) OnBackendReachable();
    // The next probe follows 60 seconds after a success and 2 seconds after a failure.
    co_await Wait::SecondsRealtime(hasConnected_ ? 60.f : 2.f);
  }
}

// ---- challenges ----

void BackendManager::GetChallenge(int rating) {
  // Emptied first, so a failed search does not leave the previous opponent in place.
  arenaMatchData = {};
  // Raised before Send, because a request refused for lack of a session runs the callback
  // immediately; raised afterwards, the flag would stay up.
  isRequestingChallenge_ = true;
  auto request = std::make_shared<ChallengeRequest>();
  request->rating = std::min(kMaxChallengeRating, rating);
  Send<ChallengeResponse>(request, [this](const ChallengeResponse& r) {
    if (r.error == BackendError::Ok) {
      Log::Info("Challenge found successfully! {} {}", r.payload.name, r.payload.actualRating);
      arenaMatchData.arenaPayload = r.payload;
    } else if (r.error == BackendError::NoChallengeFound) {
      Log::Info("No actual challenge was found.");
      Log::Info("Challenge was not found!");
    } else if (r.error == BackendError::InvalidToken) {
      Log::Info("Players token is not valid");
      Log::Info("Challenge was not found!");
    } else {
      Log::Info("Challenge was not found!");
    }
    isRequestingChallenge_ = false;
  });
}

void BackendManager::GetChallenges(int rating, int count) {
  arenaMultiMatchData = {};
  isRequestingChallenge_ = true;
  auto request = std::make_shared<ChallengeMultiRequest>();
  request->rating = std::min(kMaxChallengeRating, rating);
  request->count = count;
  Send<ChallengeMultiResponse>(request, [this](const ChallengeMultiResponse& r) {
    if (r.error == BackendError::Ok) {
      arenaMultiMatchData.arenaPayload = r.payload;
    } else {
      if (r.error == BackendError::NoChallengeFound) Log::Info("Not enough challenges in the database.");
      if (r.error == BackendError::InvalidToken) Log::Info("Players token is not valid");
      Log::Info("Challenge was not found! {}", EnumName(r.error));
    }
    isRequestingChallenge_ = false;
  });
}

void BackendManager::SendChallenge(Challenge& challenge, GameMode mode) {
  // Capped before the record is assigned to the request, so the caller's record and the uploaded
  // one agree.
  challenge.rating = std::min(kMaxChallengeRating, challenge.rating);
  auto request = std::make_shared<PostChallengeRequest>();
  request->payload = challenge;
  request->versusMode = mode == GameMode::Arena2v2 ? 2 : 1;
  Send<BackendResponse>(request, [](const BackendResponse& r) {
    if (r.error == BackendError::Ok)
      Log::Info("Challenge sent successfully!");
    else
      Log::Info("Got an error from server: {}", EnumName(r.error));
  });
}

// ---- cloud save ----

void BackendManager::GetCloudSave(std::function<void(bool)> after) { StartRoutine(GetCloudSaveRoutine(std::move(after))); }

Routine BackendManager::GetCloudSaveRoutine(std::function<void(bool)> after) {
  co_await Wait::Until([this] { return IsAuthenticated(); });
  // The callback is captured by value, since this routine has finished by the time the answer
  // arrives.
  FetchSaveGame([after](const FetchSaveGameResponse& r) { TakeCloudSave(r, after); });
}

// Reports true only for a copy that decodes, is not empty and holds "lastSaved". An Ok answer
// without these reports false and leaves the fetched mark unset, so FetchAfterSignIn can tell it
// from a player who has no copy.
void BackendManager::TakeCloudSave(const FetchSaveGameResponse& r, const std::function<void(bool)>& after) {
  if (r.error == BackendError::Ok) {
    auto store = SaveCodec::DecodeCloudText(r.saveData);
    TankPrefs::CloudData() = store ? *store : SaveStore{};
    const SaveValue* lastSaved = TankPrefs::CloudData().Find("lastSaved");
    if (!TankPrefs::CloudData().Empty() && lastSaved) {
      const auto* text = std::get_if<std::string>(lastSaved);
      auto when = text ? DateTime::ParseGeneral(*text) : std::nullopt;
      // A "lastSaved" that is not text or cannot be parsed does not reject the copy; it just gets
      // a default time.
      TankPrefs::SetCloudFileTime(when.value_or(DateTime{}));
      TankPrefs::SetHasCloudBeenFetched(true);
      TankPrefs::CheckCloudSyncStatus();
      if (after) after(true);
      return;
    }
  } else if (r.error == BackendError::DataNotFound) {
    // The backend has no copy for this player: there is nothing the local store could be
    // behind, so the sync is complete (asking again would never find one).
    TankPrefs::CloudData().Clear();
    TankPrefs::SetHasCloudBeenFetched(true);
    TankPrefs::CheckCloudSyncStatus();
  }
  if (after) after(false);
}

void BackendManager::HandleIsNewUser(bool isNewUser) {
  if (isNewUser) {
    TankPrefs::SetHasCloudBeenFetched(true);
    // Nothing in the cloud to be behind: uploads may start (else a new player's progress
    // would never be backed up until a purchase).
    TankPrefs::SetCloudSyncComplete(true);
    TankPrefs::SetInt("whatsNewSeen", 1);
    TankPrefs::SaveAtEndOfFrame();
    return;
  }
  FetchAfterSignIn();
}

void BackendManager::FetchAfterSignIn() {
  GetCloudSave([this](bool fetched) {
    // Both tests are needed: false alone may also mean that the backend holds no copy, and
    // repeating the fetch would then never end.
    if (!fetched && !TankPrefs::HasCloudBeenFetched()) {
      Log::Info("Cloud save not yet gotten, will try again!");
      StartRoutine(RetryFetchAfterSignIn());
      return;
    }
    // Not fetched but marked fetched: the backend holds no copy, nothing to reconcile.
    if (fetched) OfferCloudCopy();
    // Cleared after OfferCloudCopy, which reads it to decide whether a player with a loaded local
    // save is asked.
    reconnectionRequested = false;
  });
}

// A pause between tries, so an unreachable backend is not asked every frame.
Routine BackendManager::RetryFetchAfterSignIn() {
  co_await Wait::SecondsRealtime(2.f);
  FetchAfterSignIn();
}

void BackendManager::OfferCloudCopy() {
  // The player is asked only while the sync is incomplete, and then only if the local save failed
  // to load or a reconnection was requested.
  if ((TankPrefs::LocalLoadSucceeded() && !reconnectionRequested) || TankPrefs::CloudSyncComplete()) return;
  // Game time stands still until the player chooses; both choices below set it back to 1 and mark
  // the sync complete.
  Time::timeScale = 0;
  auto keepLocal = [] {
    OnlineServices::FrontEnd().ResumeMatchAfterCloudChoice();
    Time::timeScale = 1;
    TankPrefs::SetCloudSyncComplete(true);
  };
  auto useCloud = [] {
    TankPrefs::OverrideLocalWithCloudData();
    PlayerDataManager::SetBeenInAppBefore(true);
    Time::timeScale = 1;
    TankPrefs::SetCloudSyncComplete(true);
    // Comes last, so that the front end refreshes from the replaced data.
    OnlineServices::FrontEnd().RefreshAfterCloudLoad();
  };
  OnlineServices::FrontEnd().OpenCloudBackupPopup(TankPrefs::CloudFileTime().ToGeneralString(), keepLocal, useCloud);
}

// The action runs within this call when the network is reachable, which says nothing about the
// backend itself. A null action makes this a plain check that may open the popup, as DefaultAction
// uses it.
void NeedToBeOnlinePopup::OnlineAction(const std::function<void()>& onlineAction) {
  if (!OnlineServices::FrontEnd().IsNetworkReachable()) {
    OnlineServices::FrontEnd().OpenNeedToBeOnlinePopup();
    return;
  }
  if (onlineAction) onlineAction();
}

}  // namespace vt
