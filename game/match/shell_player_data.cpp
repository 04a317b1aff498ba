/*
 * Keeps one process-wide player-data object, a session-only one by default and again whenever null
 * is installed, so Get can dereference without a check.
 */
#include "game/match/shell_player_data.h"

#include "engine/core/component.h"
#include "game/match/loading_passes.h"

namespace vt {

namespace {
std::shared_ptr<ShellPlayerData>& Current() {
  static std::shared_ptr<ShellPlayerData> data = std::make_shared<SessionPlayerData>();
  return data;
}
}  // namespace

ShellPlayerData& ShellPlayerData::Get() { return *Current(); }
void ShellPlayerData::Set(std::shared_ptr<ShellPlayerData> data) {
  Current() = data ? std::move(data) : std::make_shared<SessionPlayerData>();
}

void SessionPlayerData::Initialize(Component& owner) {
  appJustStarted_ = true;
  owner.StartRoutine(InitializeRoutine());
}

Routine SessionPlayerData::InitializeRoutine() {
  co_await LoadingPasses::Get().LoadMenu();
  for (int i = 0; i < initializeDelayFrames_; ++i) co_await Wait::NextFrame();
  LoadingPasses::Get().AddProgress(0.1f);
  // Set last, so anyone polling IsInitialized waits through the menu load and the delay frames
  // too.
  initialized_ = true;
}

}  // namespace vt
