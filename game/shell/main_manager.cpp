#include "game/shell/main_manager.h"

#include "engine/core/log.h"
#include "game/shell/loading_screen.h"
#include "game/match/shell_player_data.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/services/services.h"

namespace vt {

void MainManager::Startup(bool mainManagerComing) {
  Log::SetEnabled(instance || mainManagerComing);
}

void MainManager::Awake() {
  // The single instance; it lives outside every scene that loads and unloads.
  instance = this;
  Log::SetEnabled(true);
  // The services, in their order.
  if (analyticsManager) analyticsManager->Initialize();
  LoadingScreen::AddProgress(0.15f);
  if (platformManager) platformManager->Initialize();
  if (backendManager) backendManager->Initialize();
  TankPrefs::Initialize();
  ShellPlayerData::Get().Initialize(*this);
}

void MainManager::Start() { StartRoutine(FirstFrame()); }

void MainManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

Routine MainManager::FirstFrame() {
  if (notificationManager) notificationManager->Initialize();
  LoadingScreen::AddProgress(0.05f);
  while (!(menuControllerExists && menuControllerExists())) co_await Wait::NextFrame();
  if (adsManager) adsManager->Initialize();
}

namespace {
// Only a running player-data service knows whether the daily chest is ready.
void HandleDailyChestNotification() {
  if (PlayerDataManager::IsInitialized()) PlayerDataManager::HandleDailyChestNotification();
}
}  // namespace

void MainManager::OnApplicationPause(bool paused) {
  if (paused) {
    HandleDailyChestNotification();
  } else if (notificationManager && notificationManager->IsInitialized()) {
    Services::Notifications().RemoveScheduled("chestUnopened");
  }
}

void MainManager::OnApplicationQuit() {
  HandleDailyChestNotification();
  // Whatever was credited since the last save goes to disk on every way out.
  if (TankPrefs::IsInitialized()) TankPrefs::Save();
}

}  // namespace vt
