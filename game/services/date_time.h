#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vt {

/// A calendar date and time as 100-ns ticks counted from 0001-01-01 00:00 (proleptic
/// Gregorian). Whether it is local or UTC is the caller's business, as with the stored times.
struct DateTime {
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
  static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
  /// Ticks of 1970-01-01 00:00, where Unix time starts.
  static constexpr int64_t kUnixEpochTicks = 621355968000000000;

  int64_t ticks = 0;

  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0);
  static DateTime FromUnixSeconds(int64_t seconds) { return {kUnixEpochTicks + seconds * kTicksPerSecond}; }
  void ToCivil(int& year, int& month, int& day, int& hour, int& minute, int& second) const;

  bool IsZero() const { return ticks == 0; }
  /// Midnight of the same day.
  DateTime Date() const { return {ticks - ticks % kTicksPerDay}; }
  DateTime AddDays(double days) const { return {ticks + static_cast<int64_t>(days * kTicksPerDay)}; }
  DateTime AddHours(double hours) const { return {ticks + static_cast<int64_t>(hours * kTicksPerHour)}; }
  DateTime AddMinutes(double minutes) const { return {ticks + static_cast<int64_t>(minutes * kTicksPerMinute)}; }
  DateTime AddSeconds(double seconds) const { return {ticks + static_cast<int64_t>(seconds * kTicksPerSecond)}; }

  /// The device culture's general date-time form, "MM/dd/yyyy HH:mm:ss"; stored times use it.
  std::string ToGeneralString() const;
  /// Reads the general form back ("MM/dd/yyyy HH:mm:ss", or a date alone); none when unreadable.
  static std::optional<DateTime> ParseGeneral(std::string_view text);

  auto operator<=>(const DateTime&) const = default;
};

/// The game's clock. Day-based timers read local time through it, so tests can replace it
/// and step across midnight. Once a time server has answered it runs from that answer (the
/// device's own clock may be set to anything); until then it is the device clock.
class GameClock {
 public:
  /// Local date and time.
  static DateTime Now();
  /// Local date at midnight.
  static DateTime Today() { return Now().Date(); }
  static DateTime UtcNow();
  /// Replaces the local clock (nullptr: back to the game's own).
  static void SetNowSource(std::function<DateTime()> source);

  /// The time server's UTC time as of `at` on the steady clock; from then on the clock runs
  /// from it, shifted to local time by the device's time zone.
  static void SetTrustedUtc(DateTime utc, std::chrono::steady_clock::time_point at);
  /// Back to the device clock.
  static void ClearTrustedTime();
  static bool HasTrustedTime() { return trusted_; }

 private:
  static inline std::function<DateTime()> source_;
  static inline bool trusted_ = false;
  static inline DateTime trustedUtc_{};
  static inline std::chrono::steady_clock::time_point trustedAt_{};
};

}  // namespace vt
