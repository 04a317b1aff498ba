/*
 * Answers the game's backend requests. The HTTP server hands each request to Serve, which answers
 * the ping and health paths itself and passes named routes to Handle. Handle charges a rate
 * limiter, parses the body, resolves the session to a player id and calls the route's method,
 * which checks the members it reads, works on the shared storage and returns a JSON record.
 * Refusals inside a route travel as exceptions and become HTTP statuses in Handle. Start must open
 * the storage before the HTTP server begins to listen; Stop drains that server. Ownerless bot
 * set-ups can be seeded at start.
 */
#include "server/backend_server.h"

#include "server/rate_limiter.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>
#include <variant>

#include "engine/core/log.h"
#include "game/wire/wire_json.h"
#include "server/crypto.h"
#include "server/http_server.h"
#include "server/identity_verifier.h"
#include "server/platform_routes.h"
#include "server/storage.h"
#include "server/validation.h"

namespace vt::server {
namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Wall-clock seconds, because session expiry times are kept in the storage and compared again
// after a restart; a steady clock has no fixed starting point to compare against.
int64_t NowUnix() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Formats Unix seconds as the wire's UTC text: 86400 gives "1970-01-02T00:00:00Z". gmtime_r fills
// the local tm, so concurrent workers do not overwrite each other's result as they could with
// gmtime's shared buffer.
std::string FormatUtc(int64_t unix) {
  std::time_t t = static_cast<std::time_t>(unix);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

/// A request the server refuses to act on (wrong type, out of range, unknown tank).
struct BadRequest : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// A refusal with a protocol error code and an HTTP status.
struct Refusal {
  BackendError error;
  int status;
  std::string message;
};

// Starts the record that protocol answers share. Routes add their own members to it afterwards,
// and the ordered JSON type keeps "error" and "message" in front of them.
Json Reply(BackendError error, std::string_view message = {}) {
  Json j = Json::object();
  j["error"] = static_cast<int>(error);
  j["message"] = std::string(message);
  return j;
}

// Member readers: a missing member takes the record's default (the game writes every member,
// so only old or foreign clients omit one); a member of the wrong type refuses the request.
std::string Text(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  // Null counts as missing here, unlike in Integer and Boolean, where a null member has the wrong
  // type and refuses the request.
  if (it == j.end() || it->is_null()) return {};
  if (!it->is_string()) throw BadRequest(std::string("\"") + key + "\" must be a text");
  return it->get<std::string>();
}

// Reads a whole number within lo…hi, both included. The fallback is returned without a range
// check, so a caller may choose one outside its own range. A number written with a fraction, such
// as 3.0, is refused rather than rounded.
int64_t Integer(const nlohmann::json& j, const char* key, int64_t lo, int64_t hi, int64_t fallback = 0) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_number_integer()) throw BadRequest(std::string("\"") + key + "\" must be an integer");
  int64_t v = 0;
  // The parser stores non-negative numbers as unsigned, and reading a large one as int64_t would
  // wrap to a negative value. 9223372036854775808, one above INT64_MAX, is therefore refused
  // before the conversion.
  if (it->is_number_unsigned()) {
    auto u = it->get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAX)) throw BadRequest(std::string("\"") + key + "\" is out of range");
    v = static_cast<int64_t>(u);
  } else {
    v = it->get<int64_t>();
  }
  if (v < lo || v > hi) throw BadRequest(std::string("\"") + key + "\" is out of range");
  return v;
}

bool Boolean(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return false;
  if (!it->is_boolean()) throw BadRequest(std::string("\"") + key + "\" must be true or false");
  return it->get<bool>();
}

