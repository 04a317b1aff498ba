/*
 * Builds the server's settings from a JSON file laid over the defaults in ServerSettings, finds
 * that file when no path is given, and reads a secret kept in a separate file. Loading is strict:
 * a wrong type or an unknown member stops it with an error that names the file. A few values are
 * filled in or checked once all members are read, because they depend on others.
 */
#include "server/server_settings.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

namespace vt::server {
namespace {

// Reads one member if present and notes its name as known, so a misspelt key is caught.
template <class T>
void Take(const nlohmann::json& j, const char* key, T& out, const std::filesystem::path& path,
          std::set<std::string>& known) {
  known.insert(key);
  auto it = j.find(key);
  // An absent member leaves the default in place.
  if (it == j.end()) return;
  try {
    // The library's error does not say which file was being read, so it is replaced by one with
    // the path and the member.
    out = it->get<T>();
  } catch (const nlohmann::json::exception&) {
    throw std::runtime_error(path.string() + ": member \"" + key + "\" has the wrong type");
  }
}

}  // namespace

ServerSettings ServerSettings::Load(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // With exceptions off, malformed text gives a discarded value, which is not an object, so the
  // next check catches both bad syntax and a file holding, say, an array.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) throw std::runtime_error(path.string() + " is not a JSON object");
  ServerSettings s;
  // Filled by the Take calls and compared with the file's members afterwards. A new setting needs
  // its own Take line, or a file that uses it is refused.
  std::set<std::string> known;
  Take(j, "sessionLifetimeSeconds", s.sessionLifetimeSeconds, path, known);
  Take(j, "maxBodyBytes", s.maxBodyBytes, path, known);
  Take(j, "threads", s.threads, path, known);
  Take(j, "requestDeadlineMs", s.requestDeadlineMs, path, known);
  Take(j, "idleKeepAliveMs", s.idleKeepAliveMs, path, known);
  Take(j, "maxRequestsPerConnection", s.maxRequestsPerConnection, path, known);
  Take(j, "maxConnections", s.maxConnections, path, known);
  Take(j, "drainMs", s.drainMs, path, known);
  Take(j, "databaseConnections", s.databaseConnections, path, known);
  Take(j, "nameLengthMin", s.nameLengthMin, path, known);
  Take(j, "nameLengthMax", s.nameLengthMax, path, known);
  Take(j, "identityLengthMax", s.identityLengthMax, path, known);
  Take(j, "credentialLengthMax", s.credentialLengthMax, path, known);
  Take(j, "boosterIdLengthMax", s.boosterIdLengthMax, path, known);
  Take(j, "levelMax", s.levelMax, path, known);
  Take(j, "skinMax", s.skinMax, path, known);
  Take(j, "cardCountMax", s.cardCountMax, path, known);
  Take(j, "actualRatingMax", s.actualRatingMax, path, known);
  Take(j, "maxChallengesPerRequest", s.maxChallengesPerRequest, path, known);
  Take(j, "ratingWindows", s.ratingWindows, path, known);
  Take(j, "tankIds", s.tankIds, path, known);
  Take(j, "countryHeader", s.countryHeader, path, known);
  Take(j, "trustedProxies", s.trustedProxies, path, known);
  Take(j, "defaultCountryCode", s.defaultCountryCode, path, known);
  Take(j, "signInPerMinute", s.signInPerMinute, path, known);
  Take(j, "signInBurst", s.signInBurst, path, known);
  Take(j, "writesPerMinute", s.writesPerMinute, path, known);
  Take(j, "writesBurst", s.writesBurst, path, known);
  Take(j, "botNames", s.botNames, path, known);
  Take(j, "botCountries", s.botCountries, path, known);
  Take(j, "embeddedBotsPerTank", s.embeddedBotsPerTank, path, known);
  Take(j, "botTankLevelMax", s.botTankLevelMax, path, known);
  Take(j, "botBoosterLevelMax", s.botBoosterLevelMax, path, known);
  Take(j, "achievementIds", s.achievementIds, path, known);
  Take(j, "leaderboardScoreMax", s.leaderboardScoreMax, path, known);
  Take(j, "leaderboardRowsMax", s.leaderboardRowsMax, path, known);
  for (const auto& [key, value] : j.items())
    if (!known.contains(key)) throw std::runtime_error(path.string() + ": unknown member \"" + key + "\"");
  // An empty list in the file is replaced as well as an absent one with no default, so there is
  // always a name to pick.
  if (s.botNames.empty()) s.botNames = {"Bot"};
  // Has to come after defaultCountryCode is read, or the file's value would be missed.
  if (s.botCountries.empty()) s.botCountries = {s.defaultCountryCode};
  if (s.maxBodyBytes == 0) throw std::runtime_error(path.string() + ": maxBodyBytes must be positive");
  return s;
}

// Tries the environment variable, then the installed layout, then the source tree. It does not
// check that the file exists; Load reports that.
std::filesystem::path ServerSettings::DefaultPath() {
  // A variable set to an empty text counts as unset.
  if (const char* dir = std::getenv("VANTORRA_ASSETS_DIR"); dir && *dir)
    return std::filesystem::path(dir) / "config" / "backend.json";
  // Installed as <prefix>/bin/vantorra-server: the copy under <prefix>/share.
  std::error_code ec;
  // For /usr/local/bin/vantorra-server this gives
  // /usr/local/share/vantorra/assets/config/backend.json. The error code keeps a system without
  // /proc from throwing, and a program outside a bin directory falls through to the source tree.
  if (const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec); !ec && exe.parent_path().filename() == "bin")
    return exe.parent_path().parent_path() / "share" / "vantorra" / "assets" / "config" / "backend.json";
  return std::filesystem::path(VT_SOURCE_DIR) / "assets" / "config" / "backend.json";
}

std::string ReadSecretFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the admin secret file " + path.string());
  std::string line;
  // Only the first line counts: if it is blank, the file is refused even when later lines hold
  // text.
  std::getline(in, line);
  auto first = line.find_first_not_of(" \t\r\n");
  auto last = line.find_last_not_of(" \t\r\n");
  if (first == std::string::npos) throw std::runtime_error("the admin secret file " + path.string() + " is empty");
  // Spaces and a carriage return at the ends are dropped, while inner spaces stay. In " abc "
  // first is 1 and last is 3, so 3 characters are kept.
  return line.substr(first, last - first + 1);
}

}  // namespace vt::server
