#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vt {

class MainThreadQueue;

struct UdpReceiveResult {
  bool ok = false;
  bool timedOut = false;
  std::string error;  // empty when ok
  std::vector<uint8_t> data;
};

/// A connected UDP socket (the network-time request): resolve a host, connect to its first
/// address with that address's family, send, and receive asynchronously with a time-out.
/// The receive waits on a worker thread; its completion runs on the main thread through a
/// MainThreadQueue. Closing or destroying the socket drops a pending completion.
class UdpSocket {
 public:
  using ReceiveCallback = std::function<void(const UdpReceiveResult&)>;

  explicit UdpSocket(MainThreadQueue* queue = nullptr);
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  /// The numeric addresses of a host name (IPv4 and IPv6), in resolver order; empty on failure.
  static std::vector<std::string> Resolve(const std::string& host);
  /// Resolves `host` (blocking) and connects to its first address. False and logged on failure.
  bool Connect(const std::string& host, uint16_t port);
  /// The same on a worker thread, so a slow name lookup never stalls a frame; the callback
  /// runs on the main thread with the outcome (not at all if the socket is closed first).
  void ConnectAsync(const std::string& host, uint16_t port, std::function<void(bool connected)> callback);
  bool IsConnected() const;
  void SetReceiveTimeout(int milliseconds);
  /// False when not connected or the send failed.
  bool Send(const void* data, size_t size);
  bool Send(const std::vector<uint8_t>& data) { return Send(data.data(), data.size()); }
  /// Starts one receive of up to `maxBytes`; the callback runs on the main thread with the
  /// datagram, a time-out or an error. False if not connected or a receive is pending.
  bool ReceiveAsync(size_t maxBytes, ReceiveCallback callback);
  bool IsReceiving() const;
  void Close();

 private:
  struct State;
  std::shared_ptr<State> state_;
  MainThreadQueue* queue_;
};

}  // namespace vt