// Builds a challenge in two passes: the readers settle type and integer width, then
// ValidateChallenge judges the values against the settings and names the offending member in
// `why`. Either failure throws BadRequest, so a caller receives only a record that passed both.
Challenge ParseChallenge(const nlohmann::json& j, const ServerSettings& s) {
  if (!j.is_object()) throw BadRequest("\"payload\" must be a challenge record");
  constexpr int64_t kI32 = INT32_MAX;
  Challenge c;
  c.name = Text(j, "name");
  c.facebookId = Text(j, "facebookId");
  c.tankId = Text(j, "tankId");
  c.skin = static_cast<int>(Integer(j, "skin", -kI32, kI32));
  c.gunLevel = static_cast<int>(Integer(j, "gunLevel", -kI32, kI32));
  c.engineLevel = static_cast<int>(Integer(j, "engineLevel", -kI32, kI32));
  c.armorLevel = static_cast<int>(Integer(j, "armorLevel", -kI32, kI32));
  // A missing tank level becomes -1, the record's own default, while the other numbers fall back
  // to 0.
  c.tankLevel = static_cast<int>(Integer(j, "tankLevel", -kI32, kI32, -1));
  c.boosterId = Text(j, "boosterId");
  c.boosterCount = static_cast<int>(Integer(j, "boosterCount", -kI32, kI32));
  c.boosterLevel = static_cast<int>(Integer(j, "boosterLevel", -kI32, kI32));
  c.rating = static_cast<int>(Integer(j, "rating", -kI32, kI32));
  c.actualRating = static_cast<int>(Integer(j, "actualRating", -kI32, kI32));
  c.countryCode = Text(j, "countryCode");
  c.isVip = Boolean(j, "isVip");
  std::string why;
  if (!ValidateChallenge(c, s, why)) throw BadRequest("challenge member \"" + why + "\" is not acceptable");
  return c;
}

}  // namespace

// The state behind a BackendServer and the methods of its routes. HTTP workers call into one
// instance concurrently; the options and the route table are filled before the HTTP server starts
// and only read afterwards, so they need no lock.
struct BackendServer::Impl {
  ServerOptions options;
  std::unique_ptr<Storage> storage;
  std::unique_ptr<IdentityVerifier> verifier;
  std::mutex verifierMutex;  // guards replacement only; Verify runs outside it
  std::unique_ptr<HttpServer> http;
  std::unique_ptr<RateLimiter> signInLimiter, writeLimiter;
  std::atomic<uint64_t> signIns{0};
  std::mutex stopMutex;
  std::condition_variable stopped;
  bool isStopped = false;

  // What a route method receives. `body` and `request` are references to objects that live only as
  // long as the Handle call, so a route must not keep them.
  struct Context {
    const nlohmann::json& body;
    const HttpRequest& request;
    int64_t playerId = 0;  // 0: not signed in
  };
  using RouteFn = Json (Impl::*)(Context&);
  // `needsToken` decides two things: whether Handle authenticates before calling `fn`, and which
  // rate limiter LimiterFor picks.
  struct Route {
    RouteFn fn;
    bool needsToken;
  };
  // The transparent comparator lets Handle look up a string_view without building a string first.
  std::map<std::string, Route, std::less<>> routes;

  Impl() {
    // The names must match the route constants the game sends, letter case included. A route
    // marked true can rely on Context::playerId; one marked false sees 0 there and has to
    // establish the caller itself.
    routes = {
        {"connectWithGooglePlayGames", {&Impl::ConnectWithGooglePlayGames, false}},
        {"connectWithFacebook", {&Impl::ConnectWithFacebook, false}},
        {"disconnectFromFacebook", {&Impl::DisconnectFromFacebook, true}},
        {"fetchCountryCode", {&Impl::FetchCountryCode, true}},
        {"fetchSaveGame", {&Impl::FetchSaveGame, true}},
        {"postSaveGame", {&Impl::PostSaveGame, true}},
        {"challenge", {&Impl::GetChallenge, true}},
        {"challengeMulti", {&Impl::GetChallengeMulti, true}},
        {"postChallenge", {&Impl::PostChallenge, true}},
        {"postMultiChallenge", {&Impl::PostMultiChallenge, true}},
        {"authenticateWithDeviceId", {&Impl::AuthenticateWithDeviceId, false}},
        {"connectWithGameCenter", {&Impl::ConnectWithGameCenter, false}},
        {"adminForceInsertChallenge", {&Impl::AdminForceInsertChallenge, false}},
        {"postAchievements", {&Impl::PostAchievements, true}},
        {"fetchAchievements", {&Impl::FetchAchievements, true}},
        {"postLeaderboardScore", {&Impl::PostLeaderboardScore, true}},
        {"fetchLeaderboard", {&Impl::FetchLeaderboard, true}},
    };
  }

  const ServerSettings& S() const { return options.settings; }

  IdentityVerifier& Verifier() {
    std::lock_guard lock(verifierMutex);
    return *verifier;
  }

  // ---- sessions ----

