#pragma once
#include "engine/app/engine_system.h"

namespace vt {

/// The input pass of the frame: pumps SDL's events into Input (window runs only), applies
/// injected ones, quits the application when the window is closed, pauses it while the
/// window is minimised or has lost the focus, and toggles fullscreen on F11. Add it before any system that reads input (the UI).
class InputSystem : public EngineSystem {
 public:
  explicit InputSystem(bool pumpSdlEvents = false) : pump_(pumpSdlEvents) {}
  void ProcessInput() override;

 private:
  void Pump();
  bool pump_;
};

}  // namespace vt
