#pragma once
#include "engine/app/engine_system.h"

namespace vt {

/// The input pass of the frame: pumps SDL's events into Input (window runs only), applies
/// injected ones, quits the application when the window is closed, pauses it while the
/// window is minimised or has lost the focus, and toggles fullscreen on F11. Game controllers
/// (SDL's game controller API) come in as the Gamepad keys. Add it before any system that reads
/// input (the UI).
class InputSystem : public EngineSystem {
 public:
  explicit InputSystem(bool pumpSdlEvents = false);
  ~InputSystem() override;
  void ProcessInput() override;

 private:
  void Pump();
  void OnControllerAxis(int axis, int value);
  bool pump_;
  bool controllers_ = false;
  // The stick directions and triggers held as keys, so only their changes are sent.
  bool axisHeld_[6][2] = {};
};

}  // namespace vt