  // The signed-in player of the request's "token", or the refusal to answer with.
  std::variant<int64_t, Refusal> Authenticate(const nlohmann::json& body) {
    std::string token;
    int64_t sequence = 0;
    if (auto it = body.find("token"); it != body.end() && !it->is_null()) {
      if (!it->is_object()) throw BadRequest("\"token\" must be a session record");
      token = Text(*it, "token");
      sequence = Integer(*it, "sequence", INT64_MIN, INT64_MAX);
    }
    // A missing, null or empty token gets a different error code from a bad one, so the client can
    // tell "never signed in" from "session no longer valid".
    if (token.empty()) return Refusal{BackendError::RequestNeedsAuthentication, 401, "sign in first"};
    // One answer serves a wrong length, an unknown token, a wrong sequence and an expired session;
    // the reply does not reveal which check failed.
    Refusal invalid{BackendError::InvalidToken, 401, "the session is not valid"};
    if (token.size() != 64) return invalid;
    // The storage knows sessions by the hash of their token, so the received token has to be
    // hashed the same way as in IssueSession before the lookup.
    auto session = storage->FindSession(Sha256Hex(token));
    // The sequence must match the one issued together with the token. A session whose expiry
    // equals the current second already counts as expired.
    if (!session || session->sequence != sequence || session->expiresAtUnix <= NowUnix()) return invalid;
    return session->playerId;
  }

  // Creates the session a successful sign-in answers with. The plain token goes only into this
  // reply, while the storage receives its hash, so a lost token cannot be read back and the player
  // has to sign in again.
  Json IssueSession(int64_t playerId, bool newUser, std::string_view provider) {
    std::string token = RandomHex(32);
    int64_t expires = NowUnix() + S().sessionLifetimeSeconds;
    BackendSessionToken t;
    t.sequence = storage->CreateSession(playerId, Sha256Hex(token), expires, provider);
    t.token = token;
    t.expirationTimeUtc = FormatUtc(expires);
    // Every 1000th sign-in since the process started also clears out expired sessions. The atomic
    // increment gives each thread its own number, so only one of them sees a given multiple of
    // 1000 and does the work.
    if (++signIns % 1000 == 0) storage->PurgeExpiredSessions(NowUnix());
    Json j = Reply(BackendError::Ok);
    j["sessionToken"] = wire::ToJson(t);
    j["newUser"] = newUser;
    return j;
  }

  // The common path of the provider sign-ins: check the shape of id and credential, ask whether
  // the verifier handles this provider, verify, then issue a session. `linkTo` names the account
  // to attach the identity to, when the caller is already signed in. Failures are thrown, 400 for
  // malformed input and 403 for a refused identity, and Handle turns them into answers.
  Json SignIn(std::string_view provider, const std::string& subject, const std::string& credential,
              std::optional<int64_t> linkTo) {
    if (!IsPrintableToken(subject, static_cast<size_t>(S().identityLengthMax)))
      throw BadRequest("the player id is not acceptable");
    if (credential.size() > static_cast<size_t>(S().credentialLengthMax))
      throw BadRequest("the credential is too long");
    auto& verifier = Verifier();
    if (!verifier.Checks(provider))
      throw Refusal{BackendError::RequestNeedsAuthentication, 403, "signing in with this provider is not available"};
    auto who = verifier.Verify(provider, subject, credential, linkTo);
    if (!who) throw Refusal{BackendError::RequestNeedsAuthentication, 403, "the identity could not be verified"};
    return IssueSession(who->playerId, who->newPlayer, provider);
  }

  // ---- routes ----

  Json ConnectWithGooglePlayGames(Context& c) {
    return SignIn(Provider::GooglePlayGames, Text(c.body, "playerId"), Text(c.body, "authCode"), std::nullopt);
  }

  Json ConnectWithFacebook(Context& c) {
    // A player already signed in links the Facebook identity to their own account.
    std::optional<int64_t> linkTo;
    if (auto it = c.body.find("token"); it != c.body.end() && it->is_object() && !Text(*it, "token").empty()) {
      auto who = Authenticate(c.body);
      // A session that fails Authenticate leaves `linkTo` empty, and the request goes on as an
      // ordinary sign-in. A player whose session has expired can thus still sign in through this
      // route.
      if (auto* id = std::get_if<int64_t>(&who)) linkTo = *id;
    }
    std::string userId = Text(c.body, "userId");
    if (!IsPlainId(userId, static_cast<size_t>(S().identityLengthMax))) throw BadRequest("\"userId\" is not acceptable");
    return SignIn(Provider::Facebook, userId, Text(c.body, "facebookTokenString"), linkTo);
  }

