// The backend's HTTP/1.1 layer on Boost.Beast: every connection is a chain of asynchronous
// operations on its own strand, so a slow or idle client costs a socket, not a thread.
#include "server/http_server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <random>
#include <cstring>
#include <sstream>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/core/log.h"

namespace vt::server {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using BeastRequest = http::request<http::string_body>;
using BeastResponse = http::response<http::string_body>;

class BeastRequestView final : public HttpRequest {
 public:
  explicit BeastRequestView(const BeastRequest& r) : r_(r) {
    method = std::string_view(r.method_string().data(), r.method_string().size());
    auto target = std::string_view(r.target().data(), r.target().size());
    path = target.substr(0, target.find('?'));
    body = r.body();
  }
  std::string_view Header(std::string_view name) const override {
    auto it = r_.find(beast::string_view(name.data(), name.size()));
    if (it == r_.end()) return {};
    return std::string_view(it->value().data(), it->value().size());
  }

 private:
  const BeastRequest& r_;
};

// The status for a request the parser refused, or 0 when the client went away or ran out of time.
int StatusForParseError(const beast::error_code& ec) {
  if (ec == http::error::body_limit) return 413;
  if (ec == http::error::header_limit) return 431;
  if (ec.category() == beast::error_code(http::error::bad_target).category() && ec != http::error::end_of_stream &&
      ec != http::error::partial_message)
    return 400;
  return 0;
}

// Two Content-Length headers (even equal ones), or one beside Transfer-Encoding: a proxy in
// front may have framed the body differently, so the request could smuggle another in.
bool FramingIsAmbiguous(const BeastRequest& r) {
  const auto lengths = r.count(http::field::content_length);
  return lengths > 1 || (lengths == 1 && r.count(http::field::transfer_encoding) > 0);
}

BeastResponse MakeResponse(const HttpResponse& r, unsigned version, bool keepAlive) {
  BeastResponse res{static_cast<http::status>(r.status), version};
  res.set(http::field::content_type, r.contentType);
  for (const auto& [name, value] : r.headers) res.set(name, value);
  res.body() = r.body;
  res.keep_alive(keepAlive);
  res.prepare_payload();
  return res;
}

// A client's own X-Request-Id is kept when it is short and plain (it ends up in the log);
// otherwise the server names the request itself.
std::string RequestId(const HttpRequest& req) {
  const std::string_view given = req.Header("X-Request-Id");
  const bool plain = !given.empty() && given.size() <= 64 &&
                     std::all_of(given.begin(), given.end(), [](char c) {
                       return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
                     });
  if (plain) return std::string(given);
  static const unsigned long long process = std::random_device{}();
  static std::atomic<unsigned long long> next{0};
  char id[40];
  std::snprintf(id, sizeof id, "%08llx-%llx", process & 0xffffffffULL, next.fetch_add(1) + 1);
  return id;
}

void LogAnswer(std::string_view method, std::string_view path, std::string_view id, std::string_view peer,
               const HttpResponse& r, Clock::time_point start) {
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  Log::Info("backend: {} {} {} {:.2f} ms error={} id={} client={}", method, path, r.status, ms, r.logCode, id, peer);
}

// Answers one complete request: the handler, or a 500 when it throws. The answer carries the
// request's id, so a player's report and the server's log line can be matched.
HttpResponse Answer(const BeastRequest& req, std::string peer, const HttpHandler& handler, Clock::time_point start) {
  BeastRequestView view(req);
  view.peer = std::move(peer);
  const std::string id = RequestId(view);
  HttpResponse res;
  try {
    handler(view, res);
  } catch (const std::exception& e) {
    Log::Error("backend: {} failed (id={}): {}", view.path, id, e.what());
    res = HttpResponse{500, R"({"error":5,"message":"the server could not complete the request"})"};
  }
  res.headers.emplace_back("X-Request-Id", id);
  LogAnswer(view.method, view.path, id, view.peer, res, start);
  return res;
}

HttpResponse ErrorAnswer(int status, const HttpErrorBody& errorBody) {
  HttpResponse res;
  res.status = status;
  if (errorBody) errorBody(res);
  return res;
}

}  // namespace

