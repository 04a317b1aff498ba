/*
 * Runs the booster routine when a callback supplies a valid one, and detaches all listeners on
 * request.
 */
#include "game/vehicles/base_controller.h"

namespace vt {

void BaseController::DoBooster() {
  if (!OnUseBooster) return;
  Routine r = OnUseBooster();
  if (r.Valid()) StartRoutine(std::move(r));
}

void BaseController::Unregister() {
  OnMove.Clear();
  OnShoot.Clear();
  OnUseBooster = nullptr;
}

}  // namespace vt
