#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vt::server {

/// The backend's tunables and content, from assets/config/backend.json. Every member has a
/// working default so a missing member (or file, in tools) still gives a sound server.
struct ServerSettings {
  int64_t sessionLifetimeSeconds = 30 * 24 * 3600;
  /// Requests above this are refused before they are read.
  size_t maxBodyBytes = 1 << 20;
  /// Workers answering requests; connections waiting on a client hold none.
  int threads = 32;
  /// A request's headers and body must arrive within this from its first byte.
  int requestDeadlineMs = 10000;
  /// A kept-alive connection is closed after this long without a new request.
  int idleKeepAliveMs = 5000;
  int maxRequestsPerConnection = 1000;
  int maxConnections = 20000;
  /// SIGTERM: requests already begun get this long to finish.
  int drainMs = 5000;
  int databaseConnections = 8;

  int nameLengthMin = 1;
  int nameLengthMax = 32;
  int identityLengthMax = 128;
  int credentialLengthMax = 512;
  int boosterIdLengthMax = 32;
  int levelMax = 100;
  int skinMax = 31;
  int cardCountMax = 1000000;
  int actualRatingMax = 1000000;
  int maxChallengesPerRequest = 10;
  /// Half-widths of the rating windows tried in turn before falling back to the nearest.
  std::vector<int> ratingWindows = {25, 75, 200};
  std::vector<std::string> tankIds = {"tank0", "tank1", "tank2", "tank3", "tank4",
                                      "tank5", "tank6", "tank7", "tank8"};

  /// Request header a front proxy sets to the client's country; the default otherwise.
  std::string countryHeader = "CF-IPCountry";
  /// Addresses of the front proxies whose country header is believed; none by default, as a
  /// client talking to the server directly can set any header it likes.
  std::vector<std::string> trustedProxies;
  std::string defaultCountryCode = "US";

  /// Requests per minute one client may make, in bursts of up to the burst: sign-ins, and
  /// writes (saves, uploads, unlinks). 0: no limit. Past it a client is answered 429.
  double signInPerMinute = 0;
  double signInBurst = 10;
  double writesPerMinute = 0;
  double writesBurst = 30;

  std::vector<std::string> botNames = {"Bot"};
  std::vector<std::string> botCountries = {"US"};
  /// Bot challenges per tank the game's embedded backend seeds.
  int embeddedBotsPerTank = 24;
  int botTankLevelMax = 10;
  int botBoosterLevelMax = 5;

  /// The game-services achievement identifiers the game reports; any other is refused.
  std::vector<std::string> achievementIds;
  /// Per leaderboard identifier, the most one match can score (worked out from the game's
  /// configuration; a test keeps the two in step). A leaderboard missing here is unknown.
  std::map<std::string, int64_t> leaderboardScoreMax;
  /// Rows one leaderboard answer holds at most.
  int leaderboardRowsMax = 50;

  /// Reads the file; throws std::runtime_error naming the file and the member at fault.
  static ServerSettings Load(const std::filesystem::path& path);
  /// VANTORRA_ASSETS_DIR/config/backend.json, else the installed copy beside a program in a
  /// bin folder, else the source tree's.
  static std::filesystem::path DefaultPath();
};

/// How one server is started: where it listens, where it stores, its secrets.
struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;  ///< 0: a free port, chosen by the system
  std::string database = "sqlite:vantorra.db";
  int seedBotsPerTank = 0;
  /// "adminForceInsertChallenge" is refused while this is empty.
  std::string adminSecret;
  std::string tlsCertPath, tlsKeyPath;
  ServerSettings settings;
};

/// The admin secret: the file's first line (surrounding blanks dropped). Throws when the file
/// cannot be read or holds nothing.
std::string ReadSecretFile(const std::filesystem::path& path);

}  // namespace vt::server
