#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "game/data/records.h"

namespace vt {

class BulletSystem;
class CombatMatch;
class Collider2D;
class Node;
class ParticleSystem;
class Rigidbody2D;
class SpriteRenderer;
class Vehicle;

/// A booster object that works from its booster record.
class BoosterBehaviour : public Component {
 public:
  Booster booster;
  float Value() const { return booster.GetValue(); }
};

/// The ring a shockwave booster releases: it grows, hits every other vehicle it reaches once,
/// and pushes them while they stay inside.
class Shockwave : public BoosterBehaviour {
 public:
  Ref<Vehicle> Owner;
  float progress = 0;
  float time = 2;
  float radius = 15;
  float minDamage = 5, maxDamage = 10;
  float enterMinForce = 10, enterMaxForce = 20;
  float enterMinTorque = 2, enterMaxTorque = 5;
  float stayMinForce = 10, stayMaxForce = 20;
  float stayMinTorque = 2, stayMaxTorque = 5;
  /// Radius of the ring at scale 1 (its sprite's half width).
  float baseRadius = 0.5f;
  /// Forces and torques are halved in the 2v2 arena.
  bool halfForces = false;
  std::vector<Ref<Vehicle>> vehiclesHit;

  void OnEnable() override;
  void FixedUpdate() override;
  bool Expanding() const { return t_ < time; }

 private:
  void Touch();
  float t_ = 0;
  Ref<SpriteRenderer> sprite_;
  std::vector<Collider2D*> overlap_;
  std::vector<Vehicle*> inside_;
};

/// A mine laid on the ground: it arms, waits for a vehicle of `layerMask`, beeps through its
/// fuse and blows up whatever of those layers stands in its blast.
class Mine : public BoosterBehaviour {
 public:
  int layerMask = 0;
  Ref<SpriteRenderer> mainSprite, glowSprite;
  Ref<ParticleSystem> particles;
  Ref<Rigidbody2D> body;
  float timeAtMinLevel = 2.5f, timeAtMaxLevel = 1.5f;
  float damageAtMinLevel = 10, damageAtMaxLevel = 10;
  float damageRangeAtMinLevel = 2.5f, damageRangeAtMaxLevel = 3;
  float forceAtMinLevel = 10, forceAtMaxLevel = 20;
  /// How close a vehicle's collider must come to set it off.
  float triggerRadius = 0.6f;
  bool Detonated = true;
  /// An enemy's mine disappears from view once it has settled.
  bool hideWhenArmed = false;
  /// Beeps of the fuse so far.
  int beeps = 0;
  /// The fuse is burning (from the trigger to the blast).
  bool Triggered() const { return triggered_; }
  bool Armed() const { return armed_; }

  /// The layer of `object` no longer sets the mine off nor takes its damage.
  void IgnoreLayer(const Node* object);
  float FuseSeconds() const;
  float BlastRadius() const;
  float BlastDamage() const;

  void Start() override;
  void FixedUpdate() override;

 private:
  Routine ArmRoutine();
  Routine FuseRoutine();
  void Explode();
  bool armed_ = false, triggered_ = false;
  std::vector<Collider2D*> overlap_;
};

/// A bubble around a vehicle that swallows the shots of others until its health is used up,
/// and pushes away the vehicles that touch it.
class ForceField : public BoosterBehaviour {
 public:
  Ref<Vehicle> attachedVehicle;
  std::vector<Ref<ParticleSystem>> particles;
  float minHealth = 0.1f, maxHealth = 0.2f;
  float minPushForce = 100, maxPushForce = 200;
  float fullHealth = 0, health = 0, pushForce = 0;
  /// Radius of the bubble at scale 1 (its sprite is 4.6 units across).
  float baseRadius = 2.3f;
  std::vector<Ref<Vehicle>> vehiclesDamaged;
  /// Damage swallowed so far.
  float absorbed = 0;

  void Absorb(Vec2 point, float damage);
  float Radius() const;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  Routine AppearRoutine();
  void FollowVehicle();
  Ref<SpriteRenderer> sprite_;
  std::vector<Collider2D*> overlap_;
  std::vector<ParticleSystem*> particlesFound_;
  bool onPlayerSide_ = true;
};

/// A spinning blade at the front of a tank: passive, it cuts whatever enemy it touches.
class CircleSaw : public BoosterBehaviour {
 public:
  Ref<ParticleSystem> particles;
  Ref<Node> blade;
  float radius = 0.55f;
  /// Degrees per second of the blade at spinner speed 1.
  float spin = 720;
  float speed = 0.5f;
  bool didStart = false, didEnd = true;
  Ref<Vehicle> thisVehicle;
  /// Health taken from others and seconds of contact since it was fitted.
  float damageDealt = 0;
  float contactSeconds = 0;

  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  Vehicle* FindContact();
  std::vector<Collider2D*> overlap_;
  double nextCutSound_ = 0;
};

/// An exhaust flame that flickers and breathes.
class AfterBurner : public Component {
 public:
  void Start() override;
  void Update() override;

 private:
  Ref<SpriteRenderer> sprite_;
  float t_ = 0, toggle_ = 0;
};

/// Fits and uses boosters for any vehicle of a match: the player's, an enemy's or an arena tank's.
class Boosters {
 public:
  /// Mounts a circle saw for a saw booster (cloning the configured template when the vehicle
  /// has none) and hides an existing saw for any other booster.
  static void Fit(Vehicle& vehicle);
  /// The effect of the vehicle's booster; run it on an object that outlives the effect.
  static Routine Use(Ref<Vehicle> vehicle, CombatMatch* match, BulletSystem* bullets);
  /// The vehicle's live force field, if it has one.
  static ForceField* ActiveForceFieldOf(const Vehicle& vehicle);
  /// True when the vehicle sits on the player's side ("PlayerTank").
  static bool OnPlayerSide(const Vehicle& vehicle);
  /// Layers a booster of this vehicle may hurt.
  static int HitMask(const Vehicle& vehicle);

  static constexpr int kAirstrikeMissiles = 10;
  static constexpr float kAirstrikeInterval = 0.25f;
  static constexpr float kAirstrikeHeight = 7.5f;

 private:
  static Routine Airstrike(Ref<Vehicle> vehicle, BulletSystem* bullets, float damage);
  static void RepairKit(Vehicle& vehicle, float share);
  static void ReleaseShockwave(Vehicle& vehicle, CombatMatch* match, float strength);
  static void LayMine(Vehicle& vehicle, CombatMatch* match);
  static void RaiseForceField(Vehicle& vehicle);
};

}  // namespace vt
