#include "game/ui/privacy_policy_popup.h"

#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "game/save/tank_prefs.h"
#include "game/ui/settings_links.h"

namespace vt {

namespace {
constexpr const char* kAgreedKey = "privacyPolicyAgreed";
}

bool PrivacyPolicyPopup::HasAgreed() { return TankPrefs::IsInitialized() && TankPrefs::GetInt(kAgreedKey) == 1; }

void PrivacyPolicyPopup::Bind(const Layout& layout) {
  privacyPolicyLinkButton = layout.Get<Button>("Panel/Link Button");
  privacyPolicyOkButton = layout.Get<Button>("Panel/Ok Button");
  privacyPolicyLinkButton->onClick.Subscribe([] { SettingsLinks::Open(SettingsLinks::PrivacyPolicy()); });
  privacyPolicyOkButton->onClick.Subscribe([this] { Close(); });
}

void PrivacyPolicyPopup::OnBack() { Close(); }

// The agreement goes with the player closing the notice, not with the menus going away
// (the application closing with the notice up has not agreed to anything).
void PrivacyPolicyPopup::Close() {
  MenuController::HideMenu<PrivacyPolicyPopup>();
  if (TankPrefs::IsInitialized()) {
    TankPrefs::SetInt(kAgreedKey, 1);
    TankPrefs::Save();
  }
  agreed.Invoke();
}

// Held every frame, and again after the frame's routines: one that ends meanwhile (a loading
// pass) sets the time scale back to 1.
void PrivacyPolicyPopup::Update() { Time::timeScale = 0; }
void PrivacyPolicyPopup::LateUpdate() { Time::timeScale = 0; }

void PrivacyPolicyPopup::OnDisable() { Time::timeScale = 1; }

}  // namespace vt
