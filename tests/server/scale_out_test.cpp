// Two vantorra-server instances on one PostgreSQL behind nginx, as a self-hoster scales out:
// any instance serves any session, and stopping one loses no answered write.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "engine/core/base64.h"
#include "pg_cluster.h"
#include "server_process.h"

namespace vt::testing {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Runs two server processes on one PostgreSQL database with nginx in front, and checks that
// sessions and saves are shared and survive the stop of one instance. The instances pick their own
// ports and report them, while nginx needs a port written into its configuration, which FreePort
// finds beforehand. Start order matters: both instances must be up before nginx, since its
// configuration names their ports. The test talks to the instances directly first, then through
// nginx while one of them shuts down.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  // sin_port is still zero, which makes the system choose a free port on bind; getsockname then
  // reads which one. If either call fails the result stays 0.
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  // The socket has to be closed here, or nginx could not bind the port it is given.
  close(s);
  return port;
}

// Returns the first path that exists, or an empty path, which SetUp takes as a reason to skip.
std::filesystem::path Nginx() {
  for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"})
    if (std::filesystem::exists(p)) return p;
  return {};
}

// A status of 0 means that no HTTP answer came at all.
struct Reply {
  int status = 0;
  json body;
};

Reply Post(int port, const std::string& route, const json& body) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(5);
  c.set_read_timeout(5);
  auto r = c.Post(("/api/vtr/" + route).c_str(), body.dump(), "application/json");
  if (!r) return {};
  // With exceptions turned off, a body that is not JSON becomes a discarded value instead of
  // ending the test.
  return {r->status, json::parse(r->body, nullptr, false)};
}

class ScaleOut : public ::testing::Test {
 protected:
  // The checks come before the wipe and before the folder is made, so a skipped test leaves dir_
  // empty and TearDown has nothing to remove.
  void SetUp() override {
    const char* build = std::getenv("VT_BUILD_DIR");
    exe_ = build ? std::filesystem::path(build) / "apps" / "vantorra-server" : "";
    if (!build || !std::filesystem::exists(exe_)) GTEST_SKIP() << "vantorra-server is not built in this tree";
    if (Nginx().empty()) GTEST_SKIP() << "nginx is not installed";
    if (!PgCluster::Shared().Available()) GTEST_SKIP() << PgCluster::Shared().Why();
    PgCluster::Shared().Wipe();
    char tmpl[] = "/tmp/vt-scale-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Hands back the process even when no port was reported, so that the caller can print its
  // stderr. The caller must check the port first.
  std::unique_ptr<ServerProcess> StartInstance(int& port) {
    auto p = std::make_unique<ServerProcess>(exe_, std::vector<std::string>{"--port", "0", "--db", PgCluster::Shared().Url()});
    port = p->WaitForPort(std::chrono::seconds(20));
    return p;
  }

  // nginx in the foreground with everything it writes under the test's folder.
  std::unique_ptr<ServerProcess> StartNginx(int a, int b, int& port) {
    port = FreePort();
    const std::string d = dir_.string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // nginx reads it. "daemon off" keeps nginx as the child process that Signal reaches. With
    // max_fails=0 nginx does not set an instance aside after errors, and proxy_next_upstream lets
    // it try the other one. The empty Connection header and HTTP 1.1 are needed for kept-alive
    // upstream connections.
    std::ofstream(dir_ / "nginx.conf") << (geteuid() == 0 ? "user root;\n" : "") << "worker_processes 1;\ndaemon off;\n"
        << "pid " << d << "/nginx.pid;\nerror_log " << d << "/error.log;\nevents { worker_connections 256; }\n"
        << "http {\n  access_log off;\n"
        << "  client_body_temp_path " << d << "/body; proxy_temp_path " << d << "/proxy;\n"
        << "  fastcgi_temp_path " << d << "/fcgi; uwsgi_temp_path " << d << "/uwsgi; scgi_temp_path " << d << "/scgi;\n"
        << "  upstream backend { server 127.0.0.1:" << a << " max_fails=0; server 127.0.0.1:" << b << " max_fails=0; keepalive 8; }\n"
        << "  server {\n    listen 127.0.0.1:" << port << ";\n"
        << "    location / { proxy_pass http://backend; proxy_http_version 1.1; proxy_set_header Connection \"\";\n"
        << "      proxy_next_upstream error timeout; proxy_set_header X-Forwarded-For $remote_addr; }\n  }\n}\n";
    auto p = std::make_unique<ServerProcess>(Nginx(), std::vector<std::string>{"-c", d + "/nginx.conf", "-p", d});
    // Asks for /health through nginx, so a 200 shows that the proxy and at least one instance
    // behind it both answer.
    for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
      httplib::Client c("127.0.0.1", port);
      if (auto r = c.Get("/health"); r && r->status == 200) return p;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Port 0 tells the caller that nginx never became ready; the process is still returned for its
    // stderr.
    port = 0;
    return p;
  }

  std::filesystem::path exe_, dir_;
};

TEST_F(ScaleOut, AnyInstanceServesAnySessionAndStoppingOneLosesNoAnsweredWrite) {
  int portA = 0, portB = 0, front = 0;
  auto a = StartInstance(portA);
  auto b = StartInstance(portB);
  ASSERT_GT(portA, 0) << a->Stderr();
  ASSERT_GT(portB, 0) << b->Stderr();
  auto nginx = StartNginx(portA, portB, front);
  ASSERT_GT(front, 0) << "nginx did not answer: " << nginx->Stderr();

  // A session opened through one instance is served by the other; a save posted to one is
  // fetched from the other.
  auto signIn = Post(portA, "connectWithGooglePlayGames", {{"playerId", "scale-1"}, {"authCode", "secret-1"}});
  ASSERT_EQ(signIn.status, 200) << signIn.body.dump();
  const json token = signIn.body["sessionToken"];
  ASSERT_EQ(Post(portB, "postSaveGame", {{"token", token}, {"saveData", Base64::Encode("from B")}}).status, 200);
  auto fetched = Post(portA, "fetchSaveGame", {{"token", token}});
  ASSERT_EQ(fetched.status, 200) << fetched.body.dump();
  EXPECT_EQ(fetched.body.value("saveData", ""), Base64::Encode("from B"));

  // Writes through nginx while instance A stops: the last write answered is the one stored.
  std::string lastAnswered;
  int answered = 0;
  // The signal comes 400 ms into a loop of two seconds, so writes happen before, during and after
  // the shutdown.
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    a->Signal(SIGTERM);
  });
  for (auto until = Clock::now() + std::chrono::seconds(2); Clock::now() < until;) {
    const std::string save = Base64::Encode("save " + std::to_string(answered));
    // Only a 200 moves the number on and updates lastAnswered. If "save 7" gets no good answer,
    // the next try sends "save 7" again.
    if (Post(front, "postSaveGame", {{"token", token}, {"saveData", save}}).status == 200) {
      lastAnswered = save;
      ++answered;
    }
  }
  stopper.join();
  // Waiting for the exit first means the fetch below can only be served by instance B.
  EXPECT_EQ(a->Wait(std::chrono::seconds(10)), 0) << a->Stderr();
  // Keeps the test from passing on just a handful of writes.
  EXPECT_GT(answered, 20);
  auto after = Post(front, "fetchSaveGame", {{"token", token}});
  ASSERT_EQ(after.status, 200) << after.body.dump();
  EXPECT_EQ(after.body.value("saveData", ""), lastAnswered);
  nginx->Signal(SIGTERM);
  nginx->Wait(std::chrono::seconds(5));
}

}  // namespace
}  // namespace vt::testing