struct HttpServer::Impl {
  // Destroyed in reverse: the workers are joined first (Drain), then the io_contexts go
  // with every pending operation's connection, while the registry and TLS context those
  // connections touch on their way out still exist.
  HttpLimits limits;
  HttpHandler handler;
  HttpErrorBody errorBody;
  std::optional<net::ssl::context> ssl;
  int port = 0;
  std::atomic<bool> draining{false};
  std::atomic<int> open{0};
  std::once_flag drained;

  // Live connections, so a drain can close the idle ones; each closes itself otherwise.
  struct ConnectionBase {
    virtual ~ConnectionBase() = default;
    /// A reference that keeps the connection alive, or none when it is already going.
    virtual std::shared_ptr<void> Keep() = 0;
    virtual void CloseIfIdle() = 0;
  };
  std::mutex connectionsMutex;
  std::unordered_set<ConnectionBase*> connections;
  std::condition_variable allClosed;

  // One event loop per worker, each run by its own thread, and every connection on one of
  // them for its whole life: no locks between workers, no thread hand-offs mid-request.
  std::vector<std::unique_ptr<net::io_context>> loops;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> keepRunning;
  std::optional<tcp::acceptor> acceptor;
  size_t nextLoop = 0;
  std::vector<std::thread> workers;

  ~Impl() { Drain(); }

  void Register(ConnectionBase* c) {
    std::lock_guard lock(connectionsMutex);
    connections.insert(c);
  }
  void Unregister(ConnectionBase* c) {
    std::lock_guard lock(connectionsMutex);
    connections.erase(c);
    if (connections.empty()) allClosed.notify_all();
  }

  template <class Stream>
  class Connection;

  void Accept();
  void Drain();
};

