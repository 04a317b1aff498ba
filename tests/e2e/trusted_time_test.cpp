// Trusted time in the running game: the app asks its time server once, and from the answer on
// the calendar (the save's stamp, the day-based timers) runs from the server's time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app_harness.h"
#include "engine/platform/main_thread_queue.h"
#include "game/save/time_manager.h"
#include "game/services/date_time.h"

namespace vt {
namespace {

// A time server on 127.0.0.1 that answers every request with 2020-01-01 00:00:00 UTC.
struct Year2020TimeServer {
  int fd = -1, port = 0;
  std::thread thread;
  Year2020TimeServer() {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The address starts zeroed, so the port stays 0 and bind picks a free one; getsockname below
    // reads back which.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    // The socket is bound before the thread starts, so an early request waits in its buffer. The
    // thread uses this object, which must stay in place until the join.
    thread = std::thread([this] {
      uint8_t request[48];
      sockaddr_in from{};
      socklen_t fromLen = sizeof from;
      while (::recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &fromLen) > 0) {
        uint8_t reply[48]{};
        reply[0] = 0x24;
        const uint32_t seconds = 3786825600u;  // 2020-01-01, seconds since 1900
        // NTP puts the transmit time's whole seconds at bytes 40 to 43, highest byte first: i = 0
        // shifts by 24, i = 3 by 0. The fraction after them stays zero.
        for (int i = 0; i < 4; ++i) reply[40 + i] = static_cast<uint8_t>(seconds >> (24 - 8 * i));
        ::sendto(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
      }
    });
  }
  // The shutdown ends the blocked recvfrom and with it the loop, so the join can return. The
  // descriptor is closed last because the thread uses it until then.
  ~Year2020TimeServer() {
    ::shutdown(fd, SHUT_RDWR);
    thread.join();
    ::close(fd);
  }
};

int YearOf(DateTime t) {
  int y, mo, d, h, mi, s;
  t.ToCivil(y, mo, d, h, mi, s);
  return y;
}

TEST(TrustedTime, OneRequestForTheAppsLifeAndTheCalendarRunsFromItsAnswer) {
  Year2020TimeServer server;
  const auto dir = test::AppHarness::NewDataDir();
  {
    PlayerDataManager::ResetForTests();
    TankPrefs::Reset();
    GameAppOptions options;
    options.dataDir = dir;
    options.timeServer = "127.0.0.1:" + std::to_string(server.port);
    GameApp game(options);
    const TimeManager* first = nullptr;
    // The reply comes over a real socket, so the wait is bounded by the real clock and not by a
    // number of frames.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && !(TimeManager::TimeSyncedFromNTP() && PlayerDataManager::IsInitialized())) {
      MainThreadQueue::Shared().WaitForWork(std::chrono::milliseconds(1));
      game.Tick(1.f / 60.f);
      if (!first) first = TimeManager::Instance();
    }
    ASSERT_TRUE(TimeManager::TimeSyncedFromNTP());
    // The first start's passes come and go; the time manager stays.
    for (int i = 0; i < 600; ++i) game.Tick(1.f / 60.f);
    EXPECT_EQ(TimeManager::Instance(), first);
    EXPECT_EQ(YearOf(GameClock::UtcNow()), 2020);
    TankPrefs::Save();
    const auto stamp = DateTime::ParseGeneral(TankPrefs::GetString("lastSaved"));
    ASSERT_TRUE(stamp);
    EXPECT_LE(std::abs(stamp->ticks - GameClock::Now().ticks), 60 * DateTime::kTicksPerSecond);
    // UtcNow has just reached 2020, but Now can still be before midnight where local time runs
    // behind UTC: five hours behind gives 19:00 on 31 December 2019. The expected year therefore
    // follows Now.
    EXPECT_EQ(YearOf(*stamp), GameClock::Now().ticks < DateTime::FromCivil(2020, 1, 1).ticks ? 2019 : 2020);
  }
  // The game has left its scope by now, so the shared state is cleared with no app still using it.
  PlayerDataManager::ResetForTests();
  TankPrefs::Reset();
  TimeManager::ResetForTests();
  test::AppHarness::RemoveDataDir(dir);
}

}  // namespace
}  // namespace vt
