/*
 * Keeps a list of timed notifications in a JSON file and shows each when its time comes.
 * Initialize loads the list, reports what fell due while the game was closed and plans a new
 * absence reminder; Update then checks the list about once a second. A type has at most one entry,
 * identified by a hash of its name. Due entries go to the desktop service first and to the in-game
 * notice when that fails, and changes to the list are written back at once.
 */
#include "game/platform/notification_manager.h"

#include <dlfcn.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/paths.h"

namespace vt {
namespace {

constexpr const char* kAbsenceTypes[] = {"weMissYouTraditional", "weMissYouIncentive", "weMissYouCompetitive"};

// Loads the library at run time, so the game also starts on machines without it. A null lib_ means
// unusable, and Show then returns false so that the caller can fall back.
class Libnotify final : public DesktopNotifier {
 public:
  explicit Libnotify(const std::string& appName) {
    lib_ = dlopen("libnotify.so.4", RTLD_LAZY | RTLD_LOCAL);
    if (!lib_) return;
    init_ = reinterpret_cast<int (*)(const char*)>(dlsym(lib_, "notify_init"));
    new_ = reinterpret_cast<void* (*)(const char*, const char*, const char*)>(dlsym(lib_, "notify_notification_new"));
    show_ = reinterpret_cast<int (*)(void*, void**)>(dlsym(lib_, "notify_notification_show"));
    unref_ = reinterpret_cast<void (*)(void*)>(dlsym(lib_, "g_object_unref"));
    // One missing function or a failed init makes the whole library unusable; clearing lib_ also
    // keeps the destructor from closing it twice.
    if (!init_ || !new_ || !show_ || !unref_ || !init_(appName.c_str())) {
      dlclose(lib_);
      lib_ = nullptr;
    }
  }
  ~Libnotify() override {
    if (lib_) {
      // Must run before dlclose, which may unmap the code it lives in.
      if (auto uninit = reinterpret_cast<void (*)()>(dlsym(lib_, "notify_uninit"))) uninit();
      dlclose(lib_);
    }
  }
  bool Show(const std::string& title, const std::string& text) override {
    if (!lib_) return false;
    void* n = new_(title.c_str(), text.c_str(), nullptr);
    if (!n) return false;
    void* error = nullptr;  // a GError when no notification service answers
    const bool shown = show_(n, &error) != 0;
    if (error)
      if (auto freeError = reinterpret_cast<void (*)(void*)>(dlsym(lib_, "g_error_free"))) freeError(error);
    // Drops the reference that creating the notification gave us, whether or not it was shown.
    unref_(n);
    return shown;
  }

 private:
  void* lib_ = nullptr;
  int (*init_)(const char*) = nullptr;
  void* (*new_)(const char*, const char*, const char*) = nullptr;
  int (*show_)(void*, void**) = nullptr;
  void (*unref_)(void*) = nullptr;
};

}  // namespace

std::unique_ptr<DesktopNotifier> MakeLibnotifyNotifier(const std::string& appName) {
  return std::make_unique<Libnotify>(appName);
}

int NotificationManager::IdOf(std::string_view type) {
  // FNV-1a: the same type gives the same id in every run and on every machine.
  uint32_t h = 2166136261u;
  // Unsigned arithmetic wraps by definition, and the unsigned char keeps bytes above 127 from
  // being sign-extended into the hash.
  for (unsigned char c : type) h = (h ^ c) * 16777619u;
  // Clearing the top bit keeps the id non-negative: an empty type gives 2166136261 - 2147483648 =
  // 18652613.
  return static_cast<int>(h & 0x7fffffff);
}

void NotificationManager::OnDestroy() {
  // Both registrations are cleared only if they still point here, so a successor keeps its own.
  if (instance_ == this) instance_ = nullptr;
  if (&Services::Notifications() == this) Services::SetNotifications(nullptr);
}

std::filesystem::path NotificationManager::File() const { return Paths::Persistent() / "notifications.json"; }

void NotificationManager::Initialize() {
  instance_ = this;
  Services::SetNotifications(this);
  TryFullInit();
  initialized_ = true;
}

// The order matters. The list must be loaded before ready_ lets other calls change and store it,
// and overdue entries must be shown before the absence reminder is planned, because planning
// removes the old reminder, due or not.
void NotificationManager::TryFullInit() {
  if (!notifier) notifier = MakeLibnotifyNotifier(std::string(kTitle));
  Load();
  ready_ = true;
  ShowDueWhileClosed();
  ResetNotificationBadge();
  ScheduleAbsenceReminder();
}

void NotificationManager::ScheduleAbsenceReminder() {
  // The earlier pick is not remembered, so all three types are removed; this leaves one reminder
  // at a time.
  for (const char* type : kAbsenceTypes) RemoveNotificationsOfType(type);
  // Not the game's random numbers: a seeded match must play the same whatever the reminder.
  static std::minstd_rand pickRandom(std::random_device{}());
  const char* pick = kAbsenceTypes[std::uniform_int_distribution<int>(0, 2)(pickRandom)];
  // Each start moves the reminder to seven days from now, so it falls due only after a week
  // without a start.
  ScheduleNotification(Services::FrontEnd().Term(pick), pick, GameClock::Now().AddDays(7));
}

void NotificationManager::ScheduleNotification(std::string_view text, std::string_view type, const DateTime& when) {
  if (!ready_) return;
  const int id = IdOf(type);
  // A new entry replaces the one with the same id, which makes rescheduling a type move it instead
  // of doubling it.
  std::erase_if(scheduled_, [&](const Scheduled& s) { return s.id == id; });
  scheduled_.push_back({id, std::string(type), std::string(text), when});
  Store();
}

void NotificationManager::RemoveNotificationsOfType(std::string_view type) {
  if (!ready_) return;
  const int id = IdOf(type);
  if (std::erase_if(scheduled_, [&](const Scheduled& s) { return s.id == id; }) > 0) Store();
}

void NotificationManager::ResetNotificationBadge() {
  if (ready_) badge_ = 0;
}

// The notification popup's answer lives in "notificationsAllowed"; until it is given,
// notifications are shown.
bool NotificationManager::Enabled() { return DeviceSettings::GetInt("notificationsAllowed", 1) != 0; }

void NotificationManager::RegisterForNotifications(bool enabled) {
  DeviceSettings::SetInt("notificationsAllowed", enabled ? 1 : 0);
  DeviceSettings::SetInt("notificationsAsked", 1);
}

bool NotificationManager::NotificationRegistrationAsked() {
  // Either key counts as an answer, so a stored choice without the "asked" mark does not bring the
  // question back.
  return DeviceSettings::GetInt("notificationsAsked") == 1 || DeviceSettings::HasKey("notificationsAllowed");
}

void NotificationManager::ShowDueWhileClosed() {
  const DateTime now = GameClock::Now();
  std::vector<Scheduled> due;
  for (const Scheduled& s : scheduled_)
    if (s.when <= now) due.push_back(s);
  if (due.empty()) return;
  // Overdue entries leave the list before the permission check, so with notifications off they are
  // dropped and do not appear later when they are turned on.
  std::erase_if(scheduled_, [&](const Scheduled& s) { return s.when <= now; });
  Store();
  if (!Enabled()) return;
  // One notice at the start is enough: the latest one that fell due.
  const auto latest = std::max_element(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.when < b.when; });
  // Goes straight to the in-game notice, since the player is looking at the game now.
  Notice(latest->text);
}

