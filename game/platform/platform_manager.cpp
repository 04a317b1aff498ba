/*
 * Keeps achievement and score reports in the save until the backend has taken them, and runs what
 * waits on a sign-in. A report is merged into the stored queue by load, change and store, then
 * nextFlush_ is zeroed so that the next Update tries to send. Flush lets one request out at a
 * time, achievements before scores, and the answer removes what is settled and asks for the next
 * flush. Reports count only while the account is signed in, and sending also needs an
 * authenticated backend.
 */
#include "game/platform/platform_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/device_settings.h"
#include "game/data/variables.h"
#include "game/online/backend_manager.h"
#include "game/online/online_services.h"
#include "game/platform/platform_requests.h"
#include "game/save/tank_prefs.h"

namespace vt {
namespace {

// Save-store keys: what the account has unlocked as far as this install knows, and the
// reports the backend has not taken yet.
constexpr std::string_view kUnlockedKey = "platformUnlocked";
// Holds an object such as {"achievements":["a"],"scores":{"b":500}}: a list of ids and one integer
// per leaderboard.
constexpr std::string_view kPendingKey = "platformPending";
// Real seconds between attempts to send what waits.
constexpr float kFlushInterval = 5.f;

bool Contains(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// A refusal (the backend answered and said no) is final; a failure to reach it is not.
bool Refused(const BackendResponse& r) {
  // InvalidToken does not count as a refusal, so the report stays queued and is sent again. An
  // error without a message is taken as no answer.
  return r.error != BackendError::Ok && r.error != BackendError::InvalidToken && !r.message.empty();
}

}  // namespace

void PlatformManager::Awake() { instance_ = this; }

// Each registration is cleared only while it still points here, so a manager that has taken over
// stays registered.
void PlatformManager::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
  if (&Services::Platform() == this) Services::SetPlatform(nullptr);
}

void PlatformManager::Initialize() {
  instance_ = this;
  Services::SetPlatform(this);
  // Read before the first Update, which compares against this copy and writes the setting only on
  // a change.
  noSocialPlatform_ = DeviceSettings::GetInt("noSocialPlatform");
  if (DeviceSettings::GetInt("explicitSignOut") == 0 && noSocialPlatform_ == 0)
    AuthenticateInternal(nullptr, false);
}

// Runs `after` inside this call when the account is already signed in. Otherwise DoAuthenticate
// decides whether it is kept for the next Update or, where it needs success, dropped.
void PlatformManager::AuthenticateInternal(std::function<void()> after, bool afterNeedsSuccess) {
  if (after && IsSignedIn()) {
    after();
    return;
  }
  DoAuthenticate(std::move(after), afterNeedsSuccess, true);
}

// There is one slot for a continuation: one kept here replaces another that has not run yet.
void PlatformManager::DoAuthenticate(std::function<void()> after, bool afterNeedsSuccess, bool) {
  // The install's account is signed in by the platform layer itself; a continuation waits for
  // it (Update) unless it must see success and the account is signed out.
  if (after && (!afterNeedsSuccess || IsSignedIn())) signedInContinuation_ = std::move(after);
}

// Fills the slot only when it is empty, so a waiting reconnect is not lost. The sign-in state is
// looked at when Update runs the continuation, not now.
void PlatformManager::AuthenticateExplicit() {
  if (signedInContinuation_) return;
  signedInContinuation_ = [this] {
    if (IsSignedIn()) DeviceSettings::SetInt("explicitSignOut", 0);
  };
}

// Takes the slot even if something waits in it. The next Update runs one of the two callbacks, by
// the sign-in state at that moment; onSuccess follows the connect call without looking at its
// outcome.
void PlatformManager::ReconnectWithGooglePlay(std::function<void()> onSuccess, std::function<void()> onFailure) {
  BackendManager::reconnectionRequested = true;
  signedInContinuation_ = [this, onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)] {
    if (IsSignedIn()) {
      DeviceSettings::SetInt("explicitSignOut", 0);
      if (BackendManager* backend = BackendManager::Instance()) backend->ConnectWithPlayGamesServices();
      if (onSuccess) onSuccess();
    } else if (onFailure) {
      onFailure();
    }
  };
}

bool PlatformManager::IsSignedIn() const { return OnlineServices::GameServices().IsSignedIn(); }

