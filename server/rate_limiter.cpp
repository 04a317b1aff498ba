#include "server/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace vt::server {
namespace {
// Past this many clients the full buckets (clients quiet long enough to be back at their
// burst) are dropped, so a scan of many addresses cannot grow the table without bound.
constexpr size_t kTidyAbove = 10000;
}  // namespace

RateLimiter::RateLimiter(double perMinute, double burst) : perSecond_(perMinute / 60.0), burst_(std::max(1.0, burst)) {}

int RateLimiter::Take(std::string_view client, Clock::time_point now) {
  if (perSecond_ <= 0) return 0;
  std::lock_guard lock(mutex_);
  if (buckets_.size() > kTidyAbove) ForgetIdleClients(now);
  auto [it, added] = buckets_.try_emplace(std::string(client), Bucket{burst_, now});
  Bucket& b = it->second;
  const double elapsed = std::chrono::duration<double>(now - b.last).count();
  b.tokens = std::min(burst_, b.tokens + std::max(0.0, elapsed) * perSecond_);
  b.last = now;
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / perSecond_)));
}

void RateLimiter::ForgetIdleClients(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    const double elapsed = std::chrono::duration<double>(now - entry.second.last).count();
    return entry.second.tokens + elapsed * perSecond_ >= burst_;
  });
}

}  // namespace vt::server
