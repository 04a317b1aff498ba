/*
 * Connects the settings panel's widgets to the audio, display, language and account services. Bind
 * looks up the widgets and attaches the click handlers; OnEnable then reads the current values
 * back on each opening, because they can change while the menu is closed. The sound, volume and
 * display handlers apply a change first and then update their own widget. Sign-in and Facebook go
 * through the static accounts callbacks, which may be empty, and their switches sit in the
 * disabled state while a connection is being made.
 */
#include "game/ui/settings_menu.h"

#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/core/node.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/localisation.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/audio/audio_manager.h"
#include "game/online/backend_manager.h"
#include "game/ui/info_popups.h"
#include "game/ui/key_bindings_menu.h"
#include "game/ui/language_menu_popup.h"
#include "game/ui/name_change_popup.h"
#include "game/ui/notice_popup.h"
#include "game/ui/toggle_button.h"

namespace vt {

namespace {
// The device settings store the player's choices under these two keys, so renaming one makes the
// game forget the stored choice.
constexpr const char* kFullScreenKey = "windowFullScreen";
constexpr const char* kVSyncKey = "vsync";
constexpr int kVolumeStep = 10;
constexpr const char* kLanguageNames = "LanguageName/";

// An empty callback counts as no, which lets the menu work before or without the account services.
bool Call(const std::function<bool()>& f) { return f && f(); }

// Turns a layout node into a three-state switch. The node itself has to exist, as it is used
// unchecked, while its On, Off and Wait children are optional: a missing one leaves that state
// without a picture of its own.
ToggleButton* BindToggle(const Layout& layout, const char* path, bool rounded) {
  Node* n = layout.Find(path);
  auto* t = n->AddComponent<ToggleButton>();
  t->rounded = rounded;
  t->button = n->GetComponent<Button>();
  if (n->Find("On")) t->setActiveWhenToggled = {n->Find("On")};
  if (n->Find("Off")) t->setActiveWhenDefault = {n->Find("Off")};
  if (n->Find("Wait")) t->setActiveWhenDisabled = {n->Find("Wait")};
  return t;
}

std::string Percent(int value) { return std::to_string(value) + "%"; }
}  // namespace

void SettingsMenu::Bind(const Layout& layout) {
  soundToggleButton = layout.Get<Button>("Panel/Sound Button");
  soundToggleImage = layout.Get<Image>("Panel/Sound Button/Icon");
  soundCaption = layout.Get<Text>("Panel/Sound Button/Caption");
  audioOnIcon = layout.Get<Image>("Panel/Sound Button/Icons/On")->sprite;
  audioOffIcon = layout.Get<Image>("Panel/Sound Button/Icons/Off")->sprite;
  musicValue = layout.Get<Text>("Panel/Music/Value");
  effectsValue = layout.Get<Text>("Panel/Effects/Value");
  languageButton = layout.Get<Button>("Panel/Language Button");
  languageCaption = layout.Get<Text>("Panel/Language Button/Value");
  nameChangeButton = layout.Get<Button>("Panel/Name Button");
  nameCaption = layout.Get<Text>("Panel/Name Button/Value");
  getCloudSaveButton = layout.Get<Button>("Panel/Cloud Button");
  googlePlayButton = BindToggle(layout, "Panel/Sign In Button", true);
  facebookButton = BindToggle(layout, "Panel/Facebook Button", true);
  fullscreenButton = BindToggle(layout, "Panel/Fullscreen Button", false);
  vsyncButton = BindToggle(layout, "Panel/VSync Button", false);

  soundToggleButton->onClick.Subscribe([this] { SoundToggle(); });
  layout.Get<Button>("Panel/Music/Down")->onClick.Subscribe([this] { StepVolume(true, -kVolumeStep); });
  layout.Get<Button>("Panel/Music/Up")->onClick.Subscribe([this] { StepVolume(true, kVolumeStep); });
  layout.Get<Button>("Panel/Effects/Down")->onClick.Subscribe([this] { StepVolume(false, -kVolumeStep); });
  layout.Get<Button>("Panel/Effects/Up")->onClick.Subscribe([this] { StepVolume(false, kVolumeStep); });
  languageButton->onClick.Subscribe([] { MenuController::ShowMenu<LanguageMenuPopup>(); });
  nameChangeButton->onClick.Subscribe([] { MenuController::ShowMenu<NameChangePopup>(); });

  layout.Get<Button>("Panel/Keys Button")->onClick.Subscribe([] { MenuController::ShowMenu<KeyBindingsMenu>(); });
  layout.Find("Panel/Info Button")->AddComponent<InfoButton>();
  getCloudSaveButton->onClick.Subscribe([] {
    NeedToBeOnlinePopup::OnlineAction([] {
      // The callback is looked up at the click and not while binding, so the front end may fill
      // accounts after this menu was built.
      if (accounts.openCloudSave) accounts.openCloudSave();
    });
  });
  // Both states of the account switches go through the online gate.
  auto signIn = [this] { NeedToBeOnlinePopup::OnlineAction([this] { HandleGooglePlaySigning(); }); };
  // One handler serves both states because HandleGooglePlaySigning asks the account itself whether
  // to sign in or out, and does not rely on what the switch shows.
  googlePlayButton->SetOnClick(ButtonState::Default, signIn);
  googlePlayButton->SetOnClick(ButtonState::Toggled, signIn);
  auto facebook = [this] { NeedToBeOnlinePopup::OnlineAction([this] { ToggleFacebook(); }); };
  facebookButton->SetOnClick(ButtonState::Default, facebook);
  facebookButton->SetOnClick(ButtonState::Toggled, facebook);
  // Default is the off state, so a click there turns full screen on and a click in Toggled turns
  // it off; vsync works the same way.
  fullscreenButton->SetOnClick(ButtonState::Default, [this] { SetFullscreen(true); });
  fullscreenButton->SetOnClick(ButtonState::Toggled, [this] { SetFullscreen(false); });
  vsyncButton->SetOnClick(ButtonState::Default, [this] { SetVSync(true); });
  vsyncButton->SetOnClick(ButtonState::Toggled, [this] { SetVSync(false); });
}

void SettingsMenu::OnEnable() {
  // The editor is built beside this menu, so it is found once both exist.
  if (!nameEditorBound_)
    if (NameChangePopup* editor = MenuController::GetMenu<NameChangePopup>()) {
      // The flag below keeps this to one subscription, where subscribing on each opening would
      // pile up handlers. Until the editor exists the lookup is simply tried again at the next
      // opening.
      editor->nameChanged.Subscribe([this] { ShowTexts(); });
      nameEditorBound_ = true;
    }
  ShowSound(AudioManager::IsSoundOn());
  ShowVolumes();
  ShowDisplay();
  ShowTexts();
  // The account may have changed since the last opening, and a switch left waiting gets a definite
  // state again.
  googlePlayButton->SetToggled(Call(accounts.isSignedIn));
  facebookButton->SetToggled(Call(accounts.isFacebookConnected));
}

void SettingsMenu::InitAudio() {
  // A fresh install has sound: the stored switch defaults to on, as the audio layer reads it.
  if (AudioManager::IsSoundOn()) AudioManager::SetSoundOn();
  else AudioManager::SetSoundOff();
}

void SettingsMenu::SoundToggle() {
  // Goes by what the listener plays at now, not by the stored switch.
  if (AudioListener::Volume() != 0) SetSoundOff();
  else SetSoundOn();
}

void SettingsMenu::SetSoundOn() {
  AudioManager::SetSoundOn();
  ShowSound(true);
}

void SettingsMenu::SetSoundOff() {
  AudioManager::SetSoundOff();
  ShowSound(false);
}

void SettingsMenu::ShowSound(bool on) {
  // Icon and caption are both optional here, so a layout without one of them still toggles the
  // sound.
  if (soundToggleImage) soundToggleImage->sprite = on ? audioOnIcon : audioOffIcon;
  if (soundCaption) soundCaption->SetTerm(on ? "SoundOn" : "SoundOff");
}

void SettingsMenu::StepVolume(bool music, int step) {
  // With music at 50, a click on Up asks for 60. No limit is applied here; ShowVolumes reads the
  // level back, so the label shows what the audio manager kept and not what was asked for.
  if (music) AudioManager::SetMusicVolume(AudioManager::MusicVolume() + step);
  else AudioManager::SetEffectsVolume(AudioManager::EffectsVolume() + step);
  ShowVolumes();
}

void SettingsMenu::ShowVolumes() {
  musicValue->text = Percent(AudioManager::MusicVolume());
  effectsValue->text = Percent(AudioManager::EffectsVolume());
}

void SettingsMenu::ShowDisplay() {
  RenderSystem* render = RenderSystem::Current();
  // Without a window there is no live state to ask, and the stored choice is shown instead.
  const bool windowed = render && render->Window();
  // F11 changes the window behind the menu's back, so a window tells its own state.
  const bool fullscreen = windowed ? render->Fullscreen() : DeviceSettings::GetInt(kFullScreenKey) != 0;
  fullscreenButton->SetToggled(fullscreen);
  // Vsync counts as on when nothing has been stored yet, unlike full screen.
  vsyncButton->SetToggled(DeviceSettings::GetInt(kVSyncKey, 1) != 0);
}

void SettingsMenu::SetFullscreen(bool on) {
  if (RenderSystem* render = RenderSystem::Current()) render->SetFullscreen(on);
  // Stored even when there is no renderer to apply it to, so the choice is not lost.
  DeviceSettings::SetInt(kFullScreenKey, on ? 1 : 0);
  fullscreenButton->SetToggled(on);
}

void SettingsMenu::SetVSync(bool on) {
  if (RenderSystem* render = RenderSystem::Current()) render->SetVSync(on);
  DeviceSettings::SetInt(kVSyncKey, on ? 1 : 0);
  vsyncButton->SetToggled(on);
}

void SettingsMenu::ShowTexts() {
  // Each language's name is a term of its own ("LanguageName/de"), written in that language.
  languageCaption->text = Localisation::Get(std::string(kLanguageNames) + Localisation::CurrentLanguage());
  nameCaption->text = NameChangePopup::CurrentName();
}

void SettingsMenu::HandleGooglePlaySigning() {
  // Signed in means this click signs out, which is finished at once; signing in has to wait for an
  // answer.
  if (Call(accounts.isSignedIn)) {
    if (accounts.signOut) accounts.signOut();
    googlePlayButton->SetToggled(false);
    return;
  }
  if (!accounts.reconnect) {
    googlePlayButton->SetToggled(false);
    return;
  }
  // Disabled before the call, because reconnect might answer at once and its result would then be
  // overwritten by the waiting state.
  googlePlayButton->SetDisabled();
  // The answer can come after the menu is gone, so the callbacks hold a Ref to the button and test
  // it, and do not capture this.
  Ref<ToggleButton> button = googlePlayButton;
  accounts.reconnect([button] { if (button) button->SetToggled(true); },
                     [button] { if (button) button->SetToggled(false); });
  if (accounts.resetOfferItems) accounts.resetOfferItems();
}

void SettingsMenu::ToggleFacebook() {
  if (!Call(accounts.facebookAvailable)) {
    // Puts the switch back to off before explaining why nothing was connected.
    facebookButton->SetToggled(false);
    NoticePopup::Show("FacebookTitle", "FacebookNotAvailable");
    return;
  }
  if (!Call(accounts.isFacebookConnected)) {
    // Same order as for the sign-in: first the waiting state, then the request whose answer
    // settles the switch.
    facebookButton->SetDisabled();
    Ref<ToggleButton> button = facebookButton;
    if (accounts.connectFacebook)
      accounts.connectFacebook([button] { if (button) button->SetToggled(true); },
                               [button] { if (button) button->SetToggled(false); });
    return;
  }
  if (accounts.disconnectFacebook) accounts.disconnectFacebook();
  // The pictures came with the link, so they are removed once it has been cut.
  if (accounts.clearArenaProfilePictures) accounts.clearArenaProfilePictures();
  facebookButton->SetToggled(false);
}

}  // namespace vt
