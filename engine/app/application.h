#pragma once
#include <memory>
#include <vector>

#include "engine/app/engine_system.h"
#include "engine/core/world.h"

namespace vt {

/// The frame loop. One Tick:
///   fixed steps (0…8, step Time::fixedDeltaTime, accumulator on scaled time):
///     FixedUpdate → physics step → contact callbacks → routines waiting for the step;
///   input; Update; routines waiting a frame / seconds / a condition; LateUpdate; render;
///   routines waiting for the end of the frame; deferred destroys and scene changes.
class Application {
 public:
  static constexpr int kMaxFixedStepsPerFrame = 8;

  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  static Application* Current() { return current_; }

  World& GetWorld() { return *world_; }
  /// Systems take their turns in the order they were added; the application does not own them.
  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);

  /// Advances one frame of `unscaledDelta` real seconds. While paused a frame only takes
  /// input (so the window's events are seen): no clock, physics, logic or drawing moves.
  void Tick(float unscaledDelta);
  /// Tells every system and every active component the application was paused or resumed.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  /// Tells every active component the application quits, and asks the frame loop to stop.
  void Quit();
  bool QuitRequested() const { return quitRequested_; }
  /// From now on SIGINT and SIGTERM quit the application at the start of the next frame,
  /// the same way closing the window does.
  static void QuitOnTerminationSignals();
  int FixedStepsLastFrame() const { return fixedStepsLastFrame_; }

 private:
  static inline Application* current_ = nullptr;
  std::unique_ptr<World> world_;
  std::vector<EngineSystem*> systems_;
  double accumulator_ = 0;
  bool paused_ = false;
  bool quitRequested_ = false;
  int fixedStepsLastFrame_ = 0;
};

}  // namespace vt
