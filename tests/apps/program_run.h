/*
 * Starts a program with its stdout and stderr on two pipes, reads both until the child closes them
 * or the deadline passes, and returns the text with the exit status. BuiltProgram gives only a
 * path, so callers check that it exists before they hand it to RunProgram.
 */
#pragma once
// Runs one of the built programs as a child process and collects what it says and how it ends.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vt::test {

struct ProgramRun {
  int exitCode = -1;  ///< the exit status, or 128 + the signal that ended it
  std::string out, err;
  bool timedOut = false;
};

inline std::filesystem::path BuiltProgram(const std::string& name) {
  const char* build = std::getenv("VT_BUILD_DIR");
  return std::filesystem::path(build ? build : ".") / "apps" / name;
}

/// `env` entries are set in the child ("NAME" → value); an empty value unsets the variable.
inline ProgramRun RunProgram(const std::filesystem::path& exe, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env = {}, double timeoutSeconds = 60) {
  ProgramRun run;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    // Done after the fork, so the test process keeps its own environment; variables not listed are
    // inherited.
    for (const auto& [k, v] : env) {
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  // The parent's write ends must go: while one is open, read never reports end of file and the
  // loop runs to the deadline.
  close(out[1]);
  close(err[1]);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (std::chrono::steady_clock::now() > end) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    // Wakes at least every 200 ms, so a silent child still meets the deadline.
    if (poll(fds, 2, 200) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? run.out : run.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace vt::test
