#include "server/server_settings.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace vt::server {
namespace {

template <class T>
void Take(const nlohmann::json& j, const char* key, T& out, const std::filesystem::path& path) {
  auto it = j.find(key);
  if (it == j.end()) return;
  try {
    out = it->get<T>();
  } catch (const nlohmann::json::exception&) {
    throw std::runtime_error(path.string() + ": member \"" + key + "\" has the wrong type");
  }
}

}  // namespace

ServerSettings ServerSettings::Load(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) throw std::runtime_error(path.string() + " is not a JSON object");
  ServerSettings s;
  Take(j, "sessionLifetimeSeconds", s.sessionLifetimeSeconds, path);
  Take(j, "maxBodyBytes", s.maxBodyBytes, path);
  Take(j, "threads", s.threads, path);
  Take(j, "requestDeadlineMs", s.requestDeadlineMs, path);
  Take(j, "idleKeepAliveMs", s.idleKeepAliveMs, path);
  Take(j, "maxRequestsPerConnection", s.maxRequestsPerConnection, path);
  Take(j, "maxConnections", s.maxConnections, path);
  Take(j, "drainMs", s.drainMs, path);
  Take(j, "databaseConnections", s.databaseConnections, path);
  Take(j, "nameLengthMin", s.nameLengthMin, path);
  Take(j, "nameLengthMax", s.nameLengthMax, path);
  Take(j, "identityLengthMax", s.identityLengthMax, path);
  Take(j, "credentialLengthMax", s.credentialLengthMax, path);
  Take(j, "boosterIdLengthMax", s.boosterIdLengthMax, path);
  Take(j, "levelMax", s.levelMax, path);
  Take(j, "skinMax", s.skinMax, path);
  Take(j, "cardCountMax", s.cardCountMax, path);
  Take(j, "actualRatingMax", s.actualRatingMax, path);
  Take(j, "maxChallengesPerRequest", s.maxChallengesPerRequest, path);
  Take(j, "ratingWindows", s.ratingWindows, path);
  Take(j, "tankIds", s.tankIds, path);
  Take(j, "countryHeader", s.countryHeader, path);
  Take(j, "trustedProxies", s.trustedProxies, path);
  Take(j, "defaultCountryCode", s.defaultCountryCode, path);
  Take(j, "botNames", s.botNames, path);
  Take(j, "botCountries", s.botCountries, path);
  Take(j, "embeddedBotsPerTank", s.embeddedBotsPerTank, path);
  Take(j, "botTankLevelMax", s.botTankLevelMax, path);
  Take(j, "botBoosterLevelMax", s.botBoosterLevelMax, path);
  if (s.botNames.empty()) s.botNames = {"Bot"};
  if (s.botCountries.empty()) s.botCountries = {s.defaultCountryCode};
  if (s.maxBodyBytes == 0) throw std::runtime_error(path.string() + ": maxBodyBytes must be positive");
  return s;
}

std::filesystem::path ServerSettings::DefaultPath() {
  if (const char* dir = std::getenv("VANTORRA_ASSETS_DIR"); dir && *dir)
    return std::filesystem::path(dir) / "config" / "backend.json";
  return std::filesystem::path(VT_SOURCE_DIR) / "assets" / "config" / "backend.json";
}

std::string ReadSecretFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the admin secret file " + path.string());
  std::string line;
  std::getline(in, line);
  auto first = line.find_first_not_of(" \t\r\n");
  auto last = line.find_last_not_of(" \t\r\n");
  if (first == std::string::npos) throw std::runtime_error("the admin secret file " + path.string() + " is empty");
  return line.substr(first, last - first + 1);
}

}  // namespace vt::server
