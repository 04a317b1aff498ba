#pragma once
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace vt {

struct Booster;

/// An input source for a vehicle: throttle, trigger and booster callbacks.
class BaseController : public Component {
 public:
  Event<float> OnMove;
  Event<bool> OnShoot;
  std::function<Routine()> OnUseBooster;

  void DoMove(float v) { OnMove.Invoke(v); }
  void DoShoot(bool v) { OnShoot.Invoke(v); }
  /// Runs the booster's routine on this controller.
  void DoBooster();
  /// Forgets every listener (the vehicle is gone).
  void Unregister();
  virtual void SetBooster(const Booster* booster) { (void)booster; }
};

}  // namespace vt