void PlatformManager::Update() {
  // The setting is written only when it changes: a frame reads no settings.
  const bool signedIn = IsSignedIn();
  // Signed in gives 0; signed out after having been seen signed in gives 1; an account not seen in
  // this run keeps the stored value. A stored 1 therefore survives a run without sign-in and goes
  // back to 0 once the account returns.
  const int noSocialPlatform = localUserWasAuthenticated && !signedIn ? 1 : signedIn ? 0 : noSocialPlatform_;
  if (noSocialPlatform != noSocialPlatform_) {
    noSocialPlatform_ = noSocialPlatform;
    DeviceSettings::SetInt("noSocialPlatform", noSocialPlatform);
  }
  if (signedIn) localUserWasAuthenticated = true;
  if (signedInContinuation_) {
    // Emptied before the call, so a continuation may put a new one in the slot, which then runs in
    // the next Update instead of being wiped here.
    auto run = std::move(signedInContinuation_);
    signedInContinuation_ = nullptr;
    run();
  }
  if (Time::unscaledTime >= nextFlush_) {
    // Moved on before Flush, so a callback that runs within it can still set the time back to 0.
    nextFlush_ = Time::unscaledTime + kFlushInterval;
    Flush();
  }
}

// ---------------------------------------------------------------- the queue in the save

void PlatformManager::LoadQueue() {
  // Without a store the lists in memory stay as they are and loaded_ is not set.
  if (!TankPrefs::IsInitialized()) return;
  // Read afresh each time: a cloud copy may have replaced the store since.
  unlocked_.clear();
  pendingAchievements_.clear();
  pendingScores_.clear();
  // Exceptions are off: broken text parses to a discarded value, which is no array, so the list
  // stays empty.
  auto unlocked = nlohmann::json::parse(TankPrefs::GetString(kUnlockedKey, "[]"), nullptr, false);
  if (unlocked.is_array())
    for (const auto& id : unlocked)
      if (id.is_string()) unlocked_.push_back(id.get<std::string>());
  auto pending = nlohmann::json::parse(TankPrefs::GetString(kPendingKey, "{}"), nullptr, false);
  if (pending.is_object()) {
    if (auto it = pending.find("achievements"); it != pending.end() && it->is_array())
      for (const auto& id : *it)
        if (id.is_string()) pendingAchievements_.push_back(id.get<std::string>());
    if (auto it = pending.find("scores"); it != pending.end() && it->is_object())
      for (const auto& [board, score] : it->items())
        if (score.is_number_integer()) pendingScores_.emplace_back(board, score.get<int>());
  }
  loaded_ = true;
}

// Overwrites both stored values as a whole, so it has to follow a LoadQueue and the change made to
// it; older lists would undo what a replaced store brought in.
void PlatformManager::StoreQueue() {
  if (!TankPrefs::IsInitialized()) return;
  nlohmann::json pending = {{"achievements", pendingAchievements_}, {"scores", nlohmann::json::object()}};
  for (const auto& [board, score] : pendingScores_) pending["scores"][board] = score;
  TankPrefs::SetString(kUnlockedKey, nlohmann::json(unlocked_).dump());
  TankPrefs::SetString(kPendingKey, pending.dump());
  TankPrefs::SaveAtEndOfFrame();
}

// ---------------------------------------------------------------- reports

void PlatformManager::ReportAchievement(AchievementID id) {
  if (id == AchievementID::None) return;
  ReportAchievement(TankAchievement::GetAchievement(id));
}

void PlatformManager::ReportAchievement(std::string_view achievementId) {
  if (achievementId.empty() || !IsSignedIn()) return;
  LoadQueue();
  // Rank and score achievements are reported again on every gain: once unlocked or queued,
  // a report changes nothing.
  if (Contains(unlocked_, achievementId) || Contains(pendingAchievements_, achievementId)) return;
  // Counts as unlocked at once, before the backend has answered, so IsUnlocked is true offline as
  // well and repeated reports stop above.
  unlocked_.emplace_back(achievementId);
  pendingAchievements_.emplace_back(achievementId);
  StoreQueue();
  nextFlush_ = 0;
}

void PlatformManager::ReportHighscore(int score, std::string_view leaderboardId) {
  ReportLeaderboardScore(leaderboardId, score);
}

void PlatformManager::ReportLeaderboardScore(std::string_view leaderboardId, int score) {
  if (leaderboardId.empty() || !IsSignedIn()) return;
  LoadQueue();
  // Keeps the best score per leaderboard: with 500 waiting, a report of 400 returns without a
  // write, while 700 replaces the 500.
  auto it = std::find_if(pendingScores_.begin(), pendingScores_.end(), [&](const auto& p) { return p.first == leaderboardId; });
  if (it == pendingScores_.end()) pendingScores_.emplace_back(leaderboardId, score);
  else if (it->second >= score) return;
  else it->second = score;
  StoreQueue();
  nextFlush_ = 0;
}

