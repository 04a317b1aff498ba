/*
 * Gives backend tests a fresh database and an HTTP client for each test, once per storage kind
 * named by the test parameter. SetUp prepares the database and fills options_ but starts nothing,
 * so a test can still change settings before it calls StartServer. The post helpers need a started
 * server, because they ask server_ for its port. They all go through PostRaw, which turns the HTTP
 * result into an Answer.
 */
#pragma once
// Starts a real backend on 127.0.0.1 (a free port) over SQLite or the shared PostgreSQL
// cluster, and talks to it over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "server/backend_server.h"
#include "server/storage.h"
#include "tests/server/pg_cluster.h"

namespace vt::testing {

// Becomes the suffix of the test name, where GoogleTest allows only letters, digits and
// underscores; both storage names fit.
inline std::string BackendName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

// dir_ is set only for SQLite. With PostgreSQL it stays empty, and the data lives in the shared
// cluster, which is wiped before each test.
class BackendTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      auto& pg = PgCluster::Shared();
      if (!pg.Available()) GTEST_SKIP() << "PostgreSQL cases skipped: " << pg.Why();
      pg.Wipe();
      database_ = pg.Url();
    } else {
      // The random number keeps test processes that run at the same time out of each other's
      // folders.
      dir_ = std::filesystem::temp_directory_path() / ("vt-server-" + std::to_string(std::random_device{}()));
      std::filesystem::create_directories(dir_);
      database_ = "sqlite:" + (dir_ / "backend.db").string();
    }
    options_.database = database_;
    // AdminInsert sends this same text in its header, so the two must change together.
    options_.adminSecret = "test-admin-secret";
    options_.settings.threads = 8;
    options_.settings.databaseConnections = 4;
  }
  void TearDown() override {
    // The server goes first so that it no longer uses the database file when the folder is
    // deleted.
    server_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  server::BackendServer& StartServer() {
    // Ends a running server before the next one opens the same database. A second call is
    // therefore a restart that keeps the stored data.
    server_.reset();
    std::string error;
    server_ = server::BackendServer::Start(options_, &error);
    if (!server_) ADD_FAILURE() << "server did not start: " << error;
    return *server_;
  }

  struct Answer {
    int status = 0;
    nlohmann::json body;
    httplib::Headers headers;
    // Gives -1 when the body is not an object or has no "error" member, so a missing answer cannot
    // pass for error 0.
    int Error() const { return body.is_object() ? body.value("error", -1) : -1; }
  };

  // Takes the body as plain text, so a test can also send something that is not valid JSON.
  Answer PostRaw(const std::string& route, const std::string& body, const httplib::Headers& headers = {}) {
    httplib::Client c("127.0.0.1", server_->Port());
    c.set_connection_timeout(5);
    c.set_read_timeout(5);
    auto res = c.Post(("/api/vtr/" + route).c_str(), headers, body, "application/json");
    Answer a;
    // Without an HTTP answer the status stays 0 and the body null.
    if (!res) return a;
    a.status = res->status;
    a.headers = res->headers;
    a.body = nlohmann::json::parse(res->body, nullptr, false);
    return a;
  }
  Answer Post(const std::string& route, const nlohmann::json& body, const httplib::Headers& headers = {}) {
    return PostRaw(route, body.dump(), headers);
  }

  /// Signs in with game services; returns the session record ("token" member of later calls).
  nlohmann::json SignIn(const std::string& playerId, const std::string& secret, bool* newUser = nullptr) {
    // The secret travels as authCode, so signing in again as the same player means passing the
    // same pair.
    auto a = Post("connectWithGooglePlayGames", {{"playerId", playerId}, {"authCode", secret}});
    EXPECT_EQ(a.Error(), 0) << a.body.dump();
    if (newUser) *newUser = a.body.value("newUser", false);
    // An answer without a session gives an empty object, which later calls would send as their
    // token.
    return a.body.value("sessionToken", nlohmann::json::object());
  }

  // Only name, rating and tank vary. The one rating fills both "rating" and "actualRating", so the
  // two agree in every challenge made here.
  static nlohmann::json ChallengeJson(const std::string& name, int rating, const std::string& tank = "tank1") {
    return {{"name", name},       {"facebookId", ""},  {"tankId", tank},      {"skin", 1},
            {"gunLevel", 0},      {"engineLevel", 0},  {"armorLevel", 0},     {"tankLevel", 4},
            {"boosterId", "b1"},  {"boosterCount", 3}, {"boosterLevel", 2},   {"rating", rating},
            {"actualRating", rating}, {"countryCode", "FI"}, {"isVip", true}};
  }

  Answer AdminInsert(const nlohmann::json& payload) {
    return Post("adminForceInsertChallenge", {{"payload", payload}}, {{"X-Admin-Secret", "test-admin-secret"}});
  }

  server::ServerOptions options_;
  std::string database_;
  std::filesystem::path dir_;
  std::unique_ptr<server::BackendServer> server_;
};

}  // namespace vt::testing
