#pragma once
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Layout;
class Text;

/// Opened from the settings: fetches the cloud copy and lets the player load it over this
/// device's progress, with both copies' dates and levels side by side.
class CloudSavePopup : public Menu<CloudSavePopup> {
 public:
  Node* cloudSaveLoadingContainer = nullptr;
  Node* cloudSaveLoadedContainer = nullptr;
  Node* cloudSaveLoadedSuccessContainer = nullptr;
  Text* localSaveDateText = nullptr;
  Text* cloudSaveDateText = nullptr;
  Text* localSaveLevelText = nullptr;
  Text* cloudSaveLevelText = nullptr;
  Button* useLocalSaveButton = nullptr;
  Button* useCloudSaveButton = nullptr;
  Button* cloudSaveLoadedOkButton = nullptr;
  Button* cancelCloudSaveButton = nullptr;

  void Bind(const Layout& layout);
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowView(Node* view);
  void ShowChoice();
  void UseCloud();
  // Answers that arrive after the popup closed (or reopened) belong to an earlier opening.
  int opening_ = 0;
};

}  // namespace vt
