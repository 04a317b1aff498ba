#pragma once
#include <functional>

#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Image;
class Layout;
class Sprite;
class Text;
class ToggleButton;

/// What the settings ask of the accounts: the platform's sign-in, the Facebook link and the
/// cloud save. The front end fills them with the game's own services; each may be left
/// empty, which the menu treats as "not signed in" / "not available".
struct SettingsAccounts {
  std::function<bool()> isSignedIn;
  std::function<void()> signOut;
  std::function<void(std::function<void()> onSuccess, std::function<void()> onFailure)> reconnect;
  /// Whether this build has a Facebook login at all (the desktop has none).
  std::function<bool()> facebookAvailable;
  std::function<bool()> isFacebookConnected;
  std::function<void(std::function<void()> onSuccess, std::function<void()> onFailure)> connectFacebook;
  std::function<void()> disconnectFacebook;
  /// After the account changed: the shop's daily offer tiles are built again.
  std::function<void()> resetOfferItems;
  /// Removes the profile pictures of the arena player cards (the Facebook link went).
  std::function<void()> clearArenaProfilePictures;
  /// Opens the cloud save popup.
  std::function<void()> openCloudSave;
};

/// The settings: sound, music and effects levels, language, full screen, vsync, the driving
/// keys, the platform sign-in, the Facebook link, the cloud save and the player's name.
class SettingsMenu : public Menu<SettingsMenu> {
 public:
  static inline SettingsAccounts accounts;

  Sprite* audioOnIcon = nullptr;
  Sprite* audioOffIcon = nullptr;
  Button* soundToggleButton = nullptr;
  Button* languageButton = nullptr;
  ToggleButton* googlePlayButton = nullptr;
  ToggleButton* facebookButton = nullptr;
  Button* getCloudSaveButton = nullptr;
  Button* nameChangeButton = nullptr;
  Image* soundToggleImage = nullptr;
  Text* soundCaption = nullptr;
  Text* languageCaption = nullptr;
  Text* nameCaption = nullptr;
  Text* musicValue = nullptr;
  Text* effectsValue = nullptr;
  ToggleButton* fullscreenButton = nullptr;
  ToggleButton* vsyncButton = nullptr;

  void Bind(const Layout& layout);

  /// Applies the stored sound switch (also the main menu's first start).
  static void InitAudio();
  void SoundToggle();
  void SetSoundOn();
  void SetSoundOff();
  void HandleGooglePlaySigning();
  void ToggleFacebook();

  void OnEnable() override;

 private:
  bool nameEditorBound_ = false;
  void ShowSound(bool on);
  void ShowVolumes();
  void ShowDisplay();
  void ShowTexts();
  void StepVolume(bool music, int step);
  void SetFullscreen(bool on);
  void SetVSync(bool on);
};

}  // namespace vt
