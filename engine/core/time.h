#pragma once
#include <cstdint>

namespace vt {

/// Frame timing. Game time (time, deltaTime) stops with timeScale; unscaled time does not.
/// Inside FixedUpdate, deltaTime is fixedDeltaTime and time is fixedTime.
struct Time {
  static inline float deltaTime = 0;
  static inline float unscaledDeltaTime = 0;
  static inline float fixedDeltaTime = 0.02f;
  static inline double time = 0;
  static inline double fixedTime = 0;
  static inline double unscaledTime = 0;
  static inline float timeScale = 1;
  static inline int64_t frameCount = 0;
  static inline int64_t fixedStepCount = 0;

  static void Reset() {
    deltaTime = unscaledDeltaTime = 0;
    fixedDeltaTime = 0.02f;
    time = fixedTime = unscaledTime = 0;
    timeScale = 1;
    frameCount = fixedStepCount = 0;
  }
};

}  // namespace vt
