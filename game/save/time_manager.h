#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "game/services/date_time.h"

namespace vt {

/// Asks a public time server for the current time once per run (SNTP) and publishes it. The
/// day-based timers follow the device clock; this is for whatever must not trust it.
class TimeManager : public Component {
 public:
  static constexpr size_t kPacketSize = 48;
  /// Ticks of 1900-01-01 00:00, where NTP time starts.
  static constexpr int64_t kNtpEpochTicks = 599266080000000000;

  static TimeManager* Instance() { return instance_; }
  /// UTC; zero until a reply arrives.
  static DateTime SyncedTime() { return syncedTime_; }
  static bool TimeSyncedFromNTP() { return timeSyncedFromNtp_; }

  /// The request: all zero but the first byte, 0x23 (no leap warning, version 4, client).
  static std::array<uint8_t, kPacketSize> BuildRequest();
  /// The time of a reply's transmit timestamp, half the round trip added.
  static DateTime TimeFromReply(const uint8_t* reply, int64_t roundTripTicks);

  /// The device setting naming the player's own time server ("host" or "host:port").
  static constexpr const char* kTimeServerSetting = "timeServer";

  /// Where the request goes: the player's own server (device setting "timeServer") when set,
  /// else the configured one; empty: no request.
  std::string host;
  int port = 123;
  int timeoutMs = 5000;
  /// Points the request at "host", "host:port", or nowhere ("none"); before the first frame.
  void UseServer(std::string_view server);
  /// The one request of this run has ended, answered or not.
  bool RequestFinished() const { return requestFinished_; }

  void Awake() override;
  void OnDestroy() override;

  /// Forgets the published time (tests).
  static void ResetForTests();

 private:
  struct Exchange;
  Routine RequestTime(std::shared_ptr<Exchange> exchange);
  bool requestFinished_ = false;

  static inline TimeManager* instance_ = nullptr;
  static inline DateTime syncedTime_{};
  static inline bool timeSyncedFromNtp_ = false;
};

}  // namespace vt
