/*
 * Wires four shortcut buttons to the match shell and sets the shop badge from the saved daily
 * chest state each time the menu is enabled.
 */
#include "game/ui/side_menu.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "game/match/match_shell.h"
#include "game/save/player_data_manager.h"

namespace vt {

void SideMenu::Bind(const Layout& layout) {
  shopMenuButton = layout.Get<Button>("Shop Button");
  shopMenuAlert = layout.Find("Shop Button/Alert");
  achievementsButton = layout.Get<Button>("Achievements Button");
  leaderboardsButton = layout.Get<Button>("Leaderboards Button");
  settingsButton = layout.Get<Button>("Settings Button");
  // The shop from its top; the other screens as they are.
  shopMenuButton->onClick.Subscribe([] { MatchShell::Get().OpenShop(0); });
  achievementsButton->onClick.Subscribe([] { MatchShell::Get().OpenAchievements(); });
  leaderboardsButton->onClick.Subscribe([] { MatchShell::Get().OpenLeaderboards(); });
  settingsButton->onClick.Subscribe([] { MatchShell::Get().OpenSettings(); });
}

// Needs Bind to have run, as the badge pointer is null before it. The badge is not polled, so a
// chest that becomes ready while the menu stays enabled does not show here until the next enable.
void SideMenu::OnEnable() { shopMenuAlert->SetActive(PlayerDataManager::IsTimeForDailyChestAlert()); }

}  // namespace vt
