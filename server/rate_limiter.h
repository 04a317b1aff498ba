#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vt::server {

/// Per-client token buckets: a client may make `perMinute` requests of one kind, in bursts of
/// up to `burst`. Past that it is told how long to wait. A rate of 0 lets everything through.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimiter(double perMinute, double burst);
  /// 0 when the request may go ahead (and is counted), else the whole seconds until it could.
  int Take(std::string_view client, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  void ForgetIdleClients(Clock::time_point now);

  double perSecond_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace vt::server
