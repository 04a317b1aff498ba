/*
 * Checks how TimeManager asks an NTP server for the time over UDP and how GameClock then counts on
 * from the answer. Requests go over loopback to TinyTimeServer, a socket with its own thread, or
 * to a chronyd child process when one is installed, while RunUntil steps frames until a condition
 * holds. The result is read through static functions, so tests that send a request call
 * TimeManager::ResetForTests first. The server has to exist before the component is set up,
 * because its port is picked by the kernel.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <chrono>
#include <thread>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/node.h"
#include "game/save/time_manager.h"
#include "game/services/date_time.h"

namespace vt::test {

namespace {
// NTP fields are in network byte order, so the top byte goes first whatever the host's own order
// is: 0x80000000 is written as 80 00 00 00.
void PutBigEndian(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}
constexpr uint32_t kNtp2020 = 3786825600u;  // 2020-01-01 00:00:00 UTC, seconds since 1900

/// A one-shot time server of our own on 127.0.0.1: answers one request with a fixed time.
/// Like the common servers, it drops requests of a version it does not speak (only 1-4).
struct TinyTimeServer {
  int fd = -1;
  int port = 0;
  uint8_t request[64]{};
  ssize_t requestSize = 0;
  std::thread thread;

  // Port 0 in the bind lets the kernel pick a free port, which getsockname then reads back. The
  // socket is bound before the thread starts, so a request sent early waits in its queue.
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
      // The version sits in bits 3 to 5 of the first byte: 0x23 >> 3 is 4, and the low three bits
      // left out here are the mode. A failed or empty receive counts as version 0 and gets no
      // reply.
      const int version = requestSize > 0 ? (request[0] >> 3) & 7 : 0;
      if (!answer || requestSize <= 0 || version < 1 || version > 4) return;
      uint8_t reply[48]{};
      // No leap warning, version 4, mode 4 (server).
      reply[0] = 0x24;
      // Bytes 40 to 47 are the transmit timestamp: whole seconds, then a fraction in units of
      // 1/2^32 second, so 0x80000000 adds half a second.
      PutBigEndian(reply + 40, kNtp2020);
      PutBigEndian(reply + 44, 0x80000000u);
      ::sendto(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    });
  }
  // The shutdown wakes a thread still blocked in recvfrom when no request came; without it the
  // join would hang. The descriptor is closed last because the thread uses it until it ends.
  ~TinyTimeServer() {
    ::shutdown(fd, SHUT_RDWR);
    if (thread.joinable()) thread.join();
    ::close(fd);
  }
};

// The condition is asked once more after the loop, so one that came true during the last frame
// before the limit still counts.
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
  // A tick is 100 ns, so this fraction is worth 9,999,999.998 ticks; cutting it to 9,999,999
  // leaves the time one tick short of the next second.
  PutBigEndian(reply + 44, 0xFFFFFFFFu);  // the fraction is rounded down
  EXPECT_EQ(TimeManager::TimeFromReply(reply, 0).ticks, DateTime::FromCivil(2020, 1, 1, 0, 0, 1).ticks - 1);
  const auto request = TimeManager::BuildRequest();
  EXPECT_EQ(request[0], 0x23);  // version 4, client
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
  // A second component in the same world must neither replace the first as Instance() nor be
  // needed for the sync. It is given no host or port of the test's own.
  auto* second = Node::Create("Time2")->AddComponent<TimeManager>();
  (void)second;
  ASSERT_TRUE(RunUntil(driver, [] { return TimeManager::TimeSyncedFromNTP(); }, std::chrono::seconds(5)));
  EXPECT_EQ(TimeManager::Instance(), tm);
  EXPECT_EQ(server.requestSize, 48);
  EXPECT_EQ(server.request[0], 0x23);
  const DateTime expected = DateTime::FromCivil(2020, 1, 1, 0, 0, 0, 500);
  EXPECT_GE(TimeManager::SyncedTime(), expected);
  EXPECT_LT(TimeManager::SyncedTime().ticks, expected.ticks + DateTime::kTicksPerSecond);  // + half a round trip
}

TEST(TimeManagerTest, TheGameClockRunsFromTheServersAnswerAndFallsBackToTheDevice) {
  TimeManager::ResetForTests();
  EXPECT_FALSE(GameClock::HasTrustedTime());
  const auto device = [] { return std::chrono::system_clock::now(); };
  // Nanoseconds divided by 100 are ticks; the epoch constant moves them from 1970 to DateTime's
  // own zero.
  const int64_t deviceUtc = DateTime::kUnixEpochTicks +
                            std::chrono::duration_cast<std::chrono::nanoseconds>(device().time_since_epoch()).count() / 100;
  EXPECT_LT(std::abs(GameClock::UtcNow().ticks - deviceUtc), DateTime::kTicksPerSecond);

  TinyTimeServer server(true);
  Application app;
  HeadlessDriver driver(app);
  auto* tm = Node::Create("Time")->AddComponent<TimeManager>();
  tm->UseServer("127.0.0.1:" + std::to_string(server.port));
  ASSERT_TRUE(RunUntil(driver, [] { return TimeManager::TimeSyncedFromNTP(); }, std::chrono::seconds(5)));
  // The server says 2020; the device says today. The calendar believes the server, and keeps
  // counting from it.
  ASSERT_TRUE(GameClock::HasTrustedTime());
  const DateTime first = GameClock::UtcNow();
  EXPECT_GE(first, DateTime::FromCivil(2020, 1, 1, 0, 0, 0, 500));
  EXPECT_LT(first, DateTime::FromCivil(2020, 1, 1, 0, 0, 5));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // 30 ms is 300,000 ticks. The sleep lasts at least that long, so a clock that stood still at the
  // server's answer would fail here.
  EXPECT_GE(GameClock::UtcNow().ticks - first.ticks, 30 * 10'000);
  // Local time is the same instant in the device's zone: within a day of UTC.
  EXPECT_LT(std::abs(GameClock::Now().ticks - GameClock::UtcNow().ticks), DateTime::kTicksPerDay);
  // Today() has no time of day, so cutting it to its date changes nothing.
  EXPECT_EQ(GameClock::Today().Date(), GameClock::Today());

  // A new run starts on the device clock until its own answer.
  Destroy(tm->GetNode());
  driver.RunFrames(1);
  TimeManager::ResetForTests();
  EXPECT_FALSE(GameClock::HasTrustedTime());
  // The device time was read at the start of the test, so the tolerance is a minute here instead
  // of a second, to cover what has run since.
  EXPECT_LT(std::abs(GameClock::UtcNow().ticks - deviceUtc), 60 * DateTime::kTicksPerSecond);
}

TEST(TimeManagerTest, TheServerSettingNamesAHostAPortOrNothing) {
  struct Case {
    const char* setting;
    const char* host;
    int port;
  };
  // A bare name or address gets the NTP port 123. An IPv6 address is full of colons, so it needs
  // brackets before a port can follow. "none" and a port that is zero, above 65535 or not a number
  // all leave the host empty and the port at 123.
  const Case cases[] = {
      {"ntp.lan", "ntp.lan", 123},
      {"192.168.1.2:1123", "192.168.1.2", 1123},
      {"::1", "::1", 123},
      {"[::1]:4123", "::1", 4123},
      {"none", "", 123},
      {"ntp.lan:0", "", 123},
      {"ntp.lan:99999", "", 123},
      {"ntp.lan:12x", "", 123},
  };
  Application app;
  auto* tm = Node::Create("Time")->AddComponent<TimeManager>();
  // One component takes all the settings in turn, so a port left over from the case before would
  // show: "::1" follows port 1123 and must be back at 123.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    tm->UseServer(c.setting);
    EXPECT_EQ(tm->host, c.host);
    EXPECT_EQ(tm->port, c.port);
  }
}

/// chronyd serving its own clock on a free loopback port, when chrony is installed; it never
/// touches the system clock (-x).
struct LocalChrony {
  pid_t pid = -1;
  int port = 0;
  std::string dir;

  // Binds to port 0, notes what the kernel chose and releases it, since chronyd has to be told its
  // port in the configuration.
  static int FreeUdpPort() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }

  // Without an executable chronyd this returns early, leaving pid at -1 and port at 0, and
  // Started() is then false.
  LocalChrony() {
    const char* exe = "/usr/sbin/chronyd";
    if (::access(exe, X_OK) != 0) return;
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/vt-chrony-XXXXXX";
    dir = ::mkdtemp(tmpl);
    port = FreeUdpPort();
    const std::string conf = dir + "/chrony.conf";
    FILE* f = std::fopen(conf.c_str(), "w");
    // "local stratum 10" lets chronyd answer clients although it has no time source of its own.
    // The command port is turned off and the pid file kept in this directory, so a chronyd already
    // running on the machine is not disturbed.
    std::fprintf(f, "port %d\nbindaddress 127.0.0.1\nallow 127.0.0.1\nlocal stratum 10\ncmdport 0\npidfile %s/pid\n",
                 port, dir.c_str());
    std::fclose(f);
    pid = ::fork();
    // In the child, execl returns only on failure; _exit then ends it without running the test
    // program's exit handlers. -d keeps chronyd in the foreground, so pid stays that of the daemon
    // itself.
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      // Started by root, chronyd would switch to its own user, which cannot enter the directory
      // mkdtemp made for its owner alone.
      if (::geteuid() == 0)
        ::execl(exe, exe, "-x", "-d", "-f", conf.c_str(), "-u", "root", static_cast<char*>(nullptr));
      else
        ::execl(exe, exe, "-x", "-d", "-f", conf.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~LocalChrony() {
    // The check matters: kill with pid -1 would signal every process this user may signal. Waiting
    // reaps the child before its directory is removed.
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  // True once the fork has succeeded, which says nothing yet about the port being open.
  bool Started() const { return pid > 0; }
};

TEST(TimeManagerTest, SyncsFromAStandardTimeServer) {
  LocalChrony chrony;
  std::unique_ptr<TinyTimeServer> own;
  int port = chrony.port;
  if (!chrony.Started()) {
    std::printf("[ SKIPPED  ] chrony is not installed: syncing from the test's own version-checking responder\n");
    own = std::make_unique<TinyTimeServer>(true);
    port = own->port;
  }
  // chronyd takes a moment to open its port: ask until it answers, as a player's restart would.
  bool synced = false;
  // Each attempt builds a new application and component on cleared state, and gives up after 250
  // ms without an answer.
  for (int attempt = 0; attempt < 50 && !synced; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    TimeManager::ResetForTests();
    Application app;
    HeadlessDriver driver(app);
    auto* tm = Node::Create("Time")->AddComponent<TimeManager>();
    tm->host = "127.0.0.1";
    tm->port = port;
    tm->timeoutMs = 250;
    RunUntil(driver, [tm] { return tm->RequestFinished(); }, std::chrono::seconds(5));
    synced = TimeManager::TimeSyncedFromNTP();
  }
  ASSERT_TRUE(synced);
  if (chrony.Started()) {
    // chronyd serves this machine's clock.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // Despite its name this is the Unix epoch, subtracted to turn the synced time into seconds
    // since 1970.
    const DateTime expected = DateTime::FromCivil(1970, 1, 1, 0, 0, 0);
    const int64_t seconds = (TimeManager::SyncedTime().ticks - expected.ticks) / DateTime::kTicksPerSecond;
    EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(now.count()), 5.0);
  }
}

TEST(TimeManagerTest, AnUnknownHostOrASilentServerLeavesTheTimeZero) {
  struct Case {
    const char* name;
    std::string host;
  } cases[] = {{"unknown host", "no-such-host.invalid"}, {"silent server", "127.0.0.1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeManager::ResetForTests();
    // This server takes a request and drops it. In the unknown host case nothing reaches it, and
    // its destructor releases the waiting thread.
    TinyTimeServer server(false);
    Application app;
    HeadlessDriver driver(app);
    auto* tm = Node::Create("Time")->AddComponent<TimeManager>();
    EXPECT_EQ(tm->timeoutMs, 5000);  // the setting; shortened so the silent case stays quick
    tm->host = c.host;
    tm->port = server.port;
    tm->timeoutMs = 150;
    // The 5 second limit is far above the 150 ms timeout, so the request has to end by itself, as
    // a failure.
    ASSERT_TRUE(RunUntil(driver, [tm] { return tm->RequestFinished(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(TimeManager::TimeSyncedFromNTP());
    EXPECT_TRUE(TimeManager::SyncedTime().IsZero());
  }
}

}  // namespace vt::test
