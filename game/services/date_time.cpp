/*
 * Converts tick counts to and from civil dates, reads and writes their text form, and tells the
 * current time. Both conversions go through a day count from 1970-01-01 plus the ticks left within
 * the day. The clock takes UTC from the device, or from a stored server time plus the steady-clock
 * time since, and adds the device's zone offset for local time. A replacement source overrides
 * local time alone.
 */
#include "game/services/date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace vt {
namespace {
namespace chr = std::chrono;

// Days since 1970-01-01 of a civil date; a day past the month's end counts on into the next.
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  return chr::sys_days(chr::year{y} / chr::month{m} / chr::day{d}).time_since_epoch().count();
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  const chr::year_month_day date{chr::sys_days{chr::days{z}}};
  year = static_cast<int>(date.year());
  month = static_cast<int>(static_cast<unsigned>(date.month()));
  day = static_cast<int>(static_cast<unsigned>(date.day()));
}

bool ValidCivil(int y, int mo, int d, int h, int mi, int s) {
  // Month and day are checked against 1 before the casts to unsigned, where a negative would wrap.
  // ok() then catches dates such as 02/30, which FromCivil would count on into March.
  if (y < 1 || y > 9999 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || mo < 1 || d < 1) return false;
  return (chr::year{y} / chr::month{static_cast<unsigned>(mo)} / chr::day{static_cast<unsigned>(d)}).ok();
}
}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return {kUnixEpochTicks + days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute +
          second * kTicksPerSecond + static_cast<int64_t>(millisecond) * 10'000};
}

void DateTime::ToCivil(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
  int64_t t = ticks - kUnixEpochTicks;
  int64_t days = t / kTicksPerDay;
  int64_t rest = t % kTicksPerDay;
  // Division truncates towards zero, so a time before 1970 leaves a negative rest. One second
  // before the epoch gives days 0 and rest -10'000'000, which becomes day -1 at 23:59:59.
  if (rest < 0) {
    rest += kTicksPerDay;
    --days;
  }
  CivilFromDays(days, year, month, day);
  hour = static_cast<int>(rest / kTicksPerHour);
  minute = static_cast<int>(rest % kTicksPerHour / kTicksPerMinute);
  second = static_cast<int>(rest % kTicksPerMinute / kTicksPerSecond);
}

std::string DateTime::ToGeneralString() const {
  int y, mo, d, h, mi, s;
  ToCivil(y, mo, d, h, mi, s);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", mo, d, y, h, mi, s);
  return buf;
}

std::optional<DateTime> DateTime::ParseGeneral(std::string_view text) {
  std::string s(text);
  int mo = 0, d = 0, y = 0, h = 0, mi = 0, sec = 0, used = 0;
  // %n adds nothing to the count and is reached only after a full match. The time fields are
  // zeroed before the second scan, as a failed first one may have filled some.
  if (std::sscanf(s.c_str(), "%d/%d/%d %d:%d:%d%n", &mo, &d, &y, &h, &mi, &sec, &used) == 6 ||
      (h = mi = sec = 0, std::sscanf(s.c_str(), "%d/%d/%d%n", &mo, &d, &y, &used) == 3)) {
    while (used < static_cast<int>(s.size()) && s[used] == ' ') ++used;
    if (used != static_cast<int>(s.size()) || !ValidCivil(y, mo, d, h, mi, sec)) return std::nullopt;
    return FromCivil(y, mo, d, h, mi, sec);
  }
  return std::nullopt;
}

namespace {
DateTime DeviceUtcNow() {
  using namespace std::chrono;
  const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return {DateTime::kUnixEpochTicks + ns / 100};
}

// The device's local time minus UTC at this moment, as ticks (its zone and daylight saving).
int64_t LocalOffsetTicks() {
  const std::time_t secs = std::time(nullptr);
  std::tm local{};
  localtime_r(&secs, &local);
  // timegm reads the local fields as if they were UTC, so the difference is the offset: two hours
  // ahead gives 7200 seconds.
  return static_cast<int64_t>(timegm(&local) - secs) * DateTime::kTicksPerSecond;
}
}  // namespace

DateTime GameClock::UtcNow() {
  if (!trusted_) return DeviceUtcNow();
  const auto elapsed = std::chrono::steady_clock::now() - trustedAt_;
  return {trustedUtc_.ticks + std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100};
}

DateTime GameClock::Now() {
  // The source's answer is returned as it is, with no zone offset added.
  if (source_) return source_();
  return {UtcNow().ticks + LocalOffsetTicks()};
}

void GameClock::SetTrustedUtc(DateTime utc, std::chrono::steady_clock::time_point at) {
  trustedUtc_ = utc;
  trustedAt_ = at;
  trusted_ = true;
}

void GameClock::ClearTrustedTime() { trusted_ = false; }

void GameClock::SetNowSource(std::function<DateTime()> source) { source_ = std::move(source); }

}  // namespace vt
