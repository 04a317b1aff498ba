// What an operator relies on: liveness and readiness routes, and per-client limits on
// sign-ins and writes that refuse a flood without storing any of it.
#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <thread>

#include "tests/server/server_fixture.h"

namespace vt::testing {
namespace {

// Drives a running backend over HTTP and checks what an operator sees from outside. Each limit
// test writes its rates into options_ before StartServer, which starts the server with them, then
// sends more requests than the burst allows and counts the 200 and 429 answers. The sign-in test
// also compares its count with the rows in the database. The readiness test stops and restarts the
// shared PostgreSQL cluster under a live server.
class Operations : public BackendTest {
 protected:
  // Opens its own connection beside the running server, so the count comes from the stored rows
  // and not from what the server reports.
  int64_t CountPlayers() {
    if (GetParam() == "postgresql") {
      pqxx::connection c(database_);
      pqxx::nontransaction w(c);
      return w.exec("SELECT count(*) FROM players")[0][0].as<int64_t>();
    }
    SQLite::Database db((dir_ / "backend.db").string(), SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT count(*) FROM players").getInt64();
  }
  // Gives 0 when no HTTP answer arrives, so a dead connection fails a status check instead of
  // crashing the test.
  int Get(const std::string& path) {
    httplib::Client c("127.0.0.1", server_->Port());
    c.set_connection_timeout(5);
    c.set_read_timeout(5);
    auto res = c.Get(path.c_str());
    return res ? res->status : 0;
  }
};

TEST_P(Operations, AFloodOfSignInsFromOneClientIsAnswered429WithRetryAfterAndStoresNothingForThem) {
  options_.settings.signInPerMinute = 60;
  options_.settings.signInBurst = 20;
  // The test itself connects from 127.0.0.1. Listing that address as a proxy lets the last request
  // below count as a different client through its X-Forwarded-For header.
  options_.settings.trustedProxies = {"127.0.0.1"};
  StartServer();
  httplib::Client c("127.0.0.1", server_->Port());
  c.set_keep_alive(true);
  int ok = 0, limited = 0, withRetryAfter = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 500; ++i) {
    const nlohmann::json body = {{"deviceId", "flood-device-" + std::to_string(1000000 + i)}};
    auto res = c.Post("/api/vtr/authenticateWithDeviceId", body.dump(), "application/json");
    ASSERT_TRUE(res) << "request " << i;
    if (res->status == 200) ++ok;
    if (res->status == 429) {
      ++limited;
      if (res->has_header("Retry-After") && std::stoi(res->get_header_value("Retry-After")) >= 1) ++withRetryAfter;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(ok + limited, 500);
  // The ceiling grows with the time the loop took, because 60 a minute refills one sign-in a
  // second. After 2.7 seconds it is 20 + 2 + 1 = 23, the last 1 covering the fraction the cast
  // drops.
  EXPECT_LE(ok, 20 + static_cast<int>(seconds) + 1) << "the burst, then one a second";
  EXPECT_GE(ok, 20);
  EXPECT_EQ(withRetryAfter, limited);
  EXPECT_EQ(CountPlayers(), ok) << "a refused sign-in creates no player";

  // Another client (named by the trusted proxy in front) is not held back by the first.
  auto other = Post("authenticateWithDeviceId", {{"deviceId", "another-client-device-1"}}, {{"X-Forwarded-For", "203.0.113.7"}});
  EXPECT_EQ(other.status, 200) << other.body.dump();
}

TEST_P(Operations, WritesBeyondTheirLimitAreRefusedAndReadsAreNot) {
  options_.settings.writesPerMinute = 60;
  options_.settings.writesBurst = 5;
  StartServer();
  const auto token = SignIn("write-limit-player", "secret-1");
  int saved = 0, limited = 0;
  for (int i = 0; i < 30; ++i) {
    auto a = Post("postSaveGame", {{"token", token}, {"saveData", "AAAA"}});
    if (a.status == 200) ++saved;
    if (a.status == 429) ++limited;
  }
  EXPECT_GE(saved, 5);
  // Five from the burst, plus room for two refilled at one a second while the loop runs.
  EXPECT_LE(saved, 7);
  EXPECT_EQ(saved + limited, 30);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(Post("fetchSaveGame", {{"token", token}}).status, 200) << "reads are not limited";
}

TEST_P(Operations, HealthAnswersAndReadyFollowsTheDatabase) {
  StartServer();
  EXPECT_EQ(Get("/health"), 200);
  EXPECT_EQ(Get("/ready"), 200);
  // SQLite is a file with no server to stop, so the outage part runs for PostgreSQL only.
  if (GetParam() != "postgresql") return;
  auto& pg = PgCluster::Shared();
  ASSERT_TRUE(pg.StopServer());
  EXPECT_EQ(Get("/health"), 200) << "the process itself is alive";
  EXPECT_EQ(Get("/ready"), 503);
  // The restart keeps the port, so the database address the backend already holds stays valid.
  // Later tests in this process use the same cluster too.
  ASSERT_TRUE(pg.StartServer());
  bool ready = false;
  for (int i = 0; i < 100 && !ready; ++i) {
    ready = Get("/ready") == 200;
    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(ready) << "readiness comes back with the database";
  // SignIn checks its own answer, which shows that real requests work again and not just the
  // readiness route.
  SignIn("after-the-outage", "secret-2");
}

INSTANTIATE_TEST_SUITE_P(Backends, Operations, ::testing::Values("sqlite", "postgresql"), BackendName);

}  // namespace
}  // namespace vt::testing
