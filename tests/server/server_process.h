#pragma once
// A program the tests start and stop as a terminal would (the backend, a proxy in front).
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vt::testing {

// One child process; a thread collects its output all along, as a terminal would
// (a pipe left unread fills up and stalls the server's logging, and with it the server).
class ServerProcess {
 public:
  ServerProcess(const std::filesystem::path& exe, const std::vector<std::string>& args) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      close(out[0]);
      close(err[0]);
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    reader_ = std::thread([this, o = out[0], e = err[0]] { Collect(o, e); });
  }
  ~ServerProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      Wait(std::chrono::seconds(5));
    }
    if (reader_.joinable()) reader_.join();
  }

  /// The port from the ready line, or 0 when none came within the time.
  int WaitForPort(std::chrono::milliseconds within) {
    const std::string ready = "listening on 127.0.0.1:";
    auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard lock(mutex_);
        auto at = stdout_.find(ready);
        if (at != std::string::npos && stdout_.find('\n', at) != std::string::npos)
          return std::atoi(stdout_.c_str() + at + ready.size());
        if (closed_) return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }

  /// The exit code once the process ends within the time; -1 otherwise.
  int Wait(std::chrono::milliseconds within) {
    auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        if (reader_.joinable()) reader_.join();  // the rest of its output
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  void Signal(int sig) { kill(pid_, sig); }
  std::string Stderr() {
    std::lock_guard lock(mutex_);
    return stderr_;
  }

 private:
  void Collect(int out, int err) {
    pollfd p[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    int open = 2;
    while (open > 0) {
      if (poll(p, 2, 200) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[8192];
        ssize_t n = read(p[i].fd, buf, sizeof buf);
        if (n > 0) {
          std::lock_guard lock(mutex_);
          (i == 0 ? stdout_ : stderr_).append(buf, static_cast<size_t>(n));
        } else {
          close(p[i].fd);
          p[i].fd = -1;
          --open;
        }
      }
    }
    std::lock_guard lock(mutex_);
    closed_ = true;
  }

  pid_t pid_ = -1;
  bool exited_ = false;
  std::thread reader_;
  std::mutex mutex_;
  bool closed_ = false;
  std::string stdout_, stderr_;
};

}  // namespace vt::testing