// The list in memory is only as fresh as the last LoadQueue, so a miss there is checked against
// the store. Being const, this cannot reload the list itself.
bool PlatformManager::IsUnlocked(std::string_view achievementId) const {
  if (!achievementId.empty() && Contains(unlocked_, achievementId)) return true;
  if (!TankPrefs::IsInitialized()) return false;
  auto unlocked = nlohmann::json::parse(TankPrefs::GetString(kUnlockedKey, "[]"), nullptr, false);
  return unlocked.is_array() && std::find(unlocked.begin(), unlocked.end(), std::string(achievementId)) != unlocked.end();
}

// Counts the lists as last loaded; the save is not read here.
int PlatformManager::PendingReports() const {
  return static_cast<int>(pendingAchievements_.size() + pendingScores_.size());
}

// ---------------------------------------------------------------- the backend

void PlatformManager::Flush() {
  BackendManager* backend = BackendManager::Instance();
  if (sending_ || !backend || !backend->IsAuthenticated()) return;
  // Once loaded, an empty queue ends here without parsing the save. Before the first load the
  // lists say nothing about the save, so it is read.
  if (loaded_ && pendingAchievements_.empty() && pendingScores_.empty()) return;
  LoadQueue();
  if (!pendingAchievements_.empty()) SendAchievements();
  else if (!pendingScores_.empty()) SendScores();
}

void PlatformManager::SendAchievements() {
  auto request = std::make_shared<PostAchievementsRequest>();
  request->achievements = pendingAchievements_;
  // Blocks Flush until the answer arrives, so the same reports are not sent twice side by side.
  sending_ = true;
  BackendManager::Instance()->Send<PostAchievementsResponse>(request, [this, sent = request->achievements](const PostAchievementsResponse& r) {
    sending_ = false;
    if (r.error != BackendError::Ok && !Refused(r)) return;  // unreachable: try again later
    if (Refused(r)) Log::Warn("platform: the backend refused achievements: {}", r.message);
    // The save may have changed while the request was out, so the queue is read again and only the
    // ids that were sent are removed. A refused batch is removed too, or it would be sent again
    // forever.
    LoadQueue();
    std::erase_if(pendingAchievements_, [&](const std::string& id) { return Contains(sent, id); });
    StoreQueue();
    nextFlush_ = 0;
  });
}

void PlatformManager::SendScores() {
  auto request = std::make_shared<PostLeaderboardScoreRequest>();
  // One score goes out per request; the answer zeroes nextFlush_, so the others follow without the
  // usual wait.
  request->leaderboardId = pendingScores_.front().first;
  request->score = pendingScores_.front().second;
  request->name = playerName ? playerName() : std::string();
  if (request->name.empty()) request->name = OnlineServices::GameServices().LocalUserName();
  sending_ = true;
  BackendManager::Instance()->Send<BackendResponse>(
      request, [this, board = request->leaderboardId, score = request->score](const BackendResponse& r) {
        sending_ = false;
        if (r.error != BackendError::Ok && !Refused(r)) return;
        if (Refused(r)) Log::Warn("platform: the backend refused the score {} on {}: {}", score, board, r.message);
        LoadQueue();
        // A better score queued meanwhile stays to be sent.
        std::erase_if(pendingScores_, [&](const auto& p) { return p.first == board && p.second <= score; });
        StoreQueue();
        nextFlush_ = 0;
      });
}

void PlatformManager::FetchLeaderboard(std::string_view leaderboardId, int count, std::function<void(const Board&)> done) {
  BackendManager* backend = BackendManager::Instance();
  if (!backend || !backend->IsAuthenticated()) {
    if (done) done(Board{});
    return;
  }
  auto request = std::make_shared<FetchLeaderboardRequest>();
  request->leaderboardId = std::string(leaderboardId);
  request->count = count;
  // `done` gets a board after a failure as well, so callers must look at ok before using the rows.
  backend->Send<FetchLeaderboardResponse>(request, [done = std::move(done)](const FetchLeaderboardResponse& r) {
    Board b;
    b.ok = r.error == BackendError::Ok;
    b.rows = r.rows;
    b.player = r.player;
    if (done) done(b);
  });
}

void PlatformManager::FetchAchievements(std::function<void()> done) {
  BackendManager* backend = BackendManager::Instance();
  if (!backend || !backend->IsAuthenticated()) {
    if (done) done();
    return;
  }
  backend->Send<FetchAchievementsResponse>(std::make_shared<FetchAchievementsRequest>(),
                                           [this, done = std::move(done)](const FetchAchievementsResponse& r) {
                                             if (r.error == BackendError::Ok) {
                                               LoadQueue();
                                               // Only adds: ids unlocked here that the backend does
                                               // not list yet are kept. After an error the list is
                                               // untouched, and `done` runs either way.
                                               for (const auto& id : r.achievements)
                                                 if (!Contains(unlocked_, id)) unlocked_.push_back(id);
                                               StoreQueue();
                                             }
                                             if (done) done();
                                           });
}

}  // namespace vt