// One client connection over a plain or TLS stream.
template <class Stream>
class HttpServer::Impl::Connection final : public HttpServer::Impl::ConnectionBase,
                                           public std::enable_shared_from_this<Connection<Stream>> {
 public:
  template <class... Args>
  Connection(Impl* server, Args&&... args) : server_(server), stream_(std::forward<Args>(args)...) {}

  ~Connection() override {
    --server_->open;
    server_->Unregister(this);
  }

  void Run() {
    server_->Register(this);
    net::dispatch(stream_.get_executor(), [self = this->shared_from_this()] { self->Begin(); });
  }

  std::shared_ptr<void> Keep() override { return this->weak_from_this().lock(); }

  void CloseIfIdle() override {
    net::post(stream_.get_executor(), [self = this->shared_from_this()] {
      if (self->idle_) Lowest(self->stream_).cancel();
    });
  }

 private:
  static beast::tcp_stream& Lowest(Stream& s) { return beast::get_lowest_layer(s); }
  const HttpLimits& L() const { return server_->limits; }

  void Begin() {
    beast::error_code ec;
    auto remote = Lowest(stream_).socket().remote_endpoint(ec);
    if (!ec) peer_ = remote.address().to_string();
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
      WaitForRequest();
    } else {
      Lowest(stream_).expires_after(L().requestDeadline);
      stream_.async_handshake(net::ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                if (!ec) self->WaitForRequest();
                              });
    }
  }

  // Between requests: wait for the next one's first byte for at most the idle time.
  void WaitForRequest() {
    if (server_->draining) return Close();
    if (buffer_.size() > 0) return ReadRequest();
    idle_ = true;
    Lowest(stream_).expires_after(L().idleKeepAlive);
    stream_.async_read_some(buffer_.prepare(4096), [self = this->shared_from_this()](beast::error_code ec, size_t n) {
      self->idle_ = false;
      if (ec) return self->Close();
      self->buffer_.commit(n);
      self->AckAtOnce();
      self->ReadRequest();
    });
  }

  // The whole request, headers and body, within one deadline from its first byte.
  void ReadRequest() {
    started_ = Clock::now();
    parser_.emplace();
    parser_->body_limit(L().maxBodyBytes);
    parser_->header_limit(static_cast<uint32_t>(L().maxHeaderBytes));
    Lowest(stream_).expires_after(L().requestDeadline);
    http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->Refuse(StatusForParseError(ec));
      self->Serve();
    });
  }

  void Serve() {
    const BeastRequest& req = parser_->get();
    if (FramingIsAmbiguous(req)) return Refuse(400);
    HttpResponse res = Answer(req, peer_, server_->handler, started_);
    ++answered_;
    bool keepAlive = req.keep_alive() && answered_ < L().maxRequestsPerConnection && !server_->draining;
    Write(MakeResponse(res, req.version(), keepAlive));
  }

  // A request the parser refused is answered (when it is worth answering) and ends the
  // connection: what follows it on the wire cannot be trusted to start a new request.
  void Refuse(int status) {
    if (status == 0) return Close();
    HttpResponse res = ErrorAnswer(status, server_->errorBody);
    std::string_view method = "-", path;
    std::string id;
    if (parser_ && parser_->is_header_done()) {
      BeastRequestView view(parser_->get());
      method = view.method;
      path = view.path;
      id = RequestId(view);
    } else {
      id = RequestId(BeastRequestView(BeastRequest{}));
    }
    res.headers.emplace_back("X-Request-Id", id);
    LogAnswer(method, path, id, peer_, res, started_);
    Write(MakeResponse(res, 11, false));
  }

  void Write(BeastResponse res) {
    response_ = std::move(res);
    Lowest(stream_).expires_after(L().requestDeadline);
    http::async_write(stream_, response_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
      if (ec || !self->response_.keep_alive()) return self->Close();
      self->WaitForRequest();
    });
  }

  // A client that sends headers and body in two writes holds the body back (Nagle) until the
  // headers are acknowledged, and Linux delays that acknowledgement up to 40 ms on a kept-alive
  // connection: acknowledge a request's first bytes at once.
  void AckAtOnce() {
    int one = 1;
    ::setsockopt(Lowest(stream_).socket().native_handle(), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
  }

  void Close() {
    beast::error_code ignored;
    Lowest(stream_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    Lowest(stream_).close();
  }

  Impl* server_;
  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  BeastResponse response_;
  Clock::time_point started_{};
  std::string peer_;
  int answered_ = 0;
  bool idle_ = false;
};

void HttpServer::Impl::Accept() {
  auto& loop = *loops[nextLoop++ % loops.size()];
  acceptor->async_accept(loop, [self = this](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || !self->acceptor->is_open()) return;
    if (!ec) {
      socket.set_option(tcp::no_delay(true), ec);
      if (++self->open > self->limits.maxConnections) {
        --self->open;
        socket.close(ec);
      } else if (self->ssl) {
        std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(self, std::move(socket), *self->ssl)->Run();
      } else {
        std::make_shared<Connection<beast::tcp_stream>>(self, std::move(socket))->Run();
      }
    }
    self->Accept();
  });
}

void HttpServer::Impl::Drain() {
  std::call_once(drained, [this] {
    draining = true;
    if (acceptor)
      net::post(acceptor->get_executor(), [this] {
        beast::error_code ignored;
        acceptor->close(ignored);
      });
    // Held while they are told, so none goes mid-way; told without the lock, as a connection
    // that ends takes it on its way out.
    std::vector<std::pair<ConnectionBase*, std::shared_ptr<void>>> live;
    {
      std::lock_guard lock(connectionsMutex);
      for (auto* c : connections)
        if (auto keep = c->Keep()) live.emplace_back(c, std::move(keep));
    }
    for (auto& [c, keep] : live) c->CloseIfIdle();
    live.clear();
    {
      std::unique_lock lock(connectionsMutex);
      allClosed.wait_for(lock, limits.drainTime, [&] { return connections.empty(); });
    }
    for (auto& loop : loops) loop->stop();
    for (auto& t : workers)
      if (t.joinable()) t.join();
  });
}

HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpServer::~HttpServer() = default;

