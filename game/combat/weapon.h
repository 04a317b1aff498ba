#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/physics/physics_types.h"
#include "game/data/records.h"
#include "game/audio/audio_map.h"

namespace vt {

class AudioSource;
class BulletSystem;
class CombatMatch;
class Electricity;
class LineRenderer;
class ParticleSystem;
class Physics2D;
class Rigidbody2D;
class Variables;
class Vehicle;

/// The weapon of one vehicle, on the vehicle's object: trigger, reload and heat, projectile
/// launch with recoil and camera shake, salvos, and the direct-fire routines (flame, machine
/// gun, lightning) that cast every physics step.
class Weapon : public Component {
 public:
  enum class SmallBulletState { Starting = 0, Shooting = 1, Cooldown = 2 };

  Vehicle* vehicle = nullptr;
  /// The match's bullets (null: no match runs, e.g. the garage).
  BulletSystem* bullets = nullptr;
  CombatMatch* match = nullptr;

  // ---- Common weapon fields ----
  const BulletDefinition* BulletDef = nullptr;
  int BulletTypeIndex = 0;
  int BulletLayer = 0;
  Ref<Node> turretMarker;
  std::vector<Ref<Node>> cannons;
  float cannonOffset = -0.12f;
  std::vector<Vec3> cannonPositions;
  float cannonRoutineTime = 0;
  std::vector<Ref<ParticleSystem>> shootParticles;
  Ref<Rigidbody2D> recoilRigidbody;
  float shootShakeMultiplier = 1;
  std::vector<int> lightsPerBatch;
  std::vector<Ref<Node>> reloadLights;
  Ref<AudioSource> audioSourceShoot;
  Ref<AudioSource> ShootSound;
  float ReloadTime = 0;
  float ShootTimeTotal = 0;
  bool WantingToShoot = false;
  /// Follow the vehicle's own trigger flag (set by its controllers through Vehicle::Shoot) each
  /// frame; off when the owner calls Shoot directly.
  bool followVehicleTrigger = true;
  RoutineHandle FlameRoutine, BulletRoutine, LightningRoutine;
  int hitMask = 0, alliedLayerMask = 0, enemyLayerMask = 0;
  /// Bullets of the other side, which a flame burns out of the air.
  int enemyBulletMask = 0;

  // ---- Direct weapons ----
  std::vector<Ref<Node>> bulletShootTransforms;
  int currentShootTransform = 0;
  Ref<Node> rotateBarrel;
  float barrelRotateRate = 720;
  float BarrelRateScale = 0;
  std::vector<Ref<Node>> bulletMuzzles;
  bool randomizeMuzzles = false;
  float muzzleTime = 0.1f;
  bool MuzzlesOn = false;
  std::vector<Ref<LineRenderer>> bulletLines;
  std::vector<Ref<ParticleSystem>> bulletSparks, bulletGroundSparks;
  Ref<Node> flamethrower;
  std::vector<Ref<ParticleSystem>> flamerParticles;
  std::vector<float> flamerEmissionRates;
  Ref<Electricity> electricity;
  Ref<ParticleSystem> lightningSparkles;
  Ref<Node> lightningLiquidTank;
  float lightningLiquidTankMoveFrom = 0, lightningLiquidTankMoveTo = 0;
  RoutineHandle MuzzleRoutine, CannonRoutine, BarrelRoutine;
  SmallBulletState smallState = SmallBulletState::Starting;

  /// Counters for tests, the HUD and the benchmark.
  int projectilesLaunched = 0;
  int smallShotsFired = 0;
  int reloadSoundsPlayed = 0;

  /// Adds a weapon for `def` to `vehicle`'s object, finds its muzzle, barrels and flashes by
  /// name ("Muzzle", "Recoil", the vehicle's muzzle flashes) and adds the weapon template
  /// "weapons/<type>" (tracers, sparks, flame, bolt) under the muzzle.
  static Weapon* Equip(Vehicle& vehicle, const BulletDefinition& def, int bulletTypeIndex, BulletSystem* bullets,
                       CombatMatch* match);

  /// Trigger input; the launched bullet's object for Cannon and Grenade.
  Node* Shoot(bool pressed);
  /// Launches one projectile turned by `extraAngle` degrees.
  Node* ShootCannon(float extraAngle = 0);
  void StopShooting();
  void StopShootSound();
  void StopLightning();
  void StartShooting();
  void TurnShootParticlesOn();
  void TurnShootParticlesOff();
  void TurnMuzzlesOff();
  void HideMuzzles();
  void SetFlamerActive(bool on);
  Node* GetCurrentShootTransform();
  void UpdateHitMask();
  void SpawnBullet(Vec3 from, Vec3 to, bool hitGround, bool sparks = true);
  /// An adventure enemy: fires towards −x and keeps its bullets on "EnemyBullet".
  bool IsAdventureEnemy() const;
  /// Pushes the recoil body back (a force over the coming step).
  void AddRecoil(Vec2 force);
  /// Shows the reload lights for the current ReloadTime.
  void UpdateReloadLights();
  const Stats& WeaponStats() const;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  /// The match's configuration (built-in defaults without a match, e.g. a preview).
  const Variables& Config() const;
  /// The match's physics world; null without a match.
  Physics2D* Physics() const;
  Routine ShootCannonRoutine();
  Routine SmallBulletLogic();
  Routine FlameLogic();
  Routine LightningLogic();
  Routine Barrel();
  Routine Muzzles();
  Routine Cannons();
  void ShowTracer(int index, Vec3 from, Vec3 to);
  void FadeTracers(float dt);
  void SetSmallState(SmallBulletState s);
  void SetShooting();
  void FireSmallShot();
  void StopDisplayRoutines();
  bool AttachedToThis(const Node* node) const;
  Vehicle* VehicleOf(Node* node) const;
  /// A live hull parked against this one: met between this vehicle's own hull and just past the
  /// muzzle along `direction`, where a shot leaving the muzzle would pass over it or start inside
  /// it. Empty when there is none.
  RaycastHit2D PointBlankHit(Vec2 muzzle, Vec2 direction);
  void PlayShotSoundOnce();

  const AudioMap::AudioClipWithVolume* shotClip_ = nullptr;
  const AudioMap::AudioClipWithVolume* startClip_ = nullptr;
  const AudioMap::AudioClipWithVolume* endClip_ = nullptr;
  bool smallEnded_ = false;
  bool vehicleTriggerHeld_ = false;
  float smallW_ = 0, smallU_ = 0, barrelVelocity_ = 0;
  Ref<AudioSource> flameLoop_;
  std::vector<RaycastHit2D> hits_;
  std::vector<RaycastHit2D> pointBlankHits_;
  std::vector<Collider2D*> overlap_;
  std::vector<ParticleSystem*> effects_;
  std::vector<float> tracerAge_;
};

}  // namespace vt
