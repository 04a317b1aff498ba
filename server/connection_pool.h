#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vt::server {

/// A fixed set of database connections shared by the request threads: a request borrows one
/// for the length of a call and gives it back, so no connection is used by two threads.
template <class Connection>
class ConnectionPool {
 public:
  ConnectionPool(int size, const std::function<std::unique_ptr<Connection>()>& open) {
    for (int i = 0; i < (size < 1 ? 1 : size); ++i) free_.push_back(open());
  }

  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
    ~Lease() { pool_.Return(std::move(c_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection& operator*() { return *c_; }
    Connection* operator->() { return c_.get(); }
    /// Swaps in a fresh connection for one that broke.
    void Replace(std::unique_ptr<Connection> c) { c_ = std::move(c); }

   private:
    ConnectionPool& pool_;
    std::unique_ptr<Connection> c_;
  };

  Lease Borrow() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [&] { return !free_.empty(); });
    auto c = std::move(free_.back());
    free_.pop_back();
    return Lease(*this, std::move(c));
  }

  void Return(std::unique_ptr<Connection> c) {
    {
      std::lock_guard lock(mutex_);
      free_.push_back(std::move(c));
    }
    available_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Connection>> free_;
};

}  // namespace vt::server
