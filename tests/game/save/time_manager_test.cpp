#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/node.h"
#include "game/save/time_manager.h"

namespace vt::test {

namespace {
void PutBigEndian(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}
constexpr uint32_t kNtp2020 = 3786825600u;  // 2020-01-01 00:00:00 UTC, seconds since 1900

/// A one-shot time server of our own on 127.0.0.1: answers one request with a fixed time.
struct TinyTimeServer {
  int fd = -1;
  int port = 0;
  uint8_t request[64]{};
  ssize_t requestSize = 0;
  std::thread thread;

  explicit TinyTimeServer(bool answer) {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    thread = std::thread([this, answer] {
      sockaddr_in from{};
      socklen_t fromLen = sizeof from;
      requestSize = ::recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
      if (!answer || requestSize <= 0) return;
      uint8_t reply[48]{};
      reply[0] = 0x24;
      PutBigEndian(reply + 40, kNtp2020);
      PutBigEndian(reply + 44, 0x80000000u);
      ::sendto(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    });
  }
  ~TinyTimeServer() {
    ::shutdown(fd, SHUT_RDWR);
    if (thread.joinable()) thread.join();
    ::close(fd);
  }
};

bool RunUntil(HeadlessDriver& driver, const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) driver.RunFrames(1);
  return done();
}
}  // namespace

TEST(TimeManagerTest, TickArithmeticOfAReply) {
  uint8_t reply[48]{};
  PutBigEndian(reply + 40, kNtp2020);
  PutBigEndian(reply + 44, 0x80000000u);  // half a second
  EXPECT_EQ(TimeManager::TimeFromReply(reply, 0), DateTime::FromCivil(2020, 1, 1, 0, 0, 0, 500));
  // Half the round trip is added, rounded towards zero.
  EXPECT_EQ(TimeManager::TimeFromReply(reply, 3).ticks, DateTime::FromCivil(2020, 1, 1, 0, 0, 0, 500).ticks + 1);
  PutBigEndian(reply + 44, 0xFFFFFFFFu);  // the fraction is rounded down
  EXPECT_EQ(TimeManager::TimeFromReply(reply, 0).ticks, DateTime::FromCivil(2020, 1, 1, 0, 0, 1).ticks - 1);
  const auto request = TimeManager::BuildRequest();
  EXPECT_EQ(request[0], 0x3B);
  for (size_t i = 1; i < request.size(); ++i) EXPECT_EQ(request[i], 0);
}

TEST(TimeManagerTest, AsksALocalServerOnceAndPublishesItsTime) {
  TimeManager::ResetForTests();
  TinyTimeServer server(true);
  Application app;
  HeadlessDriver driver(app);
  auto* tm = Node::Create("Time")->AddComponent<TimeManager>();
  tm->host = "127.0.0.1";
  tm->port = server.port;
  auto* second = Node::Create("Time2")->AddComponent<TimeManager>();
  (void)second;
  ASSERT_TRUE(RunUntil(driver, [] { return TimeManager::TimeSyncedFromNTP(); }, std::chrono::seconds(5)));
  EXPECT_EQ(TimeManager::Instance(), tm);
  EXPECT_EQ(server.requestSize, 48);
  EXPECT_EQ(server.request[0], 0x3B);
  const DateTime expected = DateTime::FromCivil(2020, 1, 1, 0, 0, 0, 500);
  EXPECT_GE(TimeManager::SyncedTime(), expected);
  EXPECT_LT(TimeManager::SyncedTime().ticks, expected.ticks + DateTime::kTicksPerSecond);  // + half a round trip
}

TEST(TimeManagerTest, AnUnknownHostOrASilentServerLeavesTheTimeZero) {
  struct Case {
    const char* name;
    std::string host;
  } cases[] = {{"unknown host", "no-such-host.invalid"}, {"silent server", "127.0.0.1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeManager::ResetForTests();
    TinyTimeServer server(false);
    Application app;
    HeadlessDriver driver(app);
    auto* tm = Node::Create("Time")->AddComponent<TimeManager>();
    EXPECT_EQ(tm->timeoutMs, 5000);  // the setting; shortened so the silent case stays quick
    tm->host = c.host;
    tm->port = server.port;
    tm->timeoutMs = 150;
    ASSERT_TRUE(RunUntil(driver, [tm] { return tm->RequestFinished(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(TimeManager::TimeSyncedFromNTP());
    EXPECT_TRUE(TimeManager::SyncedTime().IsZero());
  }
}

}  // namespace vt::test
