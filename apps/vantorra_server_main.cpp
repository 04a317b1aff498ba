// vantorra-server: the backend service on its own.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <string>
#include <thread>

#include "apps/command_line.h"
#include "engine/core/crash_handler.h"
#include "engine/core/log.h"
#include "server/backend_server.h"

// Runs the backend as a foreground process. The command line is parsed first, then the settings
// and the secret file are read, and all of it goes into one ServerOptions for
// BackendServer::Start. After that the main thread only waits for SIGINT or SIGTERM and stops the
// server when one arrives. Exit code 2 marks a usage error, 1 a settings, secret or start failure,
// 0 a normal stop.
int main(int argc, char** argv) {
  vt::Log::SetLevelFromEnvironment();
  vt::CrashHandler::Install({});
  CLI::App cli{"Vantorra backend service"};
  std::string host = "127.0.0.1", db = "sqlite:vantorra.db", adminSecretFile, tlsCert, tlsKey, config;
  int port = 8080, seedBots = 0;
  vt::apps::AddVersion(cli);
  cli.add_option("--host", host, "address to listen on");
  cli.add_option("--port", port, "port to listen on (0: any free port)")->check(CLI::Range(0, 65535));
  cli.add_option("--db", db, "sqlite:PATH or postgresql://…")
      ->check(CLI::Validator(
          [](std::string& url) -> std::string {
            // The scheme must open the value and have something after it: sqlite:a.db passes, a
            // bare sqlite: is refused.
            for (const char* scheme : {"sqlite:", "postgresql://", "postgres://"})
              if (url.rfind(scheme, 0) == 0 && url.size() > std::string_view(scheme).size()) return {};
            return "'" + url + "' is neither sqlite:PATH nor postgresql://…";
          },
          "DB"));
  cli.add_option("--seed-bots", seedBots, "bot challenges to seed per tank, over ratings 0…999")
      ->check(CLI::Range(0, 10000));
  cli.add_option("--admin-secret-file", adminSecretFile, "file holding the admin secret");
  auto* cert = cli.add_option("--tls-cert", tlsCert, "TLS certificate (PEM)");
  auto* key = cli.add_option("--tls-key", tlsKey, "TLS private key (PEM)");
  cli.add_option("--config", config, "settings file (default: assets/config/backend.json)");
  // Each option requires the other, so a certificate without its key, or the reverse, ends in
  // Parse as a usage error.
  cert->needs(key);
  key->needs(cert);
  if (auto code = vt::apps::Parse(cli, argc, argv)) return *code;

  vt::server::ServerOptions options;
  try {
    options.settings = vt::server::ServerSettings::Load(config.empty() ? vt::server::ServerSettings::DefaultPath()
                                                                       : std::filesystem::path(config));
    if (!adminSecretFile.empty()) options.adminSecret = vt::server::ReadSecretFile(adminSecretFile);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vantorra-server: %s\n", e.what());
    return 1;
  }
  options.host = host;
  options.port = port;
  options.database = db;
  options.seedBotsPerTank = seedBots;
  options.tlsCertPath = tlsCert;
  options.tlsKeyPath = tlsKey;

  // Signals are taken by one waiting thread, so the request threads never see them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Threads inherit the signal mask of their creator, so this has to come before Start; sigwait
  // also needs the signals blocked.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::string error;
  auto server = vt::server::BackendServer::Start(options, &error);
  if (!server) {
    std::fprintf(stderr, "vantorra-server: %s\n", error.c_str());
    return 1;
  }
  std::printf("listening on %s:%d\n", server->Host().c_str(), server->Port());
  // Into a pipe or file stdout is fully buffered, so without the flush a waiting parent process
  // would not see the port.
  std::fflush(stdout);

  int received = 0;
  sigwait(&signals, &received);
  server->Stop();
  return 0;
}
