#pragma once

namespace vt {

/// A part of the engine that takes its turn in the frame (physics, input, rendering, audio).
/// Application calls the hooks in the frame order; each does nothing unless overridden.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  /// One physics step of `dt` seconds (after every FixedUpdate of this step).
  virtual void StepPhysics(float /*dt*/) {}
  /// Contact callbacks of the step just taken.
  virtual void DispatchContacts() {}
  /// Input for this frame, before Update.
  virtual void ProcessInput() {}
  /// Drawing, after LateUpdate.
  virtual void Render() {}
  /// After the end-of-frame routines and deferred destroys.
  virtual void AfterFrame() {}
  /// The application was paused (its window minimised or left) or resumed.
  virtual void OnApplicationPause(bool /*paused*/) {}
};

}  // namespace vt
