#pragma once
#include <functional>

#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace vt {
class Vehicle;
struct BulletDefinition;
}

namespace vt::AI {

struct TankData;

/// What the AI needs of the arena match: the ground, the walls, the aim check, delayed actions,
/// the booster and the death report. The match controller implements it; tests give a small one.
class AIWorld {
 public:
  virtual ~AIWorld() = default;
  /// Ground height at x in world units (the approximate lookup).
  virtual float GroundHeightAt(float x) = 0;
  virtual float BackWallX() const = 0;
  virtual float FrontWallX() const = 0;
  /// Horizontal miss distance of a shot of `definition` from `start` along `direction` against
  /// the layers of `mask` (FLT_MAX when nothing is hit).
  virtual float PredictShot(const BulletDefinition& definition, Vec3 start, Vec3 direction, int mask,
                            Vehicle* target) = 0;
  /// Runs `action` after `seconds` of game time.
  virtual void Delay(float seconds, std::function<void()> action) = 0;
  /// Uses the vehicle's booster.
  virtual void DoBooster(Vehicle& vehicle) = 0;
  /// An arena tank's health reached zero.
  virtual void ArenaPlayerDied(TankData& tank) = 0;
  /// Lets a far-side tank pass through the player's side (false) or collide with it again.
  virtual void SetArenaPlayerCollision(Vehicle& vehicle, bool collides) = 0;
};

}  // namespace vt::AI
