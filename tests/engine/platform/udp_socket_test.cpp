/*
 * Exercises the UDP socket over loopback with real sockets. A LocalUdpPeer is the far end, either
 * echoing one datagram or staying silent, and asynchronous results come back as callbacks through
 * a MainThreadQueue, so none is seen until the test polls that queue. Each test declares the peer
 * and the queue before the socket, so the socket is destroyed first, while both still exist.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/platform/main_thread_queue.h"
#include "engine/platform/udp_socket.h"

namespace vt {
namespace {

using namespace std::chrono_literals;

/// A UDP socket on 127.0.0.1; with `echo` it answers the first datagram with the same bytes.
struct LocalUdpPeer {
  int fd = -1;
  uint16_t port = 0;
  std::thread thread;
  // The port is left at 0 in the zeroed address, so the system picks a free one and getsockname
  // reads it back. The echo thread starts last, when the descriptor is already bound.
  explicit LocalUdpPeer(bool echo) {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    if (echo)
      thread = std::thread([this] {
        // Limits the wait to 5 s, so the join in the destructor still returns when a test fails
        // before it sends anything.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return;
        char buf[512];
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
        if (n > 0) ::sendto(fd, buf, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), fl);
      });
  }
  // Joins before closing, because the thread still uses the descriptor and a closed number could
  // be reused by another socket. With echo off the thread was never started and is not joinable.
  ~LocalUdpPeer() {
    if (thread.joinable()) thread.join();
    ::close(fd);
  }
};

// Runs queued callbacks on the calling thread in steps of about 20 ms until the condition holds,
// and gives up with false after 5 s. The condition is tested first, so one already met returns
// without polling.
bool PollUntil(MainThreadQueue& q, const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    q.WaitForWork(20ms);
    q.Poll();
  }
  return true;
}

TEST(UdpSocket, ARequestToALocalEchoComesBackOnTheMainThread) {
  LocalUdpPeer echo(true);
  MainThreadQueue queue;
  UdpSocket socket(&queue);
  ASSERT_TRUE(socket.Connect("127.0.0.1", echo.port));
  socket.SetReceiveTimeout(5000);
  std::vector<uint8_t> request(48, 0);
  request[0] = 0x3B;
  ASSERT_TRUE(socket.Send(request));
  std::optional<UdpReceiveResult> got;
  std::thread::id thread;
  ASSERT_TRUE(socket.ReceiveAsync(48, [&](const UdpReceiveResult& r) {
    got = r;
    thread = std::this_thread::get_id();
  }));
  // The queue has not been polled since the first receive was accepted, so that one still counts
  // as pending even if the echo has already arrived.
  EXPECT_FALSE(socket.ReceiveAsync(48, nullptr));  // one receive at a time
  ASSERT_TRUE(PollUntil(queue, [&] { return got.has_value(); }));
  EXPECT_TRUE(got->ok);
  EXPECT_EQ(got->data, request);
  EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_FALSE(socket.IsReceiving());
}

TEST(UdpSocket, ConnectingOnAWorkerThreadReportsOnTheMainThread) {
  LocalUdpPeer echo(true);
  MainThreadQueue queue;
  UdpSocket socket(&queue);
  std::optional<bool> connected;
  socket.ConnectAsync("127.0.0.1", echo.port, [&](bool ok) { connected = ok; });
  // The queue has not been polled yet, so the outcome of the connect cannot have been delivered to
  // this thread.
  EXPECT_FALSE(socket.IsConnected());
  ASSERT_TRUE(PollUntil(queue, [&] { return connected.has_value(); }));
  ASSERT_TRUE(*connected);
  ASSERT_TRUE(socket.Send(std::vector<uint8_t>{1, 2, 3}));
  std::optional<UdpReceiveResult> got;
  socket.SetReceiveTimeout(5000);
  ASSERT_TRUE(socket.ReceiveAsync(48, [&](const UdpReceiveResult& r) { got = r; }));
  ASSERT_TRUE(PollUntil(queue, [&] { return got.has_value(); }));
  EXPECT_EQ(got->data, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(UdpSocket, APeerThatNeverAnswersEndsInATimeOut) {
  LocalUdpPeer silent(false);
  MainThreadQueue queue;
  UdpSocket socket(&queue);
  ASSERT_TRUE(socket.Connect("127.0.0.1", silent.port));
  // Far shorter than the 5 s limit of PollUntil, so the end of the wait has to come from the
  // socket.
  socket.SetReceiveTimeout(100);
  ASSERT_TRUE(socket.Send(std::vector<uint8_t>(48, 0)));
  std::optional<UdpReceiveResult> got;
  ASSERT_TRUE(socket.ReceiveAsync(48, [&](const UdpReceiveResult& r) { got = r; }));
  ASSERT_TRUE(PollUntil(queue, [&] { return got.has_value(); }));
  EXPECT_FALSE(got->ok);
  EXPECT_TRUE(got->timedOut);
}

TEST(UdpSocket, ClosingDropsAPendingReceiveAndNamesResolve) {
  LocalUdpPeer silent(false);
  MainThreadQueue queue;
  bool called = false;
  {
    // Leaving this scope destroys the socket while its receive is pending. The poll afterwards
    // would run a callback left in the queue, and the flag lives outside the scope so that such a
    // call could be seen.
    UdpSocket socket(&queue);
    ASSERT_TRUE(socket.Connect("127.0.0.1", silent.port));
    ASSERT_TRUE(socket.ReceiveAsync(48, [&](const UdpReceiveResult&) { called = true; }));
  }
  queue.Poll();
  EXPECT_FALSE(called);

  auto local = UdpSocket::Resolve("localhost");
  ASSERT_FALSE(local.empty());
  // Either loopback form counts, since the order and family of the addresses depend on how the
  // host is set up.
  EXPECT_TRUE(std::find_if(local.begin(), local.end(), [](auto& a) { return a == "127.0.0.1" || a == "::1"; }) !=
              local.end());
  UdpSocket unconnected(&queue);
  EXPECT_FALSE(unconnected.Send(std::vector<uint8_t>(1, 0)));
  EXPECT_FALSE(unconnected.ReceiveAsync(1, nullptr));
}

}  // namespace
}  // namespace vt
