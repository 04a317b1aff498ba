#pragma once
#include <array>
#include <vector>

#include "engine/math/vec3.h"
#include "game/vehicles/vehicle.h"

namespace vt {

struct TankSkin;

/// A tank on wheels: the wheel motors, dust, exhaust and engine sound follow the speed, the
/// paint slots take a skin, and the whole tank can be mirrored to face −x.
class TankContainer : public Vehicle {
 public:
  /// The nine paint slots, in TankSkin order.
  enum Slot { Gun, GunRecoil, Turret, ChassisLower, ChassisTop, Cogwheel, SmallWheel, Wheel, Suspension, SlotCount };

  PlayerTankType tankType = PlayerTankType::Cobra;
  std::vector<SpriteRenderer*> gunSprite, gunRecoilSprite, turretSprite, chassisLowerSprite, chassisTopSprite,
      cogwheelSprite, smallWheelSprite, wheelSprite, suspensionSprite;
  std::vector<Node*> componentsToFlip;
  Ref<Node> airControlPointBack;
  /// The walker's own pitch limit (used for the Arachno's engine).
  float engineMaxPitch = 1.075f;
  Ref<Rigidbody2D> Rigidbody;
  bool Flipped = false;

  std::vector<SpriteRenderer*>& SlotSprites(Slot slot);

  void SetSpeed(float speed, float movement) override;
  void SetDustColors(const std::vector<Color>& colors) override;
  void DisableAliveStuff() override;
  void AddRecoil(Vec2 force) override;
  void DoCannonMove(float time) override;

  /// Every slot whose sprites exist and whose skin sprite is named shows the skin's sprite.
  void SetSkin(const TankSkin& skin);
  /// Mirrors the tank; twice restores it.
  void Flip();
  void SetFumeEmission(float emission) { ApplyFumeEmission(emission); }
  void SetDustEmission(float emission, float xMultiplier) { ApplyDustEmission(emission, xMultiplier); }

  void Awake() override;

  /// Dust emission for a wheel speed and throttle.
  static float DustEmission(float speed, float movement, float maxDust, float maxDustSpeed);
  /// One frame of the engine's pitch and volume following the throttle.
  struct EngineLimits {
    float alteringSpeed, maxPitch, minVolume, maxVolume;
  };
  static void StepEngine(float& pitch, float& volume, float movement, float dt, const EngineLimits& limits);

 private:
  Routine CannonLogic(float time);
  RoutineHandle cannonRoutine_;
  Vec3 barrelRest_{};
  bool barrelRestKnown_ = false;
};

}  // namespace vt
