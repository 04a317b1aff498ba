#pragma once
#include <functional>
#include <string>

#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Layout;
class Text;

/// What the cloud popups show of one copy of the save: when it was saved and how far the
/// player had come.
struct SaveSummary {
  std::string date;  ///< the store's "lastSaved", or a dash when it has none
  int level = 1;     ///< the player's rank by experience
};
SaveSummary SummariseSave(const class SaveStore& store);

/// Offered after a sign-in when the cloud copy is ahead of this device's: keep this device's
/// progress (with a confirmation) or load the cloud copy. The game's time stands still while it
/// is up, and runs again, with the sync marked complete, however it closes.
class CloudBackupPopup : public Menu<CloudBackupPopup> {
 public:
  Node* cloudBackupMainContainer = nullptr;
  Node* cloudBackupConfirmationContainer = nullptr;
  Node* cloudBackupLoadedContainer = nullptr;
  Text* cloudBackupDateText = nullptr;
  Text* localBackupDateText = nullptr;
  Button* cloudBackupNoButton = nullptr;
  Button* cloudBackupYesButton = nullptr;
  Button* cloudBackupConfirmNoButton = nullptr;
  Button* cloudBackupConfirmYesButton = nullptr;
  Button* cloudBackupLoadedOkButton = nullptr;

  void Bind(const Layout& layout);
  /// Opens the main view; exactly one of the outcomes runs when the player has chosen.
  static bool Open(std::function<void()> keepLocal, std::function<void()> useCloud);

  void OnEnable() override;
  /// Keeps the match stopped (a loading pass that ends meanwhile starts time again).
  void Update() override;
  void OnDisable() override;
  /// The back key declines, as the No button does.
  void OnBack() override;

 private:
  void ShowView(Node* view);
  void KeepLocal();
  void LoadCloud();
  void FinishCloudLoad();
  std::function<void()> keepLocal_, useCloud_;
};

}  // namespace vt
