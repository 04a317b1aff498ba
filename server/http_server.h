#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vt::server {

/// How the HTTP layer treats connections. A connection costs a socket and a buffer, never a
/// worker: workers only run while a complete request is being answered.
struct HttpLimits {
  size_t maxBodyBytes = 1 << 20;
  size_t maxHeaderBytes = 16 * 1024;
  /// From a request's first byte to its last (headers and body): a client that trickles is cut.
  std::chrono::milliseconds requestDeadline{10000};
  /// How long a kept-alive connection may sit between requests.
  std::chrono::milliseconds idleKeepAlive{5000};
  /// Answers on one connection before it is closed (the client reconnects).
  int maxRequestsPerConnection = 1000;
  /// Open connections beyond this are closed as soon as they are accepted.
  int maxConnections = 20000;
  /// On Drain: how long requests already accepted get to finish.
  std::chrono::milliseconds drainTime{5000};
  int workers = 4;
};

/// One complete request as the handler sees it.
class HttpRequest {
 public:
  virtual ~HttpRequest() = default;
  std::string_view method, path, body;
  /// The client's address as the socket reports it (a proxy's, behind one).
  std::string peer;
  /// The header's value, empty when absent.
  virtual std::string_view Header(std::string_view name) const = 0;
};

struct HttpResponse {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  /// Added to the access log line (the handler's own outcome code), -1 for none.
  int logCode = -1;
  /// Extra headers of the answer (Retry-After).
  std::vector<std::pair<std::string, std::string>> headers = {};
};

/// Fills the answer to a request.
using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;
/// Fills the body of an answer the layer gives itself (400, 404, 413, 431).
using HttpErrorBody = std::function<void(HttpResponse&)>;

/// An event-driven HTTP/1.1 listener (plain or TLS) with a fixed set of worker threads.
class HttpServer {
 public:
  struct Tls {
    std::string certPath, keyPath;
  };
  /// Binds (never sharing a port with another process) and starts serving; null with
  /// `error` set when the address is taken, the certificate unreadable or the bind fails.
  static std::unique_ptr<HttpServer> Start(const std::string& host, int port, const HttpLimits& limits,
                                           HttpHandler handler, HttpErrorBody errorBody, const Tls* tls,
                                           std::string* error);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int Port() const;
  /// Stops accepting, closes idle connections, lets requests already begun finish (each
  /// answered with "Connection: close") for up to the drain time, then stops. Idempotent.
  void Drain();
  /// Open connections right now (tests, the bench).
  int OpenConnections() const;

  struct Impl;

 private:
  explicit HttpServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// Runs raw request bytes through the same parsing, limits and handler a connection uses, and
/// returns the raw answers (several for pipelined requests). For fuzzing and byte-exact tests.
std::string ServeBytes(std::string_view bytes, const HttpLimits& limits, const HttpHandler& handler,
                       const HttpErrorBody& errorBody);

}  // namespace vt::server
