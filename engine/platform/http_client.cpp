/*
 * Runs blocking HTTP exchanges on a small pool of threads and hands each result to a queue, whose
 * polling thread runs the callback. Send queues a job and may start a worker; WorkerLoop takes the
 * job, Exchange performs it and Deliver posts the outcome. The jobs, the running clients, the idle
 * count and the stopping flag are shared under one mutex. Closures already posted hold the shared
 * state, so they can still check the alive flag after the client is gone.
 */
#include "engine/platform/http_client.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/main_thread_queue.h"

namespace vt {

const char* HttpErrorName(HttpError e) {
  switch (e) {
    case HttpError::None: return "None";
    case HttpError::InvalidUrl: return "InvalidUrl";
    case HttpError::Connection: return "Connection";
    case HttpError::Timeout: return "Timeout";
    case HttpError::Transfer: return "Transfer";
    case HttpError::Ssl: return "Ssl";
    case HttpError::Canceled: return "Canceled";
  }
  return "Unknown";
}

namespace {
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // The sizes are compared first, so std::equal cannot read past the end of b. The casts are
  // needed because tolower takes unsigned char values, and a plain char may be negative.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

std::string HttpResponse::Header(std::string_view name) const {
  // The first match wins when a header came more than once; an absent header looks the same as an
  // empty one.
  for (auto& [k, v] : headers)
    if (EqualsIgnoreCase(k, name)) return v;
  return {};
}

namespace {

constexpr float kDefaultConnectSeconds = 10;
constexpr float kDefaultReadSeconds = 30;

struct SplitUrl {
  std::string schemeHostPort;  // "http://host:port"
  std::string path;            // "/api/vtr/route?x=1"
};

// Cuts the address at the first slash after the host: "host:80/a?x=1" behind the scheme splits
// into "host:80" and "/a?x=1". With no slash the path becomes "/". Only lowercase http and https
// pass, and an empty host is refused.
bool Split(const std::string& url, SplitUrl& out) {
  auto schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return false;
  std::string scheme = url.substr(0, schemeEnd);
  if (scheme != "http" && scheme != "https") return false;
  auto hostStart = schemeEnd + 3;
  auto pathStart = url.find('/', hostStart);
  std::string hostPort = url.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
  if (hostPort.empty()) return false;
  out.schemeHostPort = scheme + "://" + hostPort;
  out.path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
  return true;
}

std::chrono::microseconds Micros(float seconds) {
  return std::chrono::microseconds(static_cast<int64_t>(static_cast<double>(seconds) * 1e6));
}

}  // namespace

struct HttpClient::Shared {
  struct Job {
    HttpRequest request;
    Callback callback;
  };
  // Not owned: it must outlive the workers, which post to it.
  MainThreadQueue* queue = nullptr;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  std::vector<std::thread> workers;
  std::set<httplib::Client*> running;  // exchanges in progress, stopped on shutdown
  bool stopping = false;
  // Atomic because posted closures read it without taking the mutex.
  std::atomic<bool> alive{true};
  std::atomic<int> inFlight{0};
  int maxWorkers = 4;
  // Weak, since a strong pointer to itself would keep the object from ever being freed.
  std::weak_ptr<Shared> weakSelf;
  size_t idle = 0;  // workers waiting for a job