  Json DisconnectFromFacebook(Context& c) {
    // Removes the binding only; the session that made this request is not touched here.
    storage->UnbindIdentities(c.playerId, Provider::Facebook);
    return Reply(BackendError::Ok);
  }

  Json FetchCountryCode(Context& c) {
    // Only a proxy the settings name sets the header; from anyone else it is the client's say-so.
    bool fromProxy = std::find(S().trustedProxies.begin(), S().trustedProxies.end(), c.request.peer) !=
                     S().trustedProxies.end();
    std::string code = S().countryHeader.empty() || !fromProxy ? std::string() : std::string(c.request.Header(S().countryHeader));
    // A value that is not a known two-letter code, including the empty one left when the header
    // was not used, gives way to the configured default, so the reply always carries a country.
    if (code.size() != 2 || !IsKnownCountryCode(code)) code = S().defaultCountryCode;
    Json j = Reply(BackendError::Ok);
    j["countryCode"] = code;
    return j;
  }

  Json FetchSaveGame(Context& c) {
    auto save = storage->LoadSave(c.playerId);
    // Having no save is a normal answer with HTTP status 200; the client has to read the "error"
    // member to tell it from a success.
    if (!save) return Reply(BackendError::DataNotFound, "no cloud save yet");
    Json j = Reply(BackendError::Ok);
    j["saveData"] = *save;
    return j;
  }

  Json PostSaveGame(Context& c) {
    std::string data = Text(c.body, "saveData");
    if (data.empty() || !IsBase64(data)) throw BadRequest("\"saveData\" must be a Base64 text");
    storage->StoreSave(c.playerId, data);
    return Reply(BackendError::Ok);
  }

  // Nearest rating window first (random within it), never the requester's own uploads.
  std::vector<Challenge> Match(int rating, int count, int64_t requester) {
    // Windows are tried in the order the settings list them, and the first that fills the whole
    // count wins. For rating 300 and windows 50 and 100, the storage is asked for 250…350 and, if
    // that yields too few, for 200…400. Partial results are dropped, not merged.
    for (int w : S().ratingWindows) {
      auto found = storage->FindChallengesInWindow(rating - w, rating + w, count, requester);
      if (static_cast<int>(found.size()) >= count) return found;
    }
    // The fallback has no window, and it can still return fewer than `count`, so callers must
    // check the size.
    return storage->FindNearestChallenges(rating, count, requester);
  }

  Json GetChallenge(Context& c) {
    int rating = static_cast<int>(Integer(c.body, "rating", INT32_MIN, kMaxChallengeRating));
    // Negative ratings are accepted from the client but matched as 0; a rating above
    // kMaxChallengeRating has already been refused by Integer.
    auto found = Match(rating < 0 ? 0 : rating, 1, c.playerId);
    if (found.empty()) return Reply(BackendError::NoChallengeFound, "no challenge near that rating");
    Json j = Reply(BackendError::Ok);
    j["payload"] = wire::ToJson(found[0]);
    return j;
  }

  Json GetChallengeMulti(Context& c) {
    int rating = static_cast<int>(Integer(c.body, "rating", INT32_MIN, kMaxChallengeRating));
    int count = static_cast<int>(Integer(c.body, "count", 1, S().maxChallengesPerRequest, 1));
    auto found = Match(rating < 0 ? 0 : rating, count, c.playerId);
    // All or nothing: a shorter list is answered as no challenge found rather than as a partial
    // payload.
    if (static_cast<int>(found.size()) < count) return Reply(BackendError::NoChallengeFound, "not enough challenges");
    Json j = Reply(BackendError::Ok);
    j["payload"] = Json::array();
    for (const auto& ch : found) j["payload"].push_back(wire::ToJson(ch));
    return j;
  }

  // Accepts 1 or 2, and takes 1 when the member is missing.
  int VersusMode(const nlohmann::json& body) { return static_cast<int>(Integer(body, "versusMode", 1, 2, 1)); }

  Json PostChallenge(Context& c) {
    auto it = c.body.find("payload");
    if (it == c.body.end()) throw BadRequest("\"payload\" is missing");
    Challenge ch = ParseChallenge(*it, S());
    storage->PutChallenge(c.playerId, VersusMode(c.body), ch);
    return Reply(BackendError::Ok);
  }

