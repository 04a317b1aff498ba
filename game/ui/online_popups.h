#pragma once
#include "game/online/online_services.h"

namespace vt {

/// What the backend client shows through the menus: the connection error (held back while a
/// match is played, and shown once the player is back in the menus), the need-to-be-online
/// notice, the cloud backup popup and the refreshes after a cloud copy replaced the local one.
class OnlinePopups final : public OnlineFrontEnd {
 public:
  void OpenConnectionErrorPopup() override;
  void OpenNeedToBeOnlinePopup() override;
  void OpenCloudBackupPopup(std::string cloudDate, std::function<void()> keepLocal,
                            std::function<void()> useCloud) override;
  void RefreshAfterCloudLoad() override;

  /// Shows a held-back connection error if the menus are free for it (every frame).
  static void ShowHeldBackNotices();

 private:
  static inline bool connectionErrorHeld_ = false;
};

}  // namespace vt
