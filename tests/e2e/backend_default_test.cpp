// The game's own backend: with no address configured the game runs one in its process on
// 127.0.0.1 and its client reaches it; "none" keeps the game offline.
#include <chrono>
#include <filesystem>

#include "engine/platform/main_thread_queue.h"
#include "game/online/backend_manager.h"
#include "game/online/embedded_backend.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/shell/game_app.h"

namespace vt {
namespace {

struct BootedGame {
  std::filesystem::path dir;
  std::unique_ptr<GameApp> game;
  explicit BootedGame(std::string backendUrl) {
    dir = std::filesystem::temp_directory_path() / ("vt_backend_default_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    GameAppOptions options;
    options.dataDir = dir;
    options.backendUrl = std::move(backendUrl);
    game = std::make_unique<GameApp>(options);
  }
  ~BootedGame() {
    game.reset();
    PlayerDataManager::ResetForTests();
    TankPrefs::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  /// Frames until the client has heard from its backend, waiting on the network between them.
  bool RunUntilConnected(std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      MainThreadQueue::Shared().WaitForWork(std::chrono::milliseconds(2));
      game->Tick(1.f / 60.f);
      if (BackendManager::Instance() && BackendManager::Instance()->HasConnected()) return true;
    }
    return false;
  }
};

TEST(BackendDefault, WithNoAddressTheGameRunsItsOwnBackendAndReachesIt) {
  BootedGame booted("");
  ASSERT_TRUE(booted.RunUntilConnected(std::chrono::seconds(15)));
  EXPECT_TRUE(EmbeddedBackend::Running());
  const std::string& address = BackendManager::Instance()->baseAddress;
  EXPECT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;
  EXPECT_TRUE(std::filesystem::exists(booted.dir / "backend.db")) << "its storage lives in the data folder";
}

TEST(BackendDefault, NoneKeepsTheGameOffline) {
  BootedGame booted("none");
  for (int i = 0; i < 30; ++i) booted.game->Tick(1.f / 60.f);
  ASSERT_NE(BackendManager::Instance(), nullptr);
  EXPECT_TRUE(BackendManager::Instance()->baseAddress.empty());
  EXPECT_FALSE(EmbeddedBackend::Running());
}

}  // namespace
}  // namespace vt
