/*
 * Turns requests of the online layer into popups and menu refreshes. A connection error raised
 * during play or loading sets a flag, which ShowHeldBackNotices polls until the main menu is
 * visible. After a cloud load, a running match is ended through a loading pass, while otherwise
 * the menus are refreshed in place.
 */
#include "game/ui/online_popups.h"

#include "engine/core/log.h"
#include "game/match/loading_passes.h"
#include "game/match/match_shell.h"
#include "game/match/tank_game.h"
#include "game/ui/cloud_backup_popup.h"
#include "game/ui/game_menu.h"
#include "game/ui/info_popups.h"
#include "game/ui/main_menu.h"
#include "game/ui/notice_popup.h"

namespace vt {
namespace {
// A popup in the middle of a fight would stop it: notices wait for the menus.
bool InPlay() { return TankGame::running || LoadingPasses::Get().IsLoading(); }
}  // namespace

void OnlinePopups::OpenConnectionErrorPopup() {
  Log::Info("popup: ConnectionErrorPopup");
  if (InPlay() || !MenuController::instance) {
    // A flag, not a queue: several errors during one match end up as a single notice.
    connectionErrorHeld_ = true;
    return;
  }
  NoticePopup::Show("ConnectionErrorTitle", "ConnectionErrorMessage");
}

void OnlinePopups::ShowHeldBackNotices() {
  if (!connectionErrorHeld_ || InPlay() || !MenuController::instance) return;
  const MainMenu* main = MenuController::GetMenu<MainMenu>();
  if (!main || !main->GetNode()->ActiveInHierarchy()) return;
  connectionErrorHeld_ = false;
  NoticePopup::Show("ConnectionErrorTitle", "ConnectionErrorMessage");
}

void OnlinePopups::OpenNeedToBeOnlinePopup() { MenuController::ShowMenu<NeedToBeOnlineNotice>(); }

void OnlinePopups::OpenCloudBackupPopup(std::string cloudDate, std::function<void()> keepLocal,
                                        std::function<void()> useCloud) {
  Log::Info("popup: CloudBackupPopup {}", cloudDate);
  // keepLocal is passed as a copy because the fallback needs it again; useCloud has been moved
  // from by then, so the base class gets null in its place.
  if (!CloudBackupPopup::Open(keepLocal, std::move(useCloud))) OnlineFrontEnd::OpenCloudBackupPopup(cloudDate, keepLocal, nullptr);
}

void OnlinePopups::RefreshAfterCloudLoad() {
  if (TankGame::instance && TankGame::running) {
    // The match was played on the progress just replaced: back to the menu on the new one.
    TankGame::running = false;
    MenuController::HideMenu<GameMenu>();
    // The main menu is shown and refreshed from the pass's callback, not directly after the
    // request.
    LoadingPasses::Get().ReloadGame([] {
      MatchShell::Get().ShowMainMenu(true);
      if (MainMenu* main = MenuController::GetMenu<MainMenu>()) main->UpdatePlayMenu();
    });
    return;
  }
  if (MenuController::instance) MenuController::instance->UpdateTopMenu();
  if (MainMenu* main = MenuController::GetMenu<MainMenu>()) main->UpdatePlayMenu();
}

}  // namespace vt