  Json PostMultiChallenge(Context& c) {
    auto it = c.body.find("payload");
    if (it == c.body.end()) throw BadRequest("\"payload\" is missing");
    // The whole list and the mode are read before anything is stored. A bad third entry therefore
    // refuses the request with the first two not written either.
    std::vector<Challenge> all;
    if (it->is_array()) {
      if (it->empty() || it->size() > static_cast<size_t>(S().maxChallengesPerRequest))
        throw BadRequest("\"payload\" holds too few or too many challenges");
      for (const auto& one : *it) all.push_back(ParseChallenge(one, S()));
    } else {
      // A single record instead of an array is accepted as a list of one.
      all.push_back(ParseChallenge(*it, S()));
    }
    int mode = VersusMode(c.body);
    // One stored set-up per player and mode: the last of the list is the one kept.
    for (const auto& ch : all) storage->PutChallenge(c.playerId, mode, ch);
    return Reply(BackendError::Ok);
  }

  Json AuthenticateWithDeviceId(Context& c) {
    // The device id is the only evidence: it serves as its own credential, and is stored
    // hashed so the table does not hand out sign-ins.
    std::string deviceId = Text(c.body, "deviceId");
    if (deviceId.size() < 16 || !IsPrintableToken(deviceId, static_cast<size_t>(S().identityLengthMax)))
      throw BadRequest("\"deviceId\" is not acceptable");
    // The subject is the hash and the credential the raw id, so this route calls the verifier
    // directly; SignIn would be given one player id and apply its own checks to it.
    auto who = Verifier().Verify(Provider::Device, Sha256Hex(deviceId), deviceId, std::nullopt);
    if (!who) throw Refusal{BackendError::RequestNeedsAuthentication, 403, "the identity could not be verified"};
    return IssueSession(who->playerId, who->newPlayer, Provider::Device);
  }

  Json ConnectWithGameCenter(Context& c) {
    // These members are read for their types only: a number in "salt" refuses the request with
    // 400, but just "playerId" and "signature" go on to SignIn.
    Text(c.body, "bundleId");
    Text(c.body, "publicKeyUrl");
    Text(c.body, "salt");
    Integer(c.body, "timeStamp", INT64_MIN, INT64_MAX);
    return SignIn(Provider::GameCenter, Text(c.body, "playerId"), Text(c.body, "signature"), std::nullopt);
  }

  Json AdminForceInsertChallenge(Context& c) {
    std::string given(c.request.Header("X-Admin-Secret"));
    // With no secret configured the route is closed to everyone, even to a request whose header is
    // missing and so compares as empty.
    if (options.adminSecret.empty() || !ConstantTimeEquals(given, options.adminSecret)) {
      Json j = Reply(BackendError::RequestNeedsAuthentication, "admin secret required");
      j["success"] = false;
      // Thrown as a pair because this refusal carries the extra "success" member, for which
      // Refusal has no room. Handle has a matching handler that sends the record as it is.
      throw std::pair<int, Json>(403, j);
    }
    auto it = c.body.find("payload");
    if (it == c.body.end()) throw BadRequest("\"payload\" is missing");
    // Stored without an owner in mode 1, the same way SeedBotChallenges stores its set-ups.
    storage->PutChallenge(std::nullopt, 1, ParseChallenge(*it, S()));
    Json j = Reply(BackendError::Ok);
    j["success"] = true;
    return j;
  }

  Json PostAchievements(Context& c) { return platform_routes::PostAchievements(*storage, S(), c.body, c.playerId); }
  Json FetchAchievements(Context& c) { return platform_routes::FetchAchievements(*storage, S(), c.body, c.playerId); }
  Json PostLeaderboardScore(Context& c) {
    return platform_routes::PostLeaderboardScore(*storage, S(), c.body, c.playerId);
  }
  Json FetchLeaderboard(Context& c) { return platform_routes::FetchLeaderboard(*storage, S(), c.body, c.playerId); }

  // ---- dispatch ----

  void Answer(HttpResponse& res, int status, const Json& body) {
    // Fills in the response and the code for the log. Bodies without an "error" member, such as
    // those of the health paths, are logged as -1.
    res.status = status;
    res.logCode = body.value("error", -1);
    res.body = body.dump();
  }

  // Sign-ins and writes are limited per client; reads are not.
  RateLimiter* LimiterFor(std::string_view name, bool needsToken) {
    // This covers every route called without a session, the admin route among them, and not only
    // the sign-ins.
    if (!needsToken) return signInLimiter.get();
    // Writes are recognised by the "post" prefix, so a new writing route with another name has to
    // be added here, as disconnectFromFacebook is, or it runs without a limit.
    if (name.starts_with("post") || name == "disconnectFromFacebook") return writeLimiter.get();
    return nullptr;
  }

