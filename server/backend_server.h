#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "server/server_settings.h"

namespace vt::server {

class Storage;
class IdentityVerifier;

/// The backend service: every route under "/api/vtr/" on one HTTP (or HTTPS) listener, with
/// storage behind the Storage interface. Runs its own request threads; usable in-process
/// (the game embeds it, tests start it on 127.0.0.1 with port 0).
class BackendServer {
 public:
  /// Opens the storage, seeds bots, binds and starts serving. Returns null and sets `error`
  /// when any step fails. Once it returns, the port accepts connections.
  static std::unique_ptr<BackendServer> Start(const ServerOptions& options, std::string* error = nullptr);
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  /// Stops listening and waits for the request threads; idempotent.
  void Stop();
  /// Blocks until Stop is called (from another thread or a signal handler's thread).
  void Wait();

  const std::string& Host() const;
  int Port() const;
  /// "http://HOST:PORT/api/vtr/" (https with TLS).
  std::string BaseUrl() const;
  Storage& GetStorage();
  /// Replaces the default first-use verifier (a real platform check, tests).
  void SetVerifier(std::unique_ptr<IdentityVerifier> verifier);
  /// Runs raw request bytes through the parsing, limits and routes a connection uses and
  /// returns the raw answers, without a socket (fuzzing).
  std::string AnswerBytes(std::string_view bytes);

  struct Impl;

 private:
  explicit BackendServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// Adds `perTank` bot challenges for every tank id, spread over ratings 0…999, unless that
/// many owner-less challenges exist already. Returns how many it added.
int SeedBotChallenges(Storage& storage, const ServerSettings& settings, int perTank);

}  // namespace vt::server
