/*
 * Connects a UDP socket to one peer and moves the slow waits, name lookup and receiving, onto
 * worker threads. A worker never changes the shared state itself: it posts a completion to the
 * queue, and that completion takes the mutex, checks the generation and only then updates the
 * state and calls back. Closing bumps the generation and joins the workers before it closes the
 * descriptor. Both ways of connecting close first, so one object can be reused for a new peer.
 */
#include "engine/platform/udp_socket.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/main_thread_queue.h"

namespace vt {

// Shared ownership lets a completion still queued after the socket is destroyed lock the mutex and
// see that its generation is stale.
struct UdpSocket::State {
  std::mutex mutex;
  int fd = -1;
  int timeoutMs = 0;  // 0: wait until closed
  // Atomic because the receive thread reads it between polls without taking the mutex.
  std::atomic<bool> closing{false};
  std::atomic<bool> receiving{false};
  std::thread receiver;
  std::thread connector;
  uint32_t generation = 0;  // bumped by Close, so late completions are dropped
};

namespace {

// Frees the resolver's list on every return path of the functions that use it.
struct AddrInfoList {
  addrinfo* head = nullptr;
  ~AddrInfoList() {
    if (head) freeaddrinfo(head);
  }
};

bool Lookup(const std::string& host, uint16_t port, AddrInfoList& out) {
  addrinfo hints{};
  // Accepts IPv4 and IPv6; the datagram hint keeps the resolver from listing the same address
  // again for other socket types.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &out.head);
  if (rc != 0) {
    Log::Warn("cannot resolve {}: {}", host, gai_strerror(rc));
    return false;
  }
  return out.head != nullptr;
}

}  // namespace

// The queue is held as a plain pointer and used by the workers, so it must outlive the socket.
UdpSocket::UdpSocket(MainThreadQueue* queue)
    : state_(std::make_shared<State>()), queue_(queue ? queue : &MainThreadQueue::Shared()) {}

UdpSocket::~UdpSocket() { Close(); }

std::vector<std::string> UdpSocket::Resolve(const std::string& host) {
  std::vector<std::string> out;
  AddrInfoList list;
  // Only the numeric host is read from the results, so port 0 serves as a placeholder.
  if (!Lookup(host, 0, list)) return out;
  for (addrinfo* a = list.head; a; a = a->ai_next) {
    char buf[NI_MAXHOST];
    if (getnameinfo(a->ai_addr, a->ai_addrlen, buf, sizeof buf, nullptr, 0, NI_NUMERICHOST) == 0) {
      std::string s(buf);
      bool seen = false;
      for (auto& o : out) seen = seen || o == s;
      if (!seen) out.push_back(s);
    }
  }
  return out;
}

namespace {

// A UDP socket of the first address's family, connected to it; −1 (logged) on failure.
int OpenConnected(const std::string& host, uint16_t port) {
  AddrInfoList list;
  if (!Lookup(host, port, list)) return -1;
  addrinfo* a = list.head;  // the first address, as the resolver ordered them
  int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
  if (fd < 0) {
    Log::Warn("cannot open a UDP socket: {}", std::strerror(errno));
    return -1;
  }
  // Connecting a UDP socket sends nothing. It fixes the peer, so send and recv need no address,
  // datagrams from other senders are not delivered, and network errors can be reported on the
  // socket.
  if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
    Log::Warn("cannot connect a UDP socket to {}:{}: {}", host, port, std::strerror(errno));
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool UdpSocket::Connect(const std::string& host, uint16_t port) {
  Close();
  int fd = OpenConnected(host, port);
  if (fd < 0) return false;
  std::lock_guard lock(state_->mutex);
  state_->fd = fd;
  state_->closing = false;
  return true;
}

void UdpSocket::ConnectAsync(const std::string& host, uint16_t port, std::function<void(bool)> callback) {
  Close();
  std::shared_ptr<State> st = state_;
  std::lock_guard lock(st->mutex);
  st->closing = false;
  uint32_t generation = st->generation;
  MainThreadQueue* queue = queue_;
  // The thread is stored under the mutex because Close moves it out under the same mutex. The
  // worker captures copies of everything it needs and never touches the UdpSocket object.
  st->connector = std::thread([st, host, port, generation, queue, cb = std::move(callback)]() mutable {
    int fd = OpenConnected(host, port);
    queue->Post([st, fd, generation, cb = std::move(cb)]() {
      {
        std::lock_guard lock(st->mutex);
        // If the request started at generation 4 and Close has made it 5, nothing else knows this
        // descriptor, so it has to be closed here.
        if (st->generation != generation) {  // closed meanwhile: the socket is not wanted
          if (fd >= 0) ::close(fd);
          return;
        }
        st->fd = fd;
      }
      // Called after the mutex is released, because the callback may use the socket again and the
      // mutex is not recursive.
      if (cb) cb(fd >= 0);
    });
  });
}

bool UdpSocket::IsConnected() const {
  std::lock_guard lock(state_->mutex);
  return state_->fd >= 0;
}

void UdpSocket::SetReceiveTimeout(int milliseconds) {
  std::lock_guard lock(state_->mutex);
  state_->timeoutMs = milliseconds < 0 ? 0 : milliseconds;
}

bool UdpSocket::Send(const void* data, size_t size) {
  int fd;
  {
    std::lock_guard lock(state_->mutex);
    fd = state_->fd;
  }
  if (fd < 0) return false;
  ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
  if (n != static_cast<ssize_t>(size)) {
    Log::Warn("UDP send failed: {}", n < 0 ? std::strerror(errno) : "short write");
    return false;
  }
  return true;
}

bool UdpSocket::ReceiveAsync(size_t maxBytes, ReceiveCallback callback) {
  std::shared_ptr<State> st = state_;
  std::lock_guard lock(st->mutex);
  // The receiving flag clears in the main-thread completion, not when the worker ends, so a new
  // receive is refused until the earlier result has been handled.
  if (st->fd < 0 || st->receiving) return false;
  if (st->receiver.joinable()) st->receiver.join();  // the previous receive has finished
  st->receiving = true;
  int fd = st->fd;
  int timeoutMs = st->timeoutMs;
  uint32_t generation = st->generation;
  MainThreadQueue* queue = queue_;
  st->receiver = std::thread([st, fd, timeoutMs, generation, maxBytes, queue, cb = std::move(callback)]() mutable {
    UdpReceiveResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Short poll slices, so Close never waits long for this thread.
    for (;;) {
      if (st->closing) return;
      int slice = 50;
      // A time-out of 120 ms polls for about 50, 50 and then 20 ms; with 0 the deadline is ignored
      // and the slices repeat until data, an error or Close.
      if (timeoutMs > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
          result.timedOut = true;
          result.error = "timed out";
          break;
        }
        slice = static_cast<int>(std::min<int64_t>(left, slice));
      }
      pollfd p{fd, POLLIN, 0};
      int rc = ::poll(&p, 1, slice);
      if (rc < 0 && errno == EINTR) continue;
      if (rc < 0) {
        result.error = std::strerror(errno);
        break;
      }
      if (rc == 0) continue;
      // The buffer is sized to the limit for recv and cut to the received length below. A longer
      // datagram loses its tail, and an empty one is still a success.
      result.data.resize(maxBytes);
      ssize_t n = ::recv(fd, result.data.data(), maxBytes, 0);
      if (n < 0) {
        result.data.clear();
        result.error = std::strerror(errno);  // e.g. "Connection refused" from an ICMP answer
      } else {
        result.data.resize(static_cast<size_t>(n));
        result.ok = true;
      }
      break;
    }
    queue->Post([st, generation, cb = std::move(cb), result = std::move(result)]() {
      {
        std::lock_guard lock(st->mutex);
        if (st->generation != generation) return;
        st->receiving = false;
      }
      if (cb) cb(result);
    });
  });
  return true;
}

bool UdpSocket::IsReceiving() const { return state_->receiving; }

void UdpSocket::Close() {
  std::thread receiver, connector;
  int fd;
  {
    std::lock_guard lock(state_->mutex);
    state_->closing = true;
    // Makes completions already posted, or posted while the workers are being joined, drop
    // themselves.
    ++state_->generation;
    state_->receiving = false;
    receiver = std::move(state_->receiver);
    connector = std::move(state_->connector);
    fd = state_->fd;
    state_->fd = -1;
  }
  // Joined outside the mutex, and before the descriptor is closed: the receiver may still be
  // polling it, and a closed number can be reused by another open.
  if (receiver.joinable()) receiver.join();
  if (connector.joinable()) connector.join();  // a lookup in progress ends by itself
  if (fd >= 0) ::close(fd);
}

}  // namespace vt
