/*
 * Sends requests from an HttpClient to a real server in the same process and checks what comes
 * back. Finished exchanges go into a MainThreadQueue, and their callbacks run when a frame of the
 * Application polls it, so a test has to keep ticking frames until its answers are in. The tests
 * cover success, HTTP errors, refused connections, time-outs, binary bodies and a client destroyed
 * with work pending. The server answers on threads of its own, and the flag that holds back the
 * slow route is shared with them under a mutex.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/app/application.h"
#include "engine/core/time.h"
#include "engine/platform/http_client.h"
#include "engine/platform/main_thread_queue.h"

namespace vt {
namespace {

using namespace std::chrono_literals;

/// A real cpp-httplib server on 127.0.0.1 with an echo route, a binary route and a route that
/// answers only when the test lets it (for time-outs, without sleeping).
class HttpServerFixture : public ::testing::Test {
 protected:
  httplib::Server server;
  std::thread thread;
  int port = 0;
  // Guards released, which the test thread writes and the handler of /hang reads.
  std::mutex mutex;
  std::condition_variable release;
  bool released = false;
  std::string base;

  void SetUp() override {
    server.Post("/api/vtr/echo", [](const httplib::Request& req, httplib::Response& res) {
      // The request body goes in unquoted, so it must be JSON itself for the reply to be valid.
      // The "types" count shows whether a Content-Type header was sent twice.
      res.set_content(R"({"got":)" + req.body + R"(,"type":")" + req.get_header_value("Content-Type") +
                          R"(","accept":")" + req.get_header_value("Accept") + R"(","types":)" +
                          std::to_string(req.get_header_value_count("Content-Type")) + "}",
                      "application/json");
    });
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    server.Get("/image.png", [](const httplib::Request&, httplib::Response& res) {
      // The length is given because the data contains a zero byte, where a plain C string would
      // end.
      res.set_content(std::string("\x89PNG\0\x01\x02", 7), "image/png");
    });
    server.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex);
      // The predicate lets a handler that arrives after the release return at once, and the 10 s
      // cap frees it even if nobody signals.
      release.wait_for(lock, 10s, [&] { return released; });
      res.set_content("late", "text/plain");
    });
    // Binding before the thread starts makes the port known by the time base is built from it.
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
    base = "http://127.0.0.1:" + std::to_string(port);
  }
  void TearDown() override {
    {
      // The slow route is released before the server stops; otherwise the join could wait for a
      // handler still parked in /hang.
      std::lock_guard lock(mutex);
      released = true;
    }
    release.notify_all();
    server.stop();
    thread.join();
  }
};

/// Steps frames of a real Application, whose frame polls the queue, until `done` or a
/// bounded real-time wait on the network runs out.
struct FrameLoop {
  Application app;
  MainThreadQueue queue;
  FrameLoop() { app.AddSystem(&queue); }
  // done is checked again after each frame and before the deadline, so an answer delivered by the
  // last frame still counts. The short wait inside keeps the loop from spinning while the network
  // is idle.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      queue.WaitForWork(20ms);
      app.Tick(1.f / 60.f);
    }
    return true;
  }
};

// Port 0 in the zeroed address asks the system for a free port, and getsockname then tells which
// one it chose.
int UnusedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);  // nobody listens there now: connecting is refused
  return ntohs(a.sin_port);
}

// Before the callback has run, response is empty and frame is -1, which no real frame count
// matches.
struct Outcome {
  std::optional<HttpResponse> response;
  std::thread::id thread;
  int64_t frame = -1;
};

// The callback holds a reference, so the Outcome has to live until the callback has run or can no
// longer come.
HttpClient::Callback Record(Outcome& o) {
  return [&o](const HttpResponse& r) {
    o.response = r;
    o.thread = std::this_thread::get_id();
    o.frame = Time::frameCount;
  };
}

TEST_F(HttpServerFixture, EachOutcomeReachesTheCallerOnTheMainThreadWhenTheFramePolls) {
  FrameLoop loop;
  HttpClient client(&loop.queue);
  Outcome ok, missing, refused, timedOut;
  client.Post(base + "/api/vtr/echo", R"({"rating":999})",
              {{"Content-Type", "application/json"}, {"Accept", "application/json"}}, Record(ok));
  client.Get(base + "/no/such/route", {}, Record(missing));
  client.Get("http://127.0.0.1:" + std::to_string(UnusedPort()) + "/", {}, Record(refused), 2);
  // The route holds its answer for up to 10 s, far beyond this limit of 0.3, so the client gives
  // up first.
  client.Get(base + "/hang", {}, Record(timedOut), 0.3f);
  // No frame has run yet, so all four still count, even if one has already finished on the
  // network.
  EXPECT_EQ(client.InFlight(), 4);

  // Finished exchanges wait in the queue until a frame polls it.
  ASSERT_TRUE(loop.queue.WaitForWork(5000ms));
  // WaitForWork only waits and delivers nothing, so every response must still be empty here.
  EXPECT_FALSE(ok.response || missing.response || refused.response || timedOut.response);

  ASSERT_TRUE(loop.RunUntil([&] { return ok.response && missing.response && refused.response && timedOut.response; }));
  const auto main = std::this_thread::get_id();
  for (Outcome* o : {&ok, &missing, &refused, &timedOut}) {
    EXPECT_EQ(o->thread, main);
    EXPECT_GE(o->frame, 1);
  }
  EXPECT_EQ(ok.response->status, 200);
  EXPECT_TRUE(ok.response->Ok());
  // A "types" of 1 shows that the caller's Content-Type is the only one sent, with no default
  // added beside it.
  EXPECT_EQ(ok.response->body, R"({"got":{"rating":999},"type":"application/json","accept":"application/json","types":1})");
  // The server wrote the name as Content-Type; the lookup ignores case.
  EXPECT_EQ(ok.response->Header("content-type"), "application/json");

  // An HTTP error is an answer, not a transport failure.
  EXPECT_EQ(missing.response->status, 404);
  EXPECT_EQ(missing.response->error, HttpError::None);
  EXPECT_FALSE(missing.response->Ok());

  // Status 0 means that no HTTP answer arrived, and the error then tells why.
  EXPECT_EQ(refused.response->status, 0);
  EXPECT_EQ(refused.response->error, HttpError::Connection);

  EXPECT_EQ(timedOut.response->status, 0);
  EXPECT_EQ(timedOut.response->error, HttpError::Timeout);
  EXPECT_EQ(client.InFlight(), 0);
}

TEST_F(HttpServerFixture, ASlowExchangeDoesNotHoldBackTheOthers) {
  FrameLoop loop;
  HttpClient client(&loop.queue);
  Outcome slow, quick;
  client.Get(base + "/hang", {}, Record(slow), 5);
  client.Get(base + "/hello", {}, Record(quick), 5);
  ASSERT_TRUE(loop.RunUntil([&] { return quick.response.has_value(); }));
  EXPECT_EQ(quick.response->body, "hi");
  // This cannot race: nothing sets released before the block below, so the slow route has no
  // answer to give yet.
  EXPECT_FALSE(slow.response.has_value());
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  release.notify_all();
  ASSERT_TRUE(loop.RunUntil([&] { return slow.response.has_value(); }));
  EXPECT_EQ(slow.response->body, "late");
}

TEST_F(HttpServerFixture, ImageDownloadDeliversTheBytesAsSent) {
  FrameLoop loop;
  HttpClient client(&loop.queue);
  std::optional<std::pair<bool, std::string>> image, missing;
  client.DownloadImage(base + "/image.png", [&](bool ok, const std::string& b) { image.emplace(ok, b); });
  client.DownloadImage(base + "/nothing.png", [&](bool ok, const std::string& b) { missing.emplace(ok, b); });
  ASSERT_TRUE(loop.RunUntil([&] { return image && missing; }));
  EXPECT_TRUE(image->first);
  // Comparing against a string of explicit length also checks the bytes after the zero.
  EXPECT_EQ(image->second, std::string("\x89PNG\0\x01\x02", 7));
  EXPECT_FALSE(missing->first);
}

TEST_F(HttpServerFixture, ADestroyedClientNeverCallsBackAndBadAddressesFailCleanly) {
  FrameLoop loop;
  // Declared outside the client's scope, so that a late callback would have a live variable to
  // write to and be noticed.
  bool called = false;
  {
    HttpClient client(&loop.queue);
    client.Get(base + "/hang", {}, [&](const HttpResponse&) { called = true; }, 5);
    client.Get(base + "/hello", {}, [&](const HttpResponse&) { called = true; });
    loop.queue.WaitForWork(2000ms);  // the quick answer is queued, the slow one still open
  }  // the destructor cancels the open exchange instead of waiting for the server
  // This frame polls the queue that still holds the quick answer; its callback must be dropped
  // because the client is gone.
  loop.app.Tick(1.f / 60.f);
  EXPECT_FALSE(called);

  HttpClient client(&loop.queue);
  std::optional<HttpResponse> bad;
  // A scheme the client does not speak is reported through the same callback as other failures, so
  // callers need only one error path.
  client.Get("ftp://127.0.0.1/x", {}, [&](const HttpResponse& r) { bad = r; });
  ASSERT_TRUE(loop.RunUntil([&] { return bad.has_value(); }));
  EXPECT_EQ(bad->error, HttpError::InvalidUrl);
}

}  // namespace
}  // namespace vt
