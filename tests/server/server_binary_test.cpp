// The vantorra-server program: its ready line, its answers, its stop on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

TEST(ServerBinary, PrintsWhereItListensAnswersAndStopsOnSigterm) {
  const char* build = std::getenv("VT_BUILD_DIR");
  std::filesystem::path exe = build ? std::filesystem::path(build) / "apps" / "vantorra-server" : "";
  if (!build || !std::filesystem::exists(exe)) GTEST_SKIP() << "vantorra-server is not built in this tree";
  char tmpl[] = "/tmp/vt-server-bin-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  std::string db = "sqlite:" + (dir / "b.db").string();
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execl(exe.c_str(), exe.c_str(), "--port", "0", "--db", db.c_str(), "--seed-bots", "2", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  const std::string ready = "listening on 127.0.0.1:";
  auto port = [&]() -> int {  // the port once the whole ready line is in, else 0
    auto at = text.find(ready);
    auto eol = at == std::string::npos ? at : text.find('\n', at);
    return eol == std::string::npos ? 0 : std::atoi(text.c_str() + at + ready.size());
  };
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (port() == 0 && std::chrono::steady_clock::now() < end) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 200) > 0) {
      char buf[256];
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
  }
  ASSERT_GT(port(), 0) << text;
  httplib::Client c("127.0.0.1", port());
  c.set_connection_timeout(5);
  auto res = c.Get("/api/vtr/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(out[0]);
  std::filesystem::remove_all(dir);
}

}  // namespace
