#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/services/date_time.h"
#include "game/services/services.h"

namespace vt {

/// Shows one notification on the desktop (libnotify, loaded when the game starts; where it is
/// missing the game shows its own notice instead).
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  /// False when it could not be shown.
  virtual bool Show(const std::string& title, const std::string& text) = 0;
};
/// libnotify through dlopen, so the game runs where the library is not installed.
std::unique_ptr<DesktopNotifier> MakeLibnotifyNotifier(const std::string& appName);

/// Local notifications by type: each type has at most one scheduled notification (its id is
/// a stable hash of the type), kept in "notifications.json" in the data folder. While the
/// game runs a due one is shown on the desktop; one that fell due while the game was closed
/// is shown as a notice in the game at the next start.
class NotificationManager : public Component, public NotificationService {
 public:
  struct Scheduled {
    int id = 0;
    std::string type, text;
    DateTime when;
  };
  static NotificationManager* Instance() { return instance_; }
  static constexpr std::string_view kTitle = "Vantorra";

  /// How a notice in the game is shown (title, text); set by the shell.
  std::function<void(const std::string&, const std::string&)> showNotice;
  /// Whether a notice can be shown now (the menus are up); notices wait until then.
  std::function<bool()> noticeReady;
  /// Null: libnotify.
  std::unique_ptr<DesktopNotifier> notifier;

  static int IdOf(std::string_view type);

  /// Start-up: registers the instance and runs the full initialisation.
  void Initialize();
  bool IsInitialized() const { return initialized_; }
  /// Subscribes, readies the store of scheduled notifications, schedules the absence reminder.
  void TryFullInit();
  bool IsReady() const { return ready_; }
  void ScheduleNotification(std::string_view text, std::string_view type, const DateTime& when);
  void RemoveNotificationsOfType(std::string_view type);
  void ResetNotificationBadge();
  void RegisterForNotifications(bool enabled);
  static bool NotificationRegistrationAsked();
  /// Whether the player lets notifications be shown.
  static bool Enabled();
  int Badge() const { return badge_; }
  const std::vector<Scheduled>& ScheduledNotifications() const { return scheduled_; }

  // NotificationService
  void Schedule(std::string_view text, std::string_view type, const DateTime& when) override {
    ScheduleNotification(text, type, when);
  }
  void RemoveScheduled(std::string_view type) override { RemoveNotificationsOfType(type); }
  void ClearBadge() override { ResetNotificationBadge(); }

  void Awake() override { instance_ = this; }
  void Update() override;
  void OnDestroy() override;

 private:
  void ScheduleAbsenceReminder();
  void Notice(const std::string& text);
  void ShowDueWhileClosed();
  void Load();
  void Store();
  std::filesystem::path File() const;

  static inline NotificationManager* instance_ = nullptr;
  std::vector<Scheduled> scheduled_;
  std::string pendingNotice_;  // the latest one only
  bool initialized_ = false;
  bool ready_ = false;
  int badge_ = 0;
  float nextCheck_ = 0;
};

}  // namespace vt
