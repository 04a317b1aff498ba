// The vantorra-server program: its ready line, its answers, its stop on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

using vt::testing::ServerProcess;

// Starts the built server program as a child process and checks it from outside: the port it
// reports, its HTTP answers, its exit codes and its log on stderr. Every test asks for port 0 and
// waits for the reported port before it connects. Each server gets its own SQLite file in a
// temporary folder that TearDown deletes. SetUp skips when VT_BUILD_DIR is unset or the program is
// not there.
class ServerBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("VT_BUILD_DIR");
    exe_ = build ? std::filesystem::path(build) / "apps" / "vantorra-server" : "";
    if (!build || !std::filesystem::exists(exe_)) GTEST_SKIP() << "vantorra-server is not built in this tree";
    char tmpl[] = "/tmp/vt-server-bin-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string Db(const char* name) const { return "sqlite:" + (dir_ / name).string(); }

  std::filesystem::path exe_, dir_;
};

TEST_F(ServerBinary, PrintsWhereItListensAnswersAndStopsOnSigterm) {
  // Port 0 lets the system choose, so tests running side by side do not collide.
  ServerProcess server(exe_, {"--port", "0", "--db", Db("b.db"), "--seed-bots", "2"});
  int port = server.WaitForPort(std::chrono::seconds(10));
  ASSERT_GT(port, 0) << server.Stderr();
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(5);
  auto res = c.Get("/api/vtr/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The database holds every player's sessions: only the server's user may read it.
  EXPECT_EQ(std::filesystem::status(dir_ / "b.db").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(std::chrono::seconds(10)), 0);
}

TEST_F(ServerBinary, ASecondServerOnATakenPortSaysSoAndExitsWithOne) {
  ServerProcess first(exe_, {"--port", "0", "--db", Db("first.db")});
  int port = first.WaitForPort(std::chrono::seconds(10));
  ASSERT_GT(port, 0) << first.Stderr();
  // The second server has its own database file, so the port is the only thing the two compete
  // for.
  ServerProcess second(exe_, {"--port", std::to_string(port), "--db", Db("second.db")});
  // The exit is awaited before stderr is read, so the message is there in full.
  EXPECT_EQ(second.Wait(std::chrono::seconds(10)), 1);
  EXPECT_NE(second.Stderr().find("already in use"), std::string::npos) << second.Stderr();
  // The first one still has the port to itself.
  httplib::Client c("127.0.0.1", port);
  auto res = c.Get("/api/vtr/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

// Thirty-two clients write without pause while the server is told to stop. The number of 200
// answers they received is then compared with the number the server logged.
TEST_F(ServerBinary, SigtermUnderLoadAnswersEveryRequestItAccepted) {
  ServerProcess server(exe_, {"--port", "0", "--db", Db("load.db"), "--seed-bots", "4"});
  const int port = server.WaitForPort(std::chrono::seconds(10));
  ASSERT_GT(port, 0) << server.Stderr();
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0}, started{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < 32; ++i)
    clients.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", port);
      // A kept-alive connection stays open between writes, so the signal finds connections that
      // are in use.
      c.set_keep_alive(true);
      c.set_read_timeout(10);
      c.set_connection_timeout(10);
      auto signIn = c.Post("/api/vtr/connectWithGooglePlayGames",
                           nlohmann::json{{"playerId", "p" + std::to_string(i)}, {"authCode", "s" + std::to_string(i)}}.dump(),
                           "application/json");
      if (!signIn || signIn->status != 200) {
        ADD_FAILURE() << "sign-in " << i << ": " << (signIn ? std::to_string(signIn->status) + " " + signIn->body : httplib::to_string(signIn.error()));
        return;
      }
      auto token = nlohmann::json::parse(signIn->body)["sessionToken"];
      std::string save = nlohmann::json{{"token", token}, {"saveData", "QUJD"}}.dump();
      // Counted only after a successful sign-in, so started reaches 32 only if every client got a
      // session.
      ++started;
      while (!stop) {
        auto r = c.Post("/api/vtr/postSaveGame", save, "application/json");
        if (!r) {  // refused, or closed before the request was read: the server never had it
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          continue;
        }
        if (r->status == 200) ++answered;
      }
    });
  // The signal waits until all clients are writing, for at most 20 seconds, and then for another
  // half second of full load.
  auto until = Clock::now() + std::chrono::seconds(20);
  while (started < 32 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  server.Signal(SIGTERM);
  int code = server.Wait(std::chrono::seconds(10));
  // The clients are told to stop only after the server has exited or the wait has ended. Stopping
  // them earlier would take away the load that the shutdown is meant to face.
  stop = true;
  // All threads must have ended before answered is compared, since one could still be counting its
  // last answer.
  for (auto& t : clients) t.join();
  EXPECT_EQ(code, 0) << server.Stderr().substr(0, 2000);
  EXPECT_EQ(started, 32) << server.Stderr().substr(0, 3000);
  // Makes sure there was real load, as equal counts near zero would prove little.
  EXPECT_GT(answered, 100);
  // Every request the server logged as answered reached its client whole.
  int logged = 0;
  const std::string log = server.Stderr();
  // Stepping one character past each match keeps find from returning the same log line again.
  for (size_t at = 0; (at = log.find("backend: POST /api/vtr/postSaveGame 200", at)) != std::string::npos; ++at)
    ++logged;
  // A higher logged count would mean that an answer was written to the log but never arrived whole
  // at its client.
  EXPECT_EQ(logged, answered.load());
}

}  // namespace
