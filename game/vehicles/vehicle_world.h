#pragma once
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/vec2.h"
#include "game/vehicles/match_context.h"

namespace vt {

class Node;
class Vehicle;

/// What a vehicle asks of the match it drives in. The match controller (TankGame) implements
/// it and hands itself to every vehicle it spawns (`Vehicle::SetWorld`); a vehicle without a
/// world (garage preview, tests) skips these calls.
class VehicleWorld {
 public:
  virtual ~VehicleWorld() = default;
  /// Height of the ground line at world x.
  virtual float GetGroundHeight(float x) = 0;
  /// Counts loose scrap pieces thrown off a wreck (the match fades the oldest when too many).
  virtual void AddScrap(int count) = 0;
  /// Shakes the match camera by `amount` (a shot's recoil, a heavy hit).
  virtual void ShakeCamera(float amount) = 0;
  /// The node that loose parts and one-shot sounds of this match live under, so they go away
  /// with the match scene; null when no match runs.
  virtual Node* MatchNode() = 0;
  /// Mounts what the vehicle's fitted booster needs from the start (the circle saw).
  virtual void FitBooster(Vehicle& vehicle) { (void)vehicle; }
  /// The effect of the vehicle's fitted booster, as a routine its caller runs.
  virtual Routine UseBooster(Ref<Vehicle> vehicle) {
    (void)vehicle;
    return {};
  }
  /// The configuration, physics world, bullets and player account of the match.
  virtual const MatchContext& Context() const = 0;
};

/// What the on-screen controller reads of one of its buttons; the match's TouchButton provides
/// it (mouse, touch and the keyboard keys mapped onto the button).
class ButtonInput {
 public:
  virtual ~ButtonInput() = default;
  /// Held this frame.
  virtual bool IsDown() const = 0;
  /// Went down this frame.
  virtual bool IsTriggered() const = 0;
};

}  // namespace vt
