#include "game/online/online_services.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <openssl/rand.h>

#include "engine/core/log.h"
#include "engine/platform/secure_store.h"
#include "game/services/services.h"

namespace vt {
namespace {

// Gives two digits per byte, so 16 bytes make 32 characters. Empty text means the random source
// failed.
std::string RandomHex(int bytes) {
  std::string raw(static_cast<size_t>(bytes), '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    // The high half of the byte goes first: 0xAF becomes "af".
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The install's value under `key`, made with `make` the first time.
std::string Persistent(std::string_view key, const std::function<std::string()>& make) {
  // A stored empty value counts as absent, so a value that could not be made earlier is tried
  // again.
  if (auto v = SecureStore::Get(key); v && !v->empty()) return *v;
  std::string value = make();
  SecureStore::Set(key, value);
  return value;
}

OnlineFrontEnd& DefaultFrontEnd() {
  static OnlineFrontEnd fe;
  return fe;
}
LocalGameServicesAccount& DefaultGameServices() {
  static LocalGameServicesAccount a;
  return a;
}
FacebookStandIn& DefaultFacebook() {
  static FacebookStandIn f;
  return f;
}

// Null selects the default object in the accessors below.
GameServicesLogin* g_gameServices = nullptr;
FacebookLogin* g_facebook = nullptr;
OnlineFrontEnd* g_frontEnd = nullptr;

}  // namespace

void OnlineFrontEnd::OpenConnectionErrorPopup() { Log::Info("popup: ConnectionErrorPopup"); }
void OnlineFrontEnd::OpenNeedToBeOnlinePopup() { Log::Info("popup: NeedToBeOnlinePopup"); }
void OnlineFrontEnd::OpenCloudBackupPopup(std::string cloudDate, std::function<void()> keepLocal,
                                          std::function<void()>) {
  // Nobody to ask: the player's own copy stays, and the time the offer stopped runs again.
  Log::Info("popup: CloudBackupPopup {} (no menus: the local copy is kept)", cloudDate);
  if (keepLocal) keepLocal();
}
void OnlineFrontEnd::ReportPlatformConnected(std::string_view platform) {
  Log::Info("attribution: PlatformConnected {}", platform);
}
void OnlineFrontEnd::AddLoadingProgress(float share) { Services::FrontEnd().AddLoadingProgress(share); }

bool OnlineFrontEnd::IsNetworkReachable() {
  // Any interface up besides loopback counts as reachable, as a phone's reachability does.
  ifaddrs* list = nullptr;
  // If the interfaces cannot be listed, the network is assumed to be there and the request itself
  // will tell.
  if (getifaddrs(&list) != 0) return true;
  bool reachable = false;
  // Entries can come without an address, hence the null check.
  for (ifaddrs* i = list; i; i = i->ifa_next)
    if (i->ifa_addr && (i->ifa_flags & IFF_UP) && !(i->ifa_flags & IFF_LOOPBACK)) reachable = true;
  freeifaddrs(list);
  return reachable;
}

GameServicesLogin& OnlineServices::GameServices() { return g_gameServices ? *g_gameServices : DefaultGameServices(); }
FacebookLogin& OnlineServices::Facebook() { return g_facebook ? *g_facebook : DefaultFacebook(); }
OnlineFrontEnd& OnlineServices::FrontEnd() { return g_frontEnd ? *g_frontEnd : DefaultFrontEnd(); }
void OnlineServices::SetGameServices(GameServicesLogin* s) { g_gameServices = s; }
void OnlineServices::SetFacebook(FacebookLogin* s) { g_facebook = s; }
void OnlineServices::SetFrontEnd(OnlineFrontEnd* s) { g_frontEnd = s; }
void OnlineServices::Reset() {
  g_gameServices = nullptr;
  g_facebook = nullptr;
  g_frontEnd = nullptr;
  // Assigning in place keeps references to the defaults valid while dropping cached ids and login
  // flags. The SecureStore is left alone, so the same ids return on next use.
  DefaultGameServices() = LocalGameServicesAccount();
  DefaultFacebook() = FacebookStandIn();
}

void LocalGameServicesAccount::Ensure() {
  // A non-empty id marks both values as loaded; the accessors call this first, so the store is
  // read only when needed.
  if (!id_.empty()) return;
  id_ = Persistent("gameServicesPlayerId", [] { return "local-" + RandomHex(16); });
  secret_ = Persistent("gameServicesSecret", [] { return RandomHex(32); });
}

bool LocalGameServicesAccount::IsSignedIn() { return !signedOut_; }
std::string LocalGameServicesAccount::LocalUserId() {
  Ensure();
  return id_;
}
std::string LocalGameServicesAccount::LocalUserName() {
  Ensure();
  // Shows the last four characters: an id ending in "9f3c" gives "Player-9f3c".
  return "Player-" + id_.substr(id_.size() - 4);
}
std::string LocalGameServicesAccount::Credential() {
  Ensure();
  return secret_;
}

void FacebookStandIn::Initialize(std::function<void()> done) {
  initialized_ = true;
  // Runs before this call returns, so the caller must be ready for it at once.
  if (done) done();
}

void FacebookStandIn::LogInWithReadPermissions(std::function<void(const FacebookLoginResult&)> done) {
  FacebookLoginResult r;
  switch (nextOutcome) {
    case Outcome::Fail: r.error = failureText; break;
    case Outcome::Cancel: r.cancelled = true; break;
    case Outcome::Success:
      r.userId = Persistent("facebookStandInUserId", [] {
        std::string digits = RandomHex(8);
        // Maps each hex character to a decimal digit by its character code: 'a' is 97 and becomes
        // '7', '0' is 48 and becomes '8'.
        for (char& c : digits) c = static_cast<char>('0' + (static_cast<unsigned char>(c) % 10));
        return "1" + digits;
      });
      r.accessToken = Persistent("facebookStandInToken", [] { return RandomHex(32); });
      // Set before the callback so that it already sees the login. Failing or cancelling does not
      // end an earlier login.
      loggedIn_ = true;
      break;
  }
  if (done) done(r);
}

}  // namespace vt
