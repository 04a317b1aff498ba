#pragma once
// A real backend on 127.0.0.1 (SQLite or the shared PostgreSQL cluster), a fresh data folder,
// an Application whose frames poll the main-thread queue, and one BackendManager.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/platform/paths.h"
#include "engine/platform/secure_store.h"
#include "game/online/backend_manager.h"
#include "game/online/online_services.h"
#include "game/save/tank_prefs.h"
#include "game/services/recording_services.h"
#include "server/backend_server.h"
#include "server/storage.h"
#include "tests/server/pg_cluster.h"

namespace vt::testing {

/// Records what the client asked of the menus and picks the cloud backup popup's outcome.
class TestFrontEnd : public OnlineFrontEnd {
 public:
  enum class Choice { Leave, KeepLocal, UseCloud };
  Choice choice = Choice::Leave;
  bool reachable = true;
  int connectionErrors = 0, needOnline = 0, cloudPopups = 0, refreshes = 0;
  std::vector<std::string> platforms;

  void OpenConnectionErrorPopup() override { ++connectionErrors; }
  void OpenNeedToBeOnlinePopup() override { ++needOnline; }
  void OpenCloudBackupPopup(std::string, std::function<void()> keepLocal, std::function<void()> useCloud) override {
    ++cloudPopups;
    if (choice == Choice::KeepLocal) keepLocal();
    if (choice == Choice::UseCloud) useCloud();
  }
  void ReportPlatformConnected(std::string_view platform) override { platforms.emplace_back(platform); }
  void RefreshAfterCloudLoad() override { ++refreshes; }
  bool IsNetworkReachable() override { return reachable; }
  void AddLoadingProgress(float) override {}
};

/// Passes the save store's uploads on to the cloud-save service the client installed and
/// counts their answers, so a test waits for an upload to be answered, not for some frames:
/// the upload and a later fetch are separate exchanges that may reach the backend in either
/// order.
class AnsweredUploads final : public CloudSaveService {
 public:
  /// Wraps the service in use now (call after the client's Initialize).
  void Install() {
    inner_ = &Services::CloudSave();
    Services::SetCloudSave(this);
  }
  void Upload(std::string cloudText, std::function<void(bool)> done) override {
    ++sent;
    inner_->Upload(std::move(cloudText), [this, done = std::move(done)](bool ok) {
      ++answered;
      lastOk = ok;
      if (done) done(ok);
    });
  }
  int sent = 0, answered = 0;
  bool lastOk = false;

 private:
  CloudSaveService* inner_ = nullptr;
};

class OnlineTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vt_online_XXXXXX";
    dir = mkdtemp(tmpl);
    Paths::SetPersistent(dir);
    DeviceSettings::Reload();
    SecureStore::Reload();
    TankPrefs::Reset();
    Services::ResetToRecording();
    OnlineServices::Reset();
    frontEnd = TestFrontEnd{};
    uploads = AnsweredUploads{};
    facebook = FacebookStandIn{};
    OnlineServices::SetFrontEnd(&frontEnd);
    OnlineServices::SetFacebook(&facebook);
    BackendManager::arenaMatchData = {};
    BackendManager::arenaMultiMatchData = {};
    BackendManager::reconnectionRequested = false;
    Time::Reset();
    if (GetParam() == "postgresql") {
      auto& pg = PgCluster::Shared();
      if (!pg.Available()) GTEST_SKIP() << "PostgreSQL cases skipped: " << pg.Why();
      pg.Wipe();
      options.database = pg.Url();
    } else {
      options.database = "sqlite:" + (dir / "backend.db").string();
    }
    options.settings.threads = 8;
    options.settings.databaseConnections = 4;
    std::string error;
    server = server::BackendServer::Start(options, &error);
    ASSERT_TRUE(server) << error;
    app = std::make_unique<Application>();
    app->AddSystem(&MainThreadQueue::Shared());
  }

  void TearDown() override {
    app.reset();
    server.reset();
    MainThreadQueue::Shared().Poll();
    OnlineServices::Reset();
    Services::ResetToRecording();
    TankPrefs::Reset();
    Time::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  /// A loaded store the player has agreed the privacy notice in (as after the first start).
  void PrepareLocalStore() {
    TankPrefs::Initialize();
    TankPrefs::SetInt("privacyPolicyAgreed", 1);
  }

  BackendManager& MakeClient(bool initialize = true) {
    Node* node = Node::Create("BackendManager");
    auto* b = node->AddComponent<BackendManager>();
    b->baseAddress = server ? server->BaseUrl() : "";
    if (initialize) b->Initialize();
    return *b;
  }

  /// Steps frames until `done`, waiting on the network between them (bounded).
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      MainThreadQueue::Shared().WaitForWork(std::chrono::milliseconds(2));
      app->Tick(1.f / 60.f);
    }
    return true;
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) {
      MainThreadQueue::Shared().WaitForWork(std::chrono::milliseconds(1));
      app->Tick(1.f / 60.f);
    }
  }

  /// Signs the install's own game-services account in over plain HTTP (as another install
  /// of the same account would), returning its session record.
  nlohmann::json SignInAsThisInstall() {
    auto& account = OnlineServices::GameServices();
    httplib::Client c("127.0.0.1", server->Port());
    nlohmann::json body = {{"playerId", account.LocalUserId()}, {"authCode", account.Credential()}};
    auto res = c.Post("/api/vtr/connectWithGooglePlayGames", body.dump(), "application/json");
    return nlohmann::json::parse(res->body)["sessionToken"];
  }
  void PostRawSave(const nlohmann::json& token, const std::string& cloudText) {
    httplib::Client c("127.0.0.1", server->Port());
    nlohmann::json body = {{"token", token}, {"saveData", cloudText}};
    auto res = c.Post("/api/vtr/postSaveGame", body.dump(), "application/json");
    ASSERT_TRUE(res && res->status == 200);
  }

  /// Ends every session on the server, as their expiry would.
  void ExpireSessionsOnServer() {
    if (GetParam() == "postgresql") {
      pqxx::connection c(options.database);
      pqxx::nontransaction w(c);
      w.exec("UPDATE sessions SET expires_at = 0");
    } else {
      SQLite::Database db(options.database.substr(7), SQLite::OPEN_READWRITE);
      db.exec("UPDATE sessions SET expires_at = 0");
    }
  }

  std::filesystem::path dir;
  server::ServerOptions options;
  std::unique_ptr<server::BackendServer> server;
  std::unique_ptr<Application> app;
  TestFrontEnd frontEnd;
  FacebookStandIn facebook;
  AnsweredUploads uploads;
};

inline std::string BackendName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

inline Challenge MakeChallenge(std::string name, int rating, std::string tank = "tank2") {
  Challenge c;
  c.name = std::move(name);
  c.tankId = std::move(tank);
  c.tankLevel = 3;
  c.rating = rating;
  c.actualRating = rating;
  c.countryCode = "DE";
  c.isVip = true;
  return c;
}

}  // namespace vt::testing