void NotificationManager::Notice(const std::string& text) {
  // Without a noticeReady callback the notice counts as ready. Otherwise the text waits in a
  // single slot, where a newer one replaces it, until Update can show it.
  if (showNotice && (!noticeReady || noticeReady())) showNotice(std::string(kTitle), text);
  else pendingNotice_ = text;
}

void NotificationManager::Update() {
  // Tried on every call, ahead of the once-a-second limit below, so a waiting notice appears as
  // soon as it can.
  if (!pendingNotice_.empty() && showNotice && (!noticeReady || noticeReady())) {
    showNotice(std::string(kTitle), pendingNotice_);
    pendingNotice_.clear();
  }
  // Unscaled time keeps the checks going while the game's own time is slowed or stopped.
  if (!ready_ || Time::unscaledTime < nextCheck_) return;
  nextCheck_ = Time::unscaledTime + 1.f;
  const DateTime now = GameClock::Now();
  bool changed = false;
  for (auto it = scheduled_.begin(); it != scheduled_.end();) {
    if (it->when > now) {
      ++it;
      continue;
    }
    if (Enabled()) {
      badge_ = 1;
      // The notice is used both when there is no notifier and when the notifier reports failure.
      if (!(notifier && notifier->Show(std::string(kTitle), it->text))) Notice(it->text);
    }
    // Erased even when notifications are off; erase returns the next entry, so the loop does not
    // advance here.
    it = scheduled_.erase(it);
    changed = true;
  }
  if (changed) Store();
}

void NotificationManager::Load() {
  scheduled_.clear();
  std::ifstream in(File());
  if (!in) return;
  // Malformed text yields a discarded value instead of an exception, and the list stays empty.
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_array()) return;
  for (const auto& one : j) {
    if (!one.is_object()) continue;
    Scheduled s;
    s.type = one.value("type", "");
    s.text = one.value("text", "");
    auto when = DateTime::ParseGeneral(one.value("when", ""));
    // An entry without a type or a readable time is skipped, and the rest still load.
    if (s.type.empty() || !when) continue;
    // The id is computed again from the type; the stored "id" is not read.
    s.id = IdOf(s.type);
    s.when = *when;
    // If the file holds a type twice, the later entry wins.
    std::erase_if(scheduled_, [&](const Scheduled& o) { return o.id == s.id; });
    scheduled_.push_back(std::move(s));
  }
}

void NotificationManager::Store() {
  nlohmann::json j = nlohmann::json::array();
  for (const Scheduled& s : scheduled_)
    j.push_back({{"id", s.id}, {"type", s.type}, {"text", s.text}, {"when", s.when.ToGeneralString()}});
  std::error_code ec;
  std::filesystem::create_directories(File().parent_path(), ec);
  // The list is written beside the old file and then renamed over it, so an interrupted write
  // leaves the previous file in place.
  const auto tmp = File().string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    if (!out) return;
    out << j.dump(1) << '\n';
  }
  // The stream was closed by the scope above, so its buffered text has been handed over before the
  // rename.
  std::filesystem::rename(tmp, File(), ec);
  if (ec) Log::Warn("notifications: cannot write {}: {}", File().string(), ec.message());
}

}  // namespace vt
