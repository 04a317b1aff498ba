/*
 * Wraps the analytics, platform, notification and ads managers as StartupService objects and hands
 * them to MainManager, which decides when each is initialised. Platform and notification managers
 * become components of the host node, while the other two are held by value. The callbacks
 * connecting them to the menu's popups and toasts are installed here too.
 */
#include "game/shell/platform_startup.h"

#include <string>

#include "engine/core/node.h"
#include "game/platform/ads_manager.h"
#include "game/platform/native_share_tool.h"
#include "game/platform/notification_manager.h"
#include "game/platform/platform_manager.h"
#include "game/platform/tank_analytics.h"
#include "game/services/services.h"
#include "game/shell/main_manager.h"
#include "game/ui/menu_controller.h"
#include "game/ui/name_change_popup.h"
#include "game/ui/notice_popup.h"
#include "game/ui/toast.h"

namespace vt {
namespace {

class AnalyticsStartup final : public StartupService {
 public:
  void Initialize() override { manager_.Initialize(); }

 private:
  AnalyticsManager manager_;
};

class PlatformStartup final : public StartupService {
 public:
  explicit PlatformStartup(Node* host) : host_(host) {}
  void Initialize() override {
    // The component is added at initialisation, not construction, so the host node must still
    // exist when MainManager calls this.
    auto* platform = host_->AddComponent<PlatformManager>();
    platform->playerName = [] { return NameChangePopup::CurrentName(); };
    platform->Initialize();
  }

 private:
  Node* host_;
};

class NotificationStartup final : public StartupService {
 public:
  explicit NotificationStartup(Node* host) : host_(host) {}
  void Initialize() override {
    manager_ = host_->AddComponent<NotificationManager>();
    // The hooks go in before Initialize, so the manager has them from its first step. noticeReady
    // reports whether the popup exists yet, since notifications start before the wait for the menu
    // is over.
    manager_->noticeReady = [] { return MenuController::GetMenu<NoticePopup>() != nullptr; };
    manager_->showNotice = [](const std::string& title, const std::string& text) { NoticePopup::ShowText(title, text); };
    manager_->Initialize();
  }
  // False until Initialize has created the manager; MainManager checks this on resume before it
  // removes a scheduled notification.
  bool IsInitialized() const override { return manager_ && manager_->IsInitialized(); }

 private:
  Node* host_;
  Ref<NotificationManager> manager_;
};

class AdsStartup final : public StartupService {
 public:
  void Initialize() override { manager_.Initialize(); }

 private:
  AdsManager manager_;
};

}  // namespace

// MainManager receives plain pointers while ownership stays here, so this object must live as long
// as the manager may use them. The pointers must be set before MainManager::Awake, which skips any
// service that is null.
PlatformStartups::PlatformStartups(MainManager& manager, Node* host)
    : analytics_(std::make_unique<AnalyticsStartup>()),
      platform_(std::make_unique<PlatformStartup>(host)),
      notifications_(std::make_unique<NotificationStartup>(host)),
      ads_(std::make_unique<AdsStartup>()) {
  manager.analyticsManager = analytics_.get();
  manager.platformManager = platform_.get();
  manager.notificationManager = notifications_.get();
  manager.adsManager = ads_.get();
  NativeShareTool::showToast = [](const std::string& text) { Toast::Show(text); };
}

// Both hooks are static and would outlive this object. The destructor body runs before the members
// are destroyed, so analytics is unset while analytics_ still exists.
PlatformStartups::~PlatformStartups() {
  Services::SetAnalytics(nullptr);
  NativeShareTool::showToast = nullptr;
}

}  // namespace vt