  void WorkerLoop();
  HttpResponse Exchange(const HttpRequest& request);
  void Deliver(std::shared_ptr<Shared> self, Callback callback, HttpResponse response);
};

HttpResponse HttpClient::Shared::Exchange(const HttpRequest& req) {
  HttpResponse res;
  SplitUrl url;
  if (!Split(req.url, url)) {
    res.error = HttpError::InvalidUrl;
    res.errorMessage = "not an http(s) address";
    return res;
  }
  httplib::Client cli(url.schemeHostPort);
  if (!cli.is_valid()) {
    res.error = HttpError::InvalidUrl;
    res.errorMessage = "unsupported address";
    return res;
  }
  // A positive request time-out serves connecting, reading and writing alike. Each limit applies
  // to its own phase, so a whole exchange may last longer than that number of seconds.
  float connectSeconds = req.timeoutSeconds > 0 ? req.timeoutSeconds : kDefaultConnectSeconds;
  float readSeconds = req.timeoutSeconds > 0 ? req.timeoutSeconds : kDefaultReadSeconds;
  cli.set_connection_timeout(Micros(connectSeconds));
  cli.set_read_timeout(Micros(readSeconds));
  cli.set_write_timeout(Micros(readSeconds));
  cli.set_keep_alive(false);
  // A Content-Type among the headers replaces the request's own, rather than sending two.
  std::string contentType = req.contentType;
  httplib::Headers headers;
  for (auto& [k, v] : req.headers) {
    if (EqualsIgnoreCase(k, "Content-Type")) contentType = v;
    else headers.emplace(k, v);
  }

  {
    // The test and the insert share one lock, so no client joins the set after the destructor has
    // set stopping and walked through it.
    std::lock_guard lock(mutex);
    if (stopping) {
      res.error = HttpError::Canceled;
      return res;
    }
    running.insert(&cli);
  }
  auto started = std::chrono::steady_clock::now();
  // Any method other than "POST" goes out as a GET, without the body.
  httplib::Result r = req.method == "POST"
                          ? cli.Post(url.path, headers, req.body, contentType.c_str())
                          : cli.Get(url.path, headers);
  float elapsed = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
  bool canceled;
  {
    // The pointer must leave the set before cli is destroyed on return, because the destructor
    // calls stop through the pointers it finds there.
    std::lock_guard lock(mutex);
    running.erase(&cli);
    canceled = stopping;
  }

  if (r) {
    res.status = r->status;
    res.body = std::move(r->body);
    for (auto& [k, v] : r->headers) res.headers.emplace_back(k, v);
    return res;
  }
  res.errorMessage = httplib::to_string(r.error());
  switch (r.error()) {
    case httplib::Error::Connection:
      // A connect that ran out its time is a time-out, not a refusal.
      res.error = elapsed >= connectSeconds * 0.95f ? HttpError::Timeout : HttpError::Connection;
      break;
    case httplib::Error::ConnectionTimeout: res.error = HttpError::Timeout; break;
    case httplib::Error::Read:
      // A read error from 95% of the limit onward counts as a time-out, an earlier one as a broken
      // transfer. With the default 30 s the border is 28.5 s, measured from the start of the
      // exchange, connecting included.
      res.error = elapsed >= readSeconds * 0.95f ? HttpError::Timeout : HttpError::Transfer;
      break;
    case httplib::Error::Canceled: res.error = HttpError::Canceled; break;
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLLoadingCerts:
    case httplib::Error::SSLServerVerification: res.error = HttpError::Ssl; break;
    default: res.error = HttpError::Transfer; break;
  }
  // A stopped client can report some other error, so the shutdown flag has the last word.
  if (canceled) res.error = HttpError::Canceled;
  return res;
}

void HttpClient::Shared::Deliver(std::shared_ptr<Shared> self, Callback callback, HttpResponse response) {
  queue->Post([self = std::move(self), cb = std::move(callback), r = std::move(response)]() {
    // A closure still queued when the client is destroyed ends here, without touching the
    // callback.
    if (!self->alive.load()) return;
    // Counted down before the callback runs, so InFlight called from inside it no longer includes
    // this request.
    self->inFlight.fetch_sub(1);
    if (cb) cb(r);
  });
}

void HttpClient::Shared::WorkerLoop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex);
      // Changed only with the mutex held. The wait releases the mutex while sleeping, so Send can
      // read how many workers are free.
      ++idle;
      wake.wait(lock, [&] { return stopping || !jobs.empty(); });
      --idle;
      if (stopping) return;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    HttpResponse res = Exchange(job.request);
    if (res.error != HttpError::None && res.error != HttpError::Canceled)
      Log::Debug("HTTP {} {} failed: {} ({})", job.request.method, job.request.url, HttpErrorName(res.error),
                 res.errorMessage);
    {
      // Checked again because shutdown may have begun during the exchange; the result is then
      // dropped.
      std::lock_guard lock(mutex);
      if (stopping) return;
    }
    if (auto self = weakSelf.lock()) Deliver(std::move(self), std::move(job.callback), std::move(res));
  }
}

HttpClient::HttpClient(MainThreadQueue* queue, int workers) : shared_(std::make_shared<Shared>()) {
  shared_->queue = queue ? queue : &MainThreadQueue::Shared();
  // At least one worker is allowed even for zero or a negative count, or queued jobs would never
  // run. No thread starts here; Send adds them on demand.
  shared_->maxWorkers = std::max(1, workers);
  shared_->weakSelf = shared_;
}

HttpClient::~HttpClient() {
  shared_->alive = false;
  {
    std::lock_guard lock(shared_->mutex);
    // Set under the mutex, so a worker cannot test the flag, miss the change and then sleep
    // through the notification.
    shared_->stopping = true;
    shared_->jobs.clear();
    // Unblocks exchanges waiting on a socket; a connect in progress ends at its time-out.
    for (auto* cli : shared_->running) cli->stop();
  }
  shared_->wake.notify_all();
  // Joined with the mutex released, because the workers need it to see the flag and leave.
  for (auto& t : shared_->workers) t.join();
}

void HttpClient::Send(HttpRequest request, Callback callback) {
  Shared& s = *shared_;
  // Counted before queueing, so a quick completion cannot take the counter below zero.
  s.inFlight.fetch_add(1);
  std::lock_guard lock(s.mutex);
  // Pushed before the size test, so the new job counts: with one idle worker and one job already
  // waiting, this makes two jobs and a thread is added if the bound allows.
  s.jobs.push_back({std::move(request), std::move(callback)});
  // One more worker while the waiting ones cannot take every queued job, up to the bound.
  if (s.workers.size() < static_cast<size_t>(s.maxWorkers) && s.jobs.size() > s.idle)
    s.workers.emplace_back([raw = &s] { raw->WorkerLoop(); });
  // Waking one worker is enough for one job. A thread started just now tests the queue before it
  // sleeps, so it does not depend on this signal.
  s.wake.notify_one();
}

void HttpClient::Get(std::string url, HttpHeaders headers, Callback callback, float timeoutSeconds) {
  HttpRequest r;
  r.method = "GET";
  r.url = std::move(url);
  r.headers = std::move(headers);
  r.timeoutSeconds = timeoutSeconds;
  Send(std::move(r), std::move(callback));
}

void HttpClient::Post(std::string url, std::string jsonBody, HttpHeaders headers, Callback callback,
                      float timeoutSeconds) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.body = std::move(jsonBody);
  r.headers = std::move(headers);
  r.timeoutSeconds = timeoutSeconds;
  Send(std::move(r), std::move(callback));
}

void HttpClient::DownloadImage(std::string url, BytesCallback callback, float timeoutSeconds) {
  // The bytes are passed on even when ok is false: a 404 brings whatever body the server sent with
  // it.
  Get(std::move(url), {}, [cb = std::move(callback)](const HttpResponse& r) {
    if (cb) cb(r.Ok(), r.body);
  }, timeoutSeconds);
}

int HttpClient::InFlight() const { return shared_->inFlight.load(); }

}  // namespace vt
