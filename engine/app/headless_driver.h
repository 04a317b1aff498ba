#pragma once
#include <functional>

#include "engine/app/application.h"

namespace vt {

/// Steps an Application with a fixed frame time and no window, as fast as the CPU allows.
class HeadlessDriver {
 public:
  explicit HeadlessDriver(Application& app, float frameTime = 1.f / 60.f) : app_(app), frameTime_(frameTime) {}

  void RunFrames(int frames) {
    for (int i = 0; i < frames && !app_.QuitRequested(); ++i) app_.Tick(frameTime_);
  }
  /// Runs frames until the condition holds (checked after each frame); false if maxFrames ran out.
  bool RunUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames && !app_.QuitRequested(); ++i) {
      app_.Tick(frameTime_);
      if (condition()) return true;
    }
    return condition();
  }
  /// Runs for `seconds` of real (unscaled) time.
  void RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds / frameTime_ + 0.5f)); }
  float FrameTime() const { return frameTime_; }

 private:
  Application& app_;
  float frameTime_;
};

}  // namespace vt
