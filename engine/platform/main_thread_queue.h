#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/app/engine_system.h"

namespace vt {

/// Work handed from worker threads (HTTP, UDP) to the main thread. Completions are posted
/// from any thread and run by Poll on the thread that calls it; as an EngineSystem it polls
/// at the start of each frame (ProcessInput), so a completion that finished during frame N
/// reaches its caller before the Update of frame N + 1.
///   app.AddSystem(&MainThreadQueue::Shared());
class MainThreadQueue : public EngineSystem {
 public:
  /// The queue HttpClient and UdpSocket use unless given another one.
  static MainThreadQueue& Shared();

  /// Thread-safe.
  void Post(std::function<void()> work);
  /// Runs everything posted so far (work posted while running waits for the next Poll).
  /// Returns how many ran.
  int Poll();
  size_t PendingCount() const;
  /// Blocks until something is posted or `timeout` passes; true if work is pending. For
  /// tools and tests that wait on the network without a frame loop's pace.
  bool WaitForWork(std::chrono::milliseconds timeout);

  void ProcessInput() override { Poll(); }

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> running_;
};

}  // namespace vt
