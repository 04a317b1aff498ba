/*
 * Keeps the status line in step with the backend connection and the main menu's visibility. Each
 * Update first gives held-back notices their chance, then works out the state and rewrites the
 * text only when state or country differs from what was last drawn.
 */
#include "game/ui/online_status.h"

#include "engine/core/node.h"
#include "engine/platform/localisation.h"
#include "engine/ui/text.h"
#include "game/online/backend_manager.h"
#include "game/save/player_data_manager.h"
#include "game/ui/main_menu.h"
#include "game/ui/online_popups.h"

namespace vt {

OnlineStatus::State OnlineStatus::Current() {
  const BackendManager* backend = BackendManager::Instance();
  if (!backend || backend->baseAddress.empty()) return State::Offline;
  // Being authenticated is not enough for Online: without a connection made, both branches give
  // Unreachable.
  if (backend->IsAuthenticated()) return backend->HasConnected() ? State::Online : State::Unreachable;
  return backend->HasConnected() ? State::NotSignedIn : State::Unreachable;
}

void OnlineStatus::Update() {
  OnlinePopups::ShowHeldBackNotices();
  const MainMenu* main = MenuController::GetMenu<MainMenu>();
  const bool visible = main && main->GetNode()->ActiveInHierarchy();
  if (line->ActiveSelf() != visible) line->SetActive(visible);
  if (!visible) return;
  const State state = Current();
  const std::string country = PlayerDataManager::IsInitialized() ? PlayerDataManager::GetCountryCode() : std::string();
  // drawn_ forces the first write: shown_ starts as Offline with an empty country, so an offline
  // start would otherwise count as already drawn.
  if (drawn_ && state == shown_ && country == shownCountry_) return;
  drawn_ = true;
  shown_ = state;
  shownCountry_ = country;
  switch (state) {
    case State::Offline: text->text = Localisation::Get("OnlineStatusOffline"); break;
    case State::Unreachable: text->text = Localisation::Get("OnlineStatusUnreachable"); break;
    case State::NotSignedIn: text->text = Localisation::Get("OnlineStatusNotSignedIn"); break;
    case State::Online:
      text->text = country.empty() ? Localisation::Get("OnlineStatusOnline")
                                   : Localisation::Get("OnlineStatusOnlineCountry", {{"COUNTRY", country}});
      break;
  }
}

}  // namespace vt
