// The backend's connection handling under hostile and crowded clients, over real sockets on
// 127.0.0.1: clients that trickle, clients that idle, many at once.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "server/backend_server.h"
#include "server/http_server.h"

namespace vt::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using nlohmann::json;

// Lifts the soft limit on open files to the hard limit, which a process may do without special
// rights. The server runs inside this process, so a test connection takes a descriptor at each
// end: the thousand idle ones alone need about 2000.
void RaiseFileLimit() {
  rlimit r{};
  getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_NOFILE, &r);
}

// Returns a connected blocking socket on the loopback address, or -1 on failure. The caller owns
// the descriptor and closes it.
int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  // With Nagle's algorithm off, small writes leave at once instead of waiting for an
  // acknowledgement, which would distort the measured times.
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a write to a connection
// the server has closed into a false return; without it SIGPIPE would end the whole test program.
bool SendAll(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = send(fd, s.data(), s.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    s.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// One whole answer (headers and a Content-Length body) within the time, or empty.
std::string ReadAnswer(int fd, std::chrono::milliseconds within) {
  std::string in;
  auto end = Clock::now() + within;
  while (Clock::now() < end) {
    auto head = in.find("\r\n\r\n");
    if (head != std::string::npos) {
      auto cl = in.find("Content-Length: ");
      // 16 is the length of "Content-Length: ", and stoul stops at the line's end. With the blank
      // line found at 80 and a length of 20, the answer is whole at 80 + 4 + 20 = 104 bytes.
      // Without the header the length counts as 0, so the answer ends with its headers.
      size_t length = cl == std::string::npos ? 0 : std::stoul(in.substr(cl + 16));
      if (in.size() >= head + 4 + length) return in;
    }
    pollfd p{fd, POLLIN, 0};
    // The time may run out between the loop's check and this line. A negative timeout would make
    // poll wait without limit, so the wait is at least 1 ms.
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (poll(&p, 1, std::max(left, 1)) <= 0) continue;
    char buf[4096];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    // An end or error before the answer is whole discards what has arrived, so callers see empty
    // and not a fragment.
    if (n <= 0) return {};
    in.append(buf, static_cast<size_t>(n));
  }
  return {};
}

// True when the server has closed the connection (a read sees the end) within the time.
bool ClosedByServerWithin(int fd, std::chrono::milliseconds within) {
  auto end = Clock::now() + within;
  while (Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // Short waits of 50 ms let the loop look at its deadline again while the connection stays
    // silent.
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[512];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    // A reset counts as closed just as an orderly end does. Data that comes first is read and
    // dropped.
    if (n <= 0) return true;
  }
  return false;
}

// Nearest-rank percentile, 0 for no values. It takes the vector by value, so sorting leaves the
// caller's order alone. For 200 values and p = 0.99 the index is 0.99 * 199 + 0.5 = 197.51, cut to
// 197.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

// Gives each test its own directory, database and server. A test changes options_ first and calls
// Start() afterwards, since the server is started from the options as they stand at that moment.
class Connections : public ::testing::Test {
 protected:
  void SetUp() override {
    RaiseFileLimit();
    Log::SetEnabled(false);  // thousands of access lines would only slow the test
    dir_ = std::filesystem::temp_directory_path() / ("vt-conn-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
    options_.database = "sqlite:" + (dir_ / "backend.db").string();
    options_.seedBotsPerTank = 4;
    options_.settings.threads = 4;
  }
  void TearDown() override {
    // The server goes first, while the directory holding its database still exists.
    server_.reset();
    Log::SetEnabled(true);
    std::filesystem::remove_all(dir_);
  }
  server::BackendServer& Start() {
    std::string error;
    server_ = server::BackendServer::Start(options_, &error);
    EXPECT_TRUE(server_) << error;
    return *server_;
  }
  // HTTP/1.1 keeps a connection open unless told otherwise, so the same socket can send this
  // again.
  std::string Ping() const { return "GET /api/vtr/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

  server::ServerOptions options_;
  std::filesystem::path dir_;
  std::unique_ptr<server::BackendServer> server_;
};

TEST_F(Connections, TricklingClientsNeitherStallOthersNorOutstayTheRequestDeadline) {
  options_.settings.requestDeadlineMs = 3000;
  const int port = Start().Port();
  // The blank line that ends the headers is left out, so this request stays unfinished however
  // many header lines follow. slowBody does end its headers, but promises 100000 bytes and sends
  // one; at a byte a second the rest would take over 27 hours.
  const std::string slowHead = "POST /api/vtr/challenge HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  const std::string slowBody = slowHead + "Content-Type: application/json\r\nContent-Length: 100000\r\n\r\n{";
  struct Slow {
    int fd = -1;
    bool body = false;
    Clock::time_point opened;
  };
  std::vector<Slow> slow(240);
  // In 30 seconds a 3-second deadline allows about ten cuts per connection. The test asks for an
  // average of eight, 240 * 8 = 1920, which leaves room for reconnecting and for cuts noticed a
  // little late.
  int cutOnTime = 0, cutLate = 0;
  auto open = [&](Slow& s) {
    s.fd = Connect(port);
    s.opened = Clock::now();
    if (s.fd >= 0) SendAll(s.fd, s.body ? slowBody : slowHead);
  };
  for (size_t i = 0; i < slow.size(); ++i) {
    slow[i].body = i >= 200;  // 200 trickle headers, 40 trickle a body
    open(slow[i]);
  }
  const auto holdFor = 30s;
  const auto start = Clock::now();
  auto nextTrickle = start + 1s;
  auto nextProbe = start;
  std::vector<double> probeMs;
  int probesMissed = 0;
  while (Clock::now() - start < holdFor) {
    if (Clock::now() >= nextProbe) {
      // Steps from the planned time, not from now, so a slow pass does not shift the schedule.
      // Probes fall due at 0, 1, ... 29 seconds, 30 in all, of which at least 29 must be timed
      // below.
      nextProbe += 1s;
      auto t0 = Clock::now();
      int fd = Connect(port);
      std::string answer = fd >= 0 && SendAll(fd, Ping()) ? ReadAnswer(fd, 1000ms) : "";
      if (fd >= 0) close(fd);
      if (answer.rfind("HTTP/1.1 200", 0) == 0)
        probeMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      else
        ++probesMissed;
    }
    if (Clock::now() >= nextTrickle) {
      nextTrickle += 1s;
      for (auto& s : slow) {
        // Each connection shows some activity every second. A timeout that started afresh with
        // every read would therefore not cut it; only a deadline for the whole request does.
        if (s.fd >= 0) SendAll(s.fd, s.body ? "x" : "X-Slow: 1\r\n");
      }
    }
    // The server cuts each one at its deadline; it comes straight back, as an attacker would.
    std::vector<pollfd> polls;
    // Every entry is added, even one whose connect failed, so that polls[i] and slow[i] stay the
    // same connection. poll skips a descriptor of -1.
    for (auto& s : slow) polls.push_back({s.fd, POLLIN, 0});
    poll(polls.data(), polls.size(), 20);
    for (size_t i = 0; i < slow.size(); ++i) {
      // A slot with no socket passes this check and goes straight to open() below, which retries
      // the failed connect.
      if (slow[i].fd >= 0 && !(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (slow[i].fd >= 0) {
        char buf[512];
        if (recv(slow[i].fd, buf, sizeof buf, MSG_DONTWAIT) > 0) continue;  // an answer before the close
        // The limit is the 3000 ms deadline plus 1500 ms for scheduling and for this loop to
        // notice: a close seen after 3100 ms is on time, one after 4600 ms is late.
        close(slow[i].fd);
        (Clock::now() - slow[i].opened < 4500ms ? cutOnTime : cutLate)++;
      }
      open(slow[i]);
    }
  }
  for (auto& s : slow)
    if (s.fd >= 0) close(s.fd);
  EXPECT_EQ(probesMissed, 0);
  ASSERT_GE(probeMs.size(), 29u);
  EXPECT_LT(*std::max_element(probeMs.begin(), probeMs.end()), 100.0);
  // Every trickling connection was cut at the deadline of its request, not when it stopped.
  EXPECT_GE(cutOnTime, 240 * 8);
  // A connection that is not cut at all adds to neither counter, so this check needs the minimum
  // above beside it.
  EXPECT_EQ(cutLate, 0);
}

TEST_F(Connections, AThousandIdleKeptAliveConnectionsCostTheActiveClientsNothing) {
  // Long enough to outlast the setup and the 3-second load, because the idle connections must
  // still be open when they are used again at the end.
  options_.settings.idleKeepAliveMs = 20000;
  const int port = Start().Port();
  std::vector<int> idle;
  for (int i = 0; i < 1000; ++i) {
    int fd = Connect(port);
    ASSERT_GE(fd, 0) << "connection " << i;
    ASSERT_TRUE(SendAll(fd, Ping()));
    // Reading a full answer puts the connection in the state under test, kept alive between two
    // requests, and leaves no bytes to be mistaken for the later answer.
    ASSERT_FALSE(ReadAnswer(fd, 2000ms).empty()) << "connection " << i;
    idle.push_back(fd);
  }
  // 64 players signed in, each on a kept-alive connection asking for challenges as fast as
  // answers come, all driven from one thread (as a load generator does) so the measure is the
  // server's, not this process's 64 threads fighting for the processor.
  struct Active {
    int fd = -1;
    std::string request, in;
    Clock::time_point sent;
  };
  std::vector<Active> active(64);
  {
    httplib::Client c("127.0.0.1", port);
    for (size_t i = 0; i < active.size(); ++i) {
      auto signIn = c.Post("/api/vtr/connectWithGooglePlayGames",
                           json{{"playerId", "p" + std::to_string(i)}, {"authCode", "secret" + std::to_string(i)}}.dump(),
                           "application/json");
      ASSERT_TRUE(signIn && signIn->status == 200) << i;
      std::string body = json{{"token", json::parse(signIn->body)["sessionToken"]}, {"rating", 10 * i}}.dump();
      active[i].request = "POST /api/vtr/challenge HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                          "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
      active[i].fd = Connect(port);
      ASSERT_GE(active[i].fd, 0);
    }
  }
  std::vector<double> all;
  int errors = 0;
  // One request per connection starts the cycle. The next goes out only after the previous answer
  // is complete, so `in` holds a single answer and `sent` belongs to it.
  for (auto& a : active) {
    a.sent = Clock::now();
    SendAll(a.fd, a.request);
  }
  const auto end = Clock::now() + 3s;
  std::vector<pollfd> polls(active.size());
  while (Clock::now() < end) {
    // Filled again on each pass because a reconnect may have changed a descriptor.
    for (size_t i = 0; i < active.size(); ++i) polls[i] = {active[i].fd, POLLIN, 0};
    if (poll(polls.data(), polls.size(), 100) <= 0) continue;
    for (size_t i = 0; i < active.size(); ++i) {
      if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      auto& a = active[i];
      char buf[8192];
      ssize_t n = recv(a.fd, buf, sizeof buf, 0);
      // A close in place of an answer is an error, unlike the announced close handled below. The
      // connection is replaced so that the load stays at 64.
      if (n <= 0) {
        ++errors;
        close(a.fd);
        a.fd = Connect(port);
        a.in.clear();
        a.sent = Clock::now();
        SendAll(a.fd, a.request);
        continue;
      }
      a.in.append(buf, static_cast<size_t>(n));
      auto head = a.in.find("\r\n\r\n");
      auto cl = a.in.find("Content-Length: ");
      if (head == std::string::npos || cl == std::string::npos) continue;
      // The body is still incomplete: keep the bytes and wait for the next read.
      if (a.in.size() < head + 4 + std::stoul(a.in.substr(cl + 16))) continue;
      all.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a.sent).count());
      // The status alone is not enough, as the JSON body carries an error code of its own, which
      // must be 0.
      if (a.in.rfind("HTTP/1.1 200", 0) != 0 || a.in.find("{\"error\":0,") == std::string::npos) ++errors;
      if (a.in.find("Connection: close") != std::string::npos) {  // its request cap: a new connection
        close(a.fd);
        a.fd = Connect(port);
      }
      a.in.clear();
      a.sent = Clock::now();
      SendAll(a.fd, a.request);
    }
  }
  for (auto& a : active) close(a.fd);
  EXPECT_EQ(errors, 0);
  EXPECT_GT(all.size(), 1000u);
  EXPECT_LT(Percentile(all, 0.99), 50.0) << all.size() << " requests";
  // And every idle connection is still served when it speaks again.
  int answered = 0;
  // The bool adds 1 for each connection that takes the request and returns a whole answer. A
  // failed send skips the wait for one.
  for (int fd : idle) answered += SendAll(fd, Ping()) && !ReadAnswer(fd, 2000ms).empty();
  EXPECT_EQ(answered, 1000);
  for (int fd : idle) close(fd);
}

TEST_F(Connections, KeptAliveConnectionsEndAfterTheIdleTimeAndTheRequestCap) {
  options_.settings.idleKeepAliveMs = 500;
  options_.settings.maxRequestsPerConnection = 3;
  const int port = Start().Port();
  int fd = Connect(port);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(SendAll(fd, Ping()));
    std::string answer = ReadAnswer(fd, 2000ms);
    ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << i;
    EXPECT_EQ(answer.find("Connection: close") != std::string::npos, i == 3) << answer;
  }
  // 200 ms is shorter than the 500 ms idle time, so a close this early comes from the request cap.
  EXPECT_TRUE(ClosedByServerWithin(fd, 200ms));
  close(fd);

  // One request on a new connection stays below the cap of 3, which leaves the idle time as the
  // reason for the close.
  fd = Connect(port);
  ASSERT_TRUE(SendAll(fd, Ping()));
  ASSERT_FALSE(ReadAnswer(fd, 2000ms).empty());
  auto t0 = Clock::now();
  EXPECT_TRUE(ClosedByServerWithin(fd, 3000ms));
  // The clock here starts once the answer has been read, slightly after the server may have begun
  // counting, so the lower bound sits well under 500 ms.
  EXPECT_GT(Clock::now() - t0, 300ms);
  close(fd);
}

// What the HTTP layer itself refuses, byte for byte as a client or a proxy might send it.
TEST_F(Connections, MalformedFramingIsRefusedWithTheRightStatus) {
  options_.settings.maxBodyBytes = 1024;
  const int port = Start().Port();
  const std::string head = "POST /api/vtr/challenge HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  // Each chunk of 600 bytes fits the 1024-byte limit and only the sum, 1200, exceeds it, so the
  // server has to count across chunks. Chunk sizes are written in hexadecimal: 600 becomes 258.
  std::string chunk(600, ' ');
  char size[16];
  std::snprintf(size, sizeof size, "%zx", chunk.size());
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  } cases[] = {
      {"two Content-Length headers", head + "Content-Length: 2\r\nContent-Length: 30\r\n\r\n{}", "400"},
      {"two equal Content-Length headers", head + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", "400"},
      {"Content-Length beside chunked", head + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", "400"},
      {"chunked over the limit",
       head + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + chunk + "\r\n" + size + "\r\n" + chunk + "\r\n0\r\n\r\n",
       "413"},
      {"Content-Length over the limit", head + "Content-Length: 5000\r\n\r\n", "413"},
      {"headers over the limit", head + "X-Big: " + std::string(20000, 'a') + "\r\nContent-Length: 2\r\n\r\n{}", "431"},
      {"a line break in the target", "GET /api/vtr/\n HTTP/1.1\r\n\r\n", "400"},
  };
  // Each case gets a new connection, because after broken framing there is no agreed place where a
  // next request would begin.
  for (const auto& c : cases) {
    int fd = Connect(port);
    ASSERT_GE(fd, 0);
    SendAll(fd, c.request);
    std::string answer = ReadAnswer(fd, 2000ms);
    // The first 12 characters are the version and the status, as in "HTTP/1.1 400". An empty
    // answer fails the comparison and does not throw.
    EXPECT_EQ(answer.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.what << ": " << answer;
    EXPECT_NE(answer.find("\"error\":1"), std::string::npos) << c.what;
    close(fd);
  }
}

TEST_F(Connections, ControlCharactersReachTheLogEscaped) {
  LogCapture log;
  const int port = Start().Port();
  int fd = Connect(port);
  // The target carries the line break and escape character percent-encoded, and the log line
  // expected below has them in that same form, not decoded.
  SendAll(fd, "POST /api/vtr/x%0A%1B[31mforged HTTP/1.1\r\nHost: a\r\nContent-Length: 2\r\n\r\n{}");
  EXPECT_EQ(ReadAnswer(fd, 2000ms).substr(0, 12), "HTTP/1.1 404");
  close(fd);
  // Stopped before the log is examined, so that the count is not taken while the server is still
  // at work.
  server_->Stop();
  EXPECT_EQ(log.Count("backend: POST /api/vtr/x%0A%1B[31mforged 404"), 1);
  // Whatever a message carries, one message stays one line and repaints nothing.
  Log::Info("answer was {}", "ok\nbackend: POST /api/vtr/admin 200\x1b[2J\x7f");
  EXPECT_TRUE(log.Contains("answer was ok\\x0abackend: POST /api/vtr/admin 200\\x1b[2J\\x7f"));
  // Checks every captured line, the server's own included. The cast matters where char is signed:
  // bytes of UTF-8 text above 0x7f would be negative and pass for control characters.
  for (const auto& line : log.Lines())
    EXPECT_FALSE(std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        << line;
}

}  // namespace
}  // namespace vt::testing
