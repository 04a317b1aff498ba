#pragma once
#include "engine/core/object.h"
#include "game/data/records.h"

namespace vt {

class Vehicle;

/// A spawned enemy (a regular one or a boss): its type, its vehicle in play and where it is in
/// its shot pattern.
struct Enemy {
  const EnemyTank* settings = nullptr;
  Ref<Vehicle> vehicleContainer;
  bool hasBeenInView = false;
  int currentShot = 0;
  int typeIndex = 0;

  /// The timings of the current shot; all zero for a type without shots.
  const Shot& CurrentShot() const {
    static const Shot none{};
    if (!settings || settings->shots.empty()) return none;
    const int n = static_cast<int>(settings->shots.size());
    return settings->shots[static_cast<size_t>(((currentShot % n) + n) % n)];
  }
  float GetAimDuration() const { return CurrentShot().aimDuration; }
  float GetShootDuration() const { return CurrentShot().shootDuration; }
  float GetMoveDuration() const { return CurrentShot().moveDuration; }
  void NextShot() {
    const int n = settings ? static_cast<int>(settings->shots.size()) : 0;
    currentShot = n > 0 ? (currentShot + 1) % n : 0;
  }
};

}  // namespace vt
