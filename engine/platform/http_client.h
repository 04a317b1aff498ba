#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/engine_system.h"

namespace vt {

class MainThreadQueue;

/// What went wrong below HTTP; an answer with any status code (404, 500) is `None`.
enum class HttpError : uint8_t {
  None,
  InvalidUrl,  // not "http://host[:port]/path" or "https://…"
  Connection,  // refused, unreachable, unknown host
  Timeout,     // no connection or no answer within the time-out
  Transfer,    // the connection broke while sending or reading
  Ssl,
  Canceled,    // the client was shut down
};
const char* HttpErrorName(HttpError e);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  HttpHeaders headers;
  std::string body;  // POST body (JSON text, usually)
  std::string contentType = "application/json";
  /// Connection and read time-out in seconds; 0 = the defaults (connect 10 s, read 30 s).
  float timeoutSeconds = 0;
};

struct HttpResponse {
  /// The HTTP status code; 0 when no answer arrived (see error).
  int status = 0;
  std::string body;  // bytes as received (text or an image)
  HttpHeaders headers;
  HttpError error = HttpError::None;
  std::string errorMessage;

  bool TransportOk() const { return error == HttpError::None; }
  /// An answer arrived with a 2xx status.
  bool Ok() const { return error == HttpError::None && status >= 200 && status < 300; }
  std::string Header(std::string_view name) const;
};

/// HTTP requests on worker threads; each completion runs on the main thread, through a
/// MainThreadQueue, in the frame after the exchange finishes. Several requests may be
/// outstanding at once. Destroying the client cancels what is in flight: no callback of a
/// destroyed client ever runs.
class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;
  using BytesCallback = std::function<void(bool ok, const std::string& bytes)>;

  /// `queue` defaults to MainThreadQueue::Shared(); `workers` bounds parallel exchanges.
  explicit HttpClient(MainThreadQueue* queue = nullptr, int workers = 4);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  void Send(HttpRequest request, Callback callback);
  void Get(std::string url, HttpHeaders headers, Callback callback, float timeoutSeconds = 0);
  void Post(std::string url, std::string jsonBody, HttpHeaders headers, Callback callback,
            float timeoutSeconds = 0);
  /// GET of raw bytes (an image to decode); ok only for a 2xx answer.
  void DownloadImage(std::string url, BytesCallback callback, float timeoutSeconds = 30);

  /// Requests sent whose callback has not run yet.
  int InFlight() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace vt
