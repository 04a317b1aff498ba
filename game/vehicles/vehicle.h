#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "game/data/records.h"

namespace vt {

class AudioSource;
class BaseController;
class Chain;
class CircleCollider2D;
class Collider2D;
class Image;
class Joint2D;
class Physics2D;
class Node;
class ParticleSystem;
class Renderer;
class Rigidbody2D;
class SpriteRenderer;
class VehicleWorld;
class WheelJoint2D;
struct Booster;

/// A damage state: at or below `health` (a fraction of full health) the part is set to `active`.
struct SetActiveAtHealth {
  float health = 0;
  bool active = false;
  Ref<Node> partObject;
};

/// A callback that fires once when health falls to `health` (a fraction) or below.
struct TriggerAtHealth {
  float health = 0;
  std::function<void()> action;
  bool triggered = false;
  void Trigger() {
    triggered = true;
    if (action) action();
  }
};

/// An exhaust's colour-over-lifetime gradient, copied so the smoke can darken with damage.
struct FumeState {
  Gradient gradient;
  std::vector<Gradient::Key> colorKeys;
  std::vector<float> alphaKeys;
};

/// Every fighting machine of a match: bodies joined by joints, with sprites, effects and
/// sounds; this component on its root holds its motion and health. Speeds are wheel motor
/// speeds in degrees per second; a positive one rolls the vehicle towards −x.
class Vehicle : public Component {
 public:
  Vehicle();
  ~Vehicle() override;

  // ---- Parts, set when the vehicle is built from its template ----
  // Weak: a wheel can go before its vehicle (torn off, cleared behind the back wall).
  std::vector<Ref<SpriteRenderer>> wheels;
  std::vector<Ref<CircleCollider2D>> wheelColliders;  // filled on Awake from `wheels`
  std::vector<Ref<WheelJoint2D>> wheelJoints;
  std::vector<Ref<Joint2D>> topJoints;
  std::vector<Ref<Rigidbody2D>> rigidbodies;
  std::vector<Ref<Collider2D>> collider2Ds;
  std::vector<Ref<Renderer>> spriteRenderers;
  std::vector<Ref<Chain>> chains;
  std::vector<Ref<ParticleSystem>> fumes;
  float fumeMultiplier = 1;
  std::vector<FumeState> fumeStates;
  std::vector<Ref<ParticleSystem>> dustParticles;
  float dustRaycastDistance = 1;
  std::vector<Ref<ParticleSystem>> setActiveWhileMoving;
  float activeWhileMovingLifetimeMin = 0, activeWhileMovingLifetimeMax = 0;
  float activeWhileMovingSmoothTime = 1;
  Ref<AudioSource> audioSourceEngine;
  Ref<Node> cameraFollowTransform;
  std::vector<Ref<Node>> hats, ragdollHats;  // indexed by HatType
  Ref<Rigidbody2D> hat;
  Ref<Node> ragdollHat;

  // ---- Weapon parts the vehicle itself touches (the weapons own the rest) ----
  std::vector<Ref<Node>> muzzleFlashes;
  std::vector<Ref<ParticleSystem>> flamers;
  bool WantingToShoot = false;

  // ---- Health ----
  float CurrentHealth = 0;
  Ref<Vehicle> LastDamageDealer;
  Ref<Node> healthBar, healthBarBase;
  Ref<SpriteRenderer> sr;
  Ref<Image> image;
  bool HealthColors = true;
  bool BlinkHealth = false;
  Color healthBarFrom = Color::White(), healthBarTo = Color::White();
  float healthBarT = 0;
  std::vector<SetActiveAtHealth> setActiveAtHealth;
  std::vector<TriggerAtHealth> triggerAtHealth;
  std::string deathSound = "death";
  Ref<ParticleSystem> explosionParticles, blackSmoke;
  Ref<Node> torso, driverRagdoll;
  Ref<Rigidbody2D> ragdollRigidbody;
  std::vector<Ref<SpriteRenderer>> ragdollRenderers;
  std::vector<Ref<Component>> playOnCollisions;  // impact sounds, enabled at death
  std::vector<Ref<Node>> scraps;                 // loose armour pieces thrown off at death

  /// The match this vehicle drives in (null: none, e.g. a garage preview).
  VehicleWorld* world = nullptr;
  /// For adventure enemies: the attack speed that thrown scrap keeps (0 for everyone else).
  float scrapPushSpeed = 0;