std::unique_ptr<HttpServer> HttpServer::Start(const std::string& host, int port, const HttpLimits& limits,
                                              HttpHandler handler, HttpErrorBody errorBody, const Tls* tls,
                                              std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<HttpServer> {
    if (error) *error = why;
    return nullptr;
  };
  auto impl = std::make_unique<Impl>();
  impl->limits = limits;
  impl->handler = std::move(handler);
  impl->errorBody = std::move(errorBody);
  if (tls) {
    impl->ssl.emplace(net::ssl::context::tls_server);
    beast::error_code ec;
    impl->ssl->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                           net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1);
    impl->ssl->use_certificate_chain_file(tls->certPath, ec);
    if (!ec) impl->ssl->use_private_key_file(tls->keyPath, net::ssl::context::pem, ec);
    if (ec) return fail("cannot load the TLS certificate or key: " + ec.message());
  }
  beast::error_code ec;
  auto address = net::ip::make_address(host, ec);
  if (ec) return fail("cannot listen on " + host + ": not an IP address");
  tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  const int n = limits.workers < 1 ? 1 : limits.workers;
  for (int i = 0; i < n; ++i) {
    impl->loops.push_back(std::make_unique<net::io_context>(1));
    impl->keepRunning.push_back(net::make_work_guard(*impl->loops.back()));
  }
  impl->acceptor.emplace(*impl->loops[0]);
  impl->acceptor->open(endpoint.protocol(), ec);
  // SO_REUSEADDR only lets a restarted server bind over its old connections in TIME_WAIT;
  // without SO_REUSEPORT a second live server on the port fails to bind.
  if (!ec) impl->acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) impl->acceptor->bind(endpoint, ec);
  if (ec == net::error::address_in_use)
    return fail("port " + std::to_string(port) + " on " + host + " is already in use by another program");
  if (!ec) impl->acceptor->listen(net::socket_base::max_listen_connections, ec);
  if (ec) return fail("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
  impl->port = impl->acceptor->local_endpoint().port();
  impl->Accept();
  for (auto& loop : impl->loops) impl->workers.emplace_back([l = loop.get()] { l->run(); });
  return std::unique_ptr<HttpServer>(new HttpServer(std::move(impl)));
}

int HttpServer::Port() const { return impl_->port; }
void HttpServer::Drain() { impl_->Drain(); }
int HttpServer::OpenConnections() const { return impl_->open; }

std::string ServeBytes(std::string_view bytes, const HttpLimits& limits, const HttpHandler& handler,
                       const HttpErrorBody& errorBody) {
  std::string out;
  if (bytes.empty()) return out;
  beast::flat_buffer buffer;
  auto in = buffer.prepare(bytes.size());
  std::memcpy(in.data(), bytes.data(), bytes.size());
  buffer.commit(bytes.size());
  for (int answered = 0; buffer.size() > 0 && answered < limits.maxRequestsPerConnection;) {
    http::request_parser<http::string_body> parser;
    parser.eager(true);
    parser.body_limit(limits.maxBodyBytes);
    parser.header_limit(static_cast<uint32_t>(limits.maxHeaderBytes));
    beast::error_code ec;
    size_t used = parser.put(buffer.data(), ec);
    buffer.consume(used);
    if (!ec && !parser.is_done()) {
      parser.put_eof(ec);
      if (!ec && !parser.is_done()) ec = http::error::partial_message;
    }
    HttpResponse res;
    bool keepAlive = false;
    unsigned version = 11;
    if (!ec && FramingIsAmbiguous(parser.get())) ec = http::error::bad_content_length;
    if (ec) {
      int status = StatusForParseError(ec);
      if (status == 0) status = 400;
      res = ErrorAnswer(status, errorBody);
    } else {
      res = Answer(parser.get(), "127.0.0.1", handler, Clock::now());
      ++answered;
      keepAlive = parser.get().keep_alive();
      version = parser.get().version();
    }
    std::ostringstream s;
    s << MakeResponse(res, version, keepAlive);
    out += s.str();
    if (!keepAlive) break;
  }
  return out;
}

}  // namespace vt::server