  // The client's address; behind a trusted proxy, the last one it added to X-Forwarded-For.
  std::string ClientOf(const HttpRequest& req) const {
    const auto& proxies = S().trustedProxies;
    if (std::find(proxies.begin(), proxies.end(), req.peer) == proxies.end()) return req.peer;
    std::string_view forwarded = req.Header("X-Forwarded-For");
    if (forwarded.empty()) return req.peer;
    // Keeps what follows the last comma: "a, b" leaves " b", and the loop then strips the blank.
    // Entries further left arrived with the request and may be whatever the client wrote.
    forwarded = forwarded.substr(forwarded.rfind(',') == std::string_view::npos ? 0 : forwarded.rfind(',') + 1);
    while (!forwarded.empty() && forwarded.front() == ' ') forwarded.remove_prefix(1);
    // A header ending in a comma leaves nothing, and the peer address is used instead.
    return forwarded.empty() ? req.peer : std::string(forwarded);
  }

  // Runs one named route from limiter to answer. Each way out fills `res` through Answer, so
  // clients get a protocol record for failures as well.
  void Handle(const std::string_view name, const HttpRequest& req, HttpResponse& res) {
    auto route = routes.find(name);
    if (route == routes.end()) return Answer(res, 404, Reply(BackendError::UnknownError, "unknown route"));
    if (RateLimiter* limiter = LimiterFor(name, route->second.needsToken)) {
      // The limiter is charged before the body is parsed or the session looked up, so malformed
      // and unauthenticated requests count against the client too. A result above 0 is the number
      // of seconds to wait, sent both as Retry-After and in the message.
      if (const int wait = limiter->Take(ClientOf(req)); wait > 0) {
        res.headers.emplace_back("Retry-After", std::to_string(wait));
        return Answer(res, 429, Reply(BackendError::UnknownError, "too many requests; try again in " + std::to_string(wait) + " s"));
      }
    }
    // With exceptions switched off, a syntax error yields a discarded value; that is not an
    // object, so the next line answers 400 for it as well.
    nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object()) return Answer(res, 400, Reply(BackendError::UnknownError, "the body must be a JSON object"));
    try {
      Context ctx{body, req};
      if (route->second.needsToken) {
        auto who = Authenticate(body);
        if (auto* r = std::get_if<Refusal>(&who)) return Answer(res, r->status, Reply(r->error, r->message));
        ctx.playerId = std::get<int64_t>(who);
      }
      // Whatever a route returns goes out with status 200, even a record whose error code is not
      // Ok. A route that needs another status has to throw.
      Answer(res, 200, (this->*route->second.fn)(ctx));
    } catch (const BadRequest& e) {
      // BadRequest derives from std::runtime_error, so its handler must stay ahead of the
      // std::exception one, or bad input would be answered with 500.
      Answer(res, 400, Reply(BackendError::UnknownError, e.what()));
    } catch (const Refusal& r) {
      Answer(res, r.status, Reply(r.error, r.message));
    } catch (const std::pair<int, Json>& answer) {
      Answer(res, answer.first, answer.second);
    } catch (const std::exception& e) {
      // The cause goes to the log only; the client gets a fixed text, so storage errors do not
      // leak their details.
      Log::Error("backend: route {} failed: {}", name, e.what());
      Answer(res, 500, Reply(BackendError::Exception, "the server could not complete the request"));
    }
  }

  // POST /api/vtr/ROUTE runs the route; GET on the base address is the clients' ping.
  void Serve(const HttpRequest& req, HttpResponse& res) {
    constexpr std::string_view base = "/api/vtr/";
    // The ping is accepted with and without the trailing slash: "/api/vtr/" and "/api/vtr".
    if (req.method == "GET" && (req.path == base || req.path == base.substr(0, base.size() - 1)))
      return Answer(res, 200, Reply(BackendError::Ok, "Vantorra backend"));
    // Liveness: the process answers. Readiness: and its database does too.
    if (req.method == "GET" && req.path == "/health") return Answer(res, 200, {{"status", "alive"}});
    if (req.method == "GET" && req.path == "/ready")
      return storage->Ping() ? Answer(res, 200, {{"status", "ready"}}) : Answer(res, 503, {{"status", "storage unavailable"}});
    if (req.method == "POST" && req.path.size() > base.size() && req.path.substr(0, base.size()) == base) {
      // The path is longer than the base at this point, so the name is never empty. Names with
      // anything but letters, such as a further slash, fall through to the same 404 as an unknown
      // path.
      std::string_view name = req.path.substr(base.size());
      if (std::all_of(name.begin(), name.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }))
        return Handle(name, req, res);
    }
    Answer(res, 404, Reply(BackendError::UnknownError, "unknown route"));
  }

  // Answers the HTTP layer gives itself carry the protocol's record too, so clients read an
  // error code either way.
  void ErrorBody(HttpResponse& res) {
    const char* why = res.status == 413   ? "the request is too large"
                      : res.status == 431 ? "the request's headers are too large"
                                          : "the request was not understood";
    // The HTTP layer has already chosen the status; it is passed back unchanged and only the body
    // is added.
    Answer(res, res.status, Reply(BackendError::UnknownError, why));
  }

  // Translates the settings into the HTTP layer's limits. Thread, request and connection counts
  // are raised to at least 1, so a zero or negative setting still leaves a server that can answer.
  HttpLimits Limits() const {
    HttpLimits l;
    l.maxBodyBytes = S().maxBodyBytes;
    l.workers = S().threads < 1 ? 1 : S().threads;
    l.requestDeadline = std::chrono::milliseconds(S().requestDeadlineMs);
    l.idleKeepAlive = std::chrono::milliseconds(S().idleKeepAliveMs);
    l.maxRequestsPerConnection = std::max(1, S().maxRequestsPerConnection);
    l.maxConnections = std::max(1, S().maxConnections);
    l.drainTime = std::chrono::milliseconds(S().drainMs);
    return l;
  }
};

