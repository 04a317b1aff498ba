/*
 * Decides which backend the game talks to and, when that is the in-process one, runs it.
 * ResolveBackendBaseUrl weighs the command line against the config file and either returns an
 * address or calls EmbeddedBackend::Start. One server object is shared by all of EmbeddedBackend's
 * methods, so repeated starts reuse it until Stop.
 */
#include "game/online/embedded_backend.h"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/paths.h"
#include "game/wire/backend_records.h"
#include "server/backend_server.h"

namespace vt {
namespace {
// Holds the single server; null means not running.
std::unique_ptr<server::BackendServer>& Server() {
  static std::unique_ptr<server::BackendServer> s;
  return s;
}

std::string WithApiPath(std::string url) {
  if (url.empty()) return url;
  auto scheme = url.find("://");
  auto pathStart = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (pathStart == std::string::npos) return url + std::string(kBackendApiPath);
  if (url.back() != '/') url += '/';
  return url;
}
}  // namespace

std::string EmbeddedBackend::Start() {
  auto& s = Server();
  if (s) return s->BaseUrl();
  server::ServerOptions options;
  try {
    options.settings = server::ServerSettings::Load(Paths::Assets() / "config" / "backend.json");
  } catch (const std::exception& e) {
    Log::Warn("embedded backend: {}; using built-in settings", e.what());
  }
  // These assignments come after loading so that they win over the file's values.
  options.host = "127.0.0.1";
  // Port 0 lets the system pick a free port, so the address is known only from the started server.
  options.port = 0;
  options.database = "sqlite:" + (Paths::Persistent() / "backend.db").string();
  options.seedBotsPerTank = options.settings.embeddedBotsPerTank;
  options.settings.threads = 8;  // one player: a few request threads are plenty
  options.settings.databaseConnections = 2;
  std::string error;
  s = server::BackendServer::Start(options, &error);
  if (!s) {
    Log::Error("embedded backend could not start: {}", error);
    return {};
  }
  Log::Info("embedded backend listening on {}:{}", s->Host(), s->Port());
  return s->BaseUrl();
}

void EmbeddedBackend::Stop() { Server().reset(); }
bool EmbeddedBackend::Running() { return Server() != nullptr; }

std::string ResolveBackendBaseUrl(std::string_view commandLine) {
  std::string chosen(commandLine);
  if (chosen.empty()) {
    std::ifstream in(Paths::Assets() / "config" / "online.json");
    // Parsing without exceptions turns a missing or malformed file into a non-object, which leads
    // to the embedded backend.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object() && j.contains("backendUrl") && j["backendUrl"].is_string()) chosen = j["backendUrl"];
  }
  if (chosen == "none") return {};
  if (chosen.empty() || chosen == "embedded") return EmbeddedBackend::Start();
  return WithApiPath(chosen);
}

}  // namespace vt
