#pragma once
#include <functional>

#include "engine/core/component.h"

namespace vt {

class Variables;

/// A long-lived service the start-up brings up (analytics, platform sign-in, the backend
/// client, notifications, ads). The subsystems that build them provide the real ones.
class StartupService {
 public:
  virtual ~StartupService() = default;
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const { return true; }
};

/// Brings the application up: starts the long-lived services in a fixed order when created,
/// the notifications and ads on its first frame, and reacts to the application being paused,
/// resumed or closed. Lives for the whole process.
class MainManager : public Component {
 public:
  static inline MainManager* instance = nullptr;

  StartupService* analyticsManager = nullptr;
  StartupService* platformManager = nullptr;
  StartupService* backendManager = nullptr;
  StartupService* notificationManager = nullptr;
  StartupService* adsManager = nullptr;
  Variables* variables = nullptr;
  /// The menu controller is up (ads wait for it).
  std::function<bool()> menuControllerExists;

  /// Run once when the process starts, before any scene object: when the application will
  /// run without a MainManager the engine's log output is switched off. One that will have
  /// one keeps its log on from the first line, so errors before Awake are not lost.
  static void Startup(bool mainManagerComing);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  Routine FirstFrame();
};

}  // namespace vt