BackendServer::BackendServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

BackendServer::~BackendServer() { Stop(); }

// Builds the server step by step and returns null on a handled failure, with the reason in the log
// and, if given, in `error`. The storage must exist before the verifier built on it, and both
// before the HTTP server, whose workers may call Serve as soon as it listens.
std::unique_ptr<BackendServer> BackendServer::Start(const ServerOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<BackendServer> {
    if (error) *error = why;
    Log::Error("backend: {}", why);
    return nullptr;
  };
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  impl->signInLimiter = std::make_unique<RateLimiter>(options.settings.signInPerMinute, options.settings.signInBurst);
  impl->writeLimiter = std::make_unique<RateLimiter>(options.settings.writesPerMinute, options.settings.writesBurst);
  try {
    // Each worker holds at most one connection at a time, so a pool the size of the workers
    // never makes a request wait for another's.
    impl->storage = OpenStorage(options.database,
                                std::max(options.settings.threads, options.settings.databaseConnections));
    // Sessions that ran out while the server was down are cleared here, since the purge in
    // IssueSession waits for 1000 sign-ins. A failure of this or of the seeding aborts the start.
    impl->storage->PurgeExpiredSessions(NowUnix());
    if (options.seedBotsPerTank > 0) SeedBotChallenges(*impl->storage, options.settings, options.seedBotsPerTank);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  impl->verifier = std::make_unique<FirstUseBindingVerifier>(*impl->storage);

  bool tls = !options.tlsCertPath.empty() || !options.tlsKeyPath.empty();
  HttpServer::Tls files{options.tlsCertPath, options.tlsKeyPath};
  std::string why;
  // The handlers keep this plain pointer. Moving the unique_ptr into the BackendServer below does
  // not move the Impl itself, so the pointer stays valid.
  Impl* raw = impl.get();
  impl->http = HttpServer::Start(
      options.host, options.port, impl->Limits(),
      [raw](const HttpRequest& req, HttpResponse& res) { raw->Serve(req, res); },
      [raw](HttpResponse& res) { raw->ErrorBody(res); }, tls ? &files : nullptr, &why);
  if (!impl->http) return fail(why);
  return std::unique_ptr<BackendServer>(new BackendServer(std::move(impl)));
}

// Only the first call drains; the flag is switched under the lock, so a repeated call, such as the
// destructor's after an explicit Stop, returns at once. The lock is released before Drain, which
// keeps Wait and other callers from blocking on the mutex meanwhile.
void BackendServer::Stop() {
  if (!impl_) return;
  {
    std::lock_guard lock(impl_->stopMutex);
    if (impl_->isStopped) return;
    impl_->isStopped = true;
  }
  impl_->http->Drain();
  impl_->stopped.notify_all();
}

void BackendServer::Wait() {
  std::unique_lock lock(impl_->stopMutex);
  // The condition is checked before sleeping, so a Wait that begins after Stop returns immediately
  // instead of missing the notification.
  impl_->stopped.wait(lock, [&] { return impl_->isStopped; });
}

const std::string& BackendServer::Host() const { return impl_->options.host; }
// Asks the running HTTP server for its port rather than repeating the one in the options.
int BackendServer::Port() const { return impl_->http->Port(); }

std::string BackendServer::BaseUrl() const {
  bool tls = !impl_->options.tlsCertPath.empty();
  return std::string(tls ? "https://" : "http://") + impl_->options.host + ":" + std::to_string(Port()) +
         std::string(kBackendApiPath);
}

Storage& BackendServer::GetStorage() { return *impl_->storage; }

void BackendServer::SetVerifier(std::unique_ptr<IdentityVerifier> verifier) {
  std::lock_guard lock(impl_->verifierMutex);
  impl_->verifier = std::move(verifier);
}

// Runs raw request bytes through the same handlers and limits that Start gives the listening
// server, so the answer comes from the same routes and storage.
std::string BackendServer::AnswerBytes(std::string_view bytes) {
  Impl* raw = impl_.get();
  return ServeBytes(
      bytes, raw->Limits(), [raw](const HttpRequest& req, HttpResponse& res) { raw->Serve(req, res); },
      [raw](HttpResponse& res) { raw->ErrorBody(res); });
}

// Tops up the ownerless set-ups to `perTank` for each tank and returns how many were added.
// Counting starts at the number already stored, so a second run with the same settings adds
// nothing. An unacceptable set-up throws, which makes Start fail; those stored before it remain.
int SeedBotChallenges(Storage& storage, const ServerSettings& s, int perTank) {
  if (perTank <= 0 || s.tankIds.empty()) return 0;
  int64_t wanted = perTank * static_cast<int64_t>(s.tankIds.size());
  int64_t have = storage.CountOwnerlessChallenges();
  int added = 0;
  for (int64_t n = have; n < wanted; ++n) {
    // The running number alone fixes tank and step, so an interrupted seeding continues where it
    // stopped. With 4 tanks, n = 14 gives tank 2 and step 3.
    int tank = static_cast<int>(n % static_cast<int64_t>(s.tankIds.size()));
    int step = static_cast<int>(n / static_cast<int64_t>(s.tankIds.size()));
    // Evenly over 0…999 per tank, each tank shifted a little so ratings interleave.
    double span = perTank > 1 ? static_cast<double>(step) / (perTank - 1) : 0.5;
    // Adding 0.5 before the cast rounds to the nearest whole rating. With perTank 5, step 3 has
    // span 0.75 and gives 749; a single bot per tank gets 500.
    int rating = static_cast<int>(span * kMaxChallengeRating + 0.5);
    // The shift lies between -11 and 11: tank 2 gets 14 - 11 = 3, turning 749 into 752. The clamp
    // is needed at both ends, where the shift would otherwise leave the permitted range.
    rating = std::clamp(rating + (tank * 7) % 23 - 11, 0, kMaxChallengeRating);
    Challenge c;
    c.name = s.botNames[static_cast<size_t>(n) % s.botNames.size()];
    c.tankId = s.tankIds[static_cast<size_t>(tank)];
    c.skin = step % 3;
    // Scales the level with the rating in whole numbers: with a top level of 10, rating 752 gives
    // 1 + 6768 / 999 = 7. Since the division rounds down, the top level is reached only at rating
    // 999.
    c.tankLevel = 1 + rating * (s.botTankLevelMax - 1) / kMaxChallengeRating;
    c.boosterLevel = 1 + rating * (s.botBoosterLevelMax - 1) / kMaxChallengeRating;
    c.boosterCount = 1 + rating / 50;
    c.rating = rating;
    c.actualRating = rating;
    c.countryCode = s.botCountries[static_cast<size_t>(n * 5 + 3) % s.botCountries.size()];
    c.isVip = step % 4 == 0;
    std::string why;
    if (!ValidateChallenge(c, s, why)) throw std::runtime_error("bot challenge member " + why + " is not acceptable");
    storage.PutChallenge(std::nullopt, 1, c);
    ++added;
  }
  return added;
}

}  // namespace vt::server