  // ---- Motion ----
  float Speed() const { return speed_; }
  float Movement() const { return movement_; }
  const Stats& GetStats() const { return stats_; }
  /// Also sets CurrentHealth to the new full health.
  void SetStats(const Stats& stats);
  float CurrentHealthPercentage() const { return stats_.health != 0 ? CurrentHealth / stats_.health : 0.f; }

  /// Feeds a controller's throttle, shoot and booster callbacks into this vehicle; `booster` is
  /// the one its booster button uses (the player's choice for the player's tank, else none).
  void RegisterController(BaseController& controller, const Booster* booster = nullptr);
  /// The physics world of the match; the engine's current one before the vehicle has a match.
  Physics2D* PhysicsWorld() const;
  /// Throttle for this frame, −1…1: integrates Speed and drives the wheels.
  void SetMovement(float movement);
  /// Drives the wheels at `speed` (the adventure enemies call it directly).
  virtual void SetSpeed(float speed, float movement);
  virtual void SetDustColors(const std::vector<Color>& colors);
  virtual void DisableAliveStuff();
  virtual void AddRecoil(Vec2 force);
  virtual void DoCannonMove(float time);
  virtual void StartShooting();
  virtual void StopShooting();
  virtual void PreDestroy() {}
  /// Trigger input from a controller.
  virtual void Shoot(bool pressed);
  /// Uses the carried booster (its effect comes from the match); an empty routine without one.
  virtual Routine UseBooster();
  /// Fits `booster` to this tank: a passive one (the circle saw) is mounted at once.
  void SetTankBooster(const Booster& booster);
  /// The fitted booster, or null before one is fitted.
  const Booster* FittedBooster() const { return booster_.get(); }

  // ---- Booster parts ----
  /// Where a circle saw is mounted (its local x is also the melee reach).
  Ref<Node> circleSawContainer;
  float forceFieldScale = 1;
  /// Where the force field sits relative to the vehicle (x mirrored for the right side).
  Vec3 forceFieldOffset;
  /// The live force field around this vehicle, if any.
  Ref<Component> ActiveForceField;
  /// Shows the hat of that type (HatType) on the driver and on the ragdoll.
  void SetHat(int type);

  // ---- Health ----
  /// Refreshes bar colours, damage states, triggers and exhaust colour from CurrentHealth.
  void SetHealth();
  void SetHealthBar(Node* bar, Node* barBase, bool coloured);
  /// Adds the trigger only when its threshold is below the current health fraction.
  void AddHealthLossTrigger(TriggerAtHealth trigger);
  void ClearHealthTriggers() { triggerAtHealth.clear(); }
  /// The hat flies off on a hit of more than 10 damage, except on a Space-hat level. True if it did.
  bool KnockOffHat(float damage, HatType levelHat);
  /// Throws the scrap pieces off under `newParent`.
  void DetachScraps(Node* newParent, float forceFactor, ScrapMode scrapMode);

  /// The colour the bar shows for the current blend and blink (p is the blink, 0…1).
  Color HealthBarColor(float blink) const;
  /// The blink phase of the bar this frame (0 when not blinking).
  float BlinkPhase() const { return blinkPhase_; }

  void Awake() override;
  void OnEnable() override;

  /// Unity-style critically damped smoothing (used by the bar and the moving effects).
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

 protected:
  void SetFumeColor(Color from, Color to, float t);
  /// Exhaust emission for every exhaust that exists.
  void ApplyFumeEmission(float emission);
  /// Dust emission when ground is below, and the dust's sideways drift.
  void ApplyDustEmission(float emission, float xMultiplier);
  void BuildFumeStates();

  float speed_ = 0;
  float movement_ = 0;
  Stats stats_;

 private:
  Routine HealthBarRoutine();
  Routine ActiveWhileMovingRoutine();
  Routine DetachScrapsRoutine(Ref<Node> newParent, float forceFactor, ScrapMode scrapMode);
  void FindBarRenderer();
  float lastFumeT_ = -1;  // the exhaust colour last given, so an unchanged one costs nothing
  int groundMask_ = 0;
  float blink_ = 0;
  float blinkPhase_ = 0;
  float barVelocity_ = 0;
  std::shared_ptr<Booster> booster_;
};

}  // namespace vt
