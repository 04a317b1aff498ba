#include "game/save/time_manager.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/device_settings.h"
#include "game/save/save_settings.h"

namespace vt {

// One request in flight. The blocking socket calls run on a worker thread that shares this
// with the routine, so the routine may stop (or its owner die) without a dangling thread.
struct TimeManager::Exchange {
  std::string host;
  int port = 123;
  int timeoutMs = 5000;
  std::array<uint8_t, kPacketSize> buffer{};
  int64_t roundTripTicks = 0;
  std::chrono::steady_clock::time_point receivedAt;
  bool ok = false;
  std::atomic<bool> done{false};

  void Run() {
    // Steps 1 and 3: resolve, take the first address, connect a socket of its family.
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
      done = true;
      return;
    }
    int fd = ::socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    bool sent = false;
    std::chrono::steady_clock::time_point start;
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) == 0) {
      timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      buffer = BuildRequest();
      sent = ::send(fd, buffer.data(), buffer.size(), 0) == static_cast<ssize_t>(buffer.size());
      start = std::chrono::steady_clock::now();
    }
    freeaddrinfo(found);
    if (sent) {
      // Receive into the same buffer.
      const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
      receivedAt = std::chrono::steady_clock::now();
      const auto elapsed = receivedAt - start;
      roundTripTicks = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100;
      ok = got == static_cast<ssize_t>(kPacketSize);
    }
    if (fd >= 0) ::close(fd);  // closed in every case
    done = true;
  }
};

std::array<uint8_t, TimeManager::kPacketSize> TimeManager::BuildRequest() {
  std::array<uint8_t, kPacketSize> request{};
  request[0] = 0x23;  // leap 0, version 4, client: servers drop versions they do not speak (chrony: 5-7)
  return request;
}

DateTime TimeManager::TimeFromReply(const uint8_t* reply, int64_t roundTripTicks) {
  auto be32 = [reply](int at) {
    return static_cast<uint64_t>(reply[at]) << 24 | static_cast<uint64_t>(reply[at + 1]) << 16 |
           static_cast<uint64_t>(reply[at + 2]) << 8 | static_cast<uint64_t>(reply[at + 3]);
  };
  const uint64_t seconds = be32(40);
  const uint64_t fraction = be32(44);
  const int64_t ticks = static_cast<int64_t>(seconds * 10'000'000) + roundTripTicks / 2 +
                        static_cast<int64_t>((fraction * 10'000'000) >> 32) + kNtpEpochTicks;
  return {ticks};
}

void TimeManager::Awake() {
  if (instance_ && instance_ != this) {
    Destroy(this);
    return;
  }
  instance_ = this;
  // A new run: nothing is trusted until this run's server answers.
  syncedTime_ = {};
  timeSyncedFromNtp_ = false;
  GameClock::ClearTrustedTime();
  const SaveSettings& settings = SaveSettings::Get();
  host = settings.timeServerHost;
  port = settings.timeServerPort;
  timeoutMs = settings.timeServerTimeoutMs;
  // The player's own server (a LAN or local one) goes before the configured public pool.
  if (auto own = DeviceSettings::GetString(kTimeServerSetting); !own.empty()) UseServer(own);
  StartRoutine(RequestTime(std::make_shared<Exchange>()));
}

void TimeManager::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

Routine TimeManager::RequestTime(std::shared_ptr<Exchange> exchange) {
  // Fields may be set right after creation; the request leaves on the first frame.
  co_await Wait::NextFrame();
  exchange->host = host;
  exchange->port = port;
  exchange->timeoutMs = timeoutMs;
  if (!exchange->host.empty()) {
    std::thread([exchange] { exchange->Run(); }).detach();
    Exchange* pending = exchange.get();  // the frame's shared_ptr keeps it alive
    co_await Wait::Until([pending] { return pending->done.load(); });
    if (exchange->ok) {
      syncedTime_ = TimeFromReply(exchange->buffer.data(), exchange->roundTripTicks);
      timeSyncedFromNtp_ = true;
      GameClock::SetTrustedUtc(syncedTime_, exchange->receivedAt);
      Log::Info("network time from {}: {} UTC", exchange->host, syncedTime_.ToGeneralString());
    } else {
      Log::Warn("network time: no answer from {}", exchange->host);
    }
  }
  requestFinished_ = true;
}

void TimeManager::UseServer(std::string_view server) {
  host.clear();
  port = 123;
  if (server == "none") return;
  // "host", "host:port", a bare IPv6 address, or "[v6]:port".
  std::string_view name = server, portText;
  if (server.starts_with('[')) {
    const auto close = server.find(']');
    if (close == std::string_view::npos) return;
    name = server.substr(1, close - 1);
    if (close + 1 < server.size() && server[close + 1] == ':') portText = server.substr(close + 2);
  } else if (const auto colon = server.find(':'); colon != std::string_view::npos && colon == server.rfind(':')) {
    name = server.substr(0, colon);
    portText = server.substr(colon + 1);
  }
  if (!portText.empty()) {
    int p = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), p);
    if (ec != std::errc{} || end != portText.data() + portText.size() || p <= 0 || p > 65535) {
      Log::Warn("time server \"{}\": not a port; no network time this run", server);
      return;
    }
    port = p;
  }
  host = std::string(name);
}

void TimeManager::ResetForTests() {
  syncedTime_ = {};
  timeSyncedFromNtp_ = false;
  GameClock::ClearTrustedTime();
}

}  // namespace vt
