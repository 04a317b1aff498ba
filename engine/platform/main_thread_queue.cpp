/*
 * Collects closures from any thread under a mutex and runs them, in the order posted, on the
 * thread that calls Poll.
 */
#include "engine/platform/main_thread_queue.h"

namespace vt {

MainThreadQueue& MainThreadQueue::Shared() {
  static MainThreadQueue queue;
  return queue;
}

void MainThreadQueue::Post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
  }
  posted_.notify_all();
}

bool MainThreadQueue::WaitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate is tested before sleeping, so work posted earlier returns at once.
  return posted_.wait_for(lock, timeout, [&] { return !pending_.empty(); });
}

int MainThreadQueue::Poll() {
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return 0;
    // running_ must be empty here, because the swap makes it the new pending list.
    running_.swap(pending_);
  }
  // Run outside the lock: a completion may post again (a retried request).
  int n = 0;
  for (auto& work : running_) {
    if (work) work();
    ++n;
  }
  running_.clear();
  return n;
}

size_t MainThreadQueue::PendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace vt
