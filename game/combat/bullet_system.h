#pragma once
#include <cfloat>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/physics/physics_types.h"
#include "game/combat/bullet.h"
#include "game/data/records.h"

namespace vt {

class CombatMatch;
class Collider2D;
class Physics2D;
class Vehicle;
class Variables;

/// The projectiles of a match once they fly: a pool of bullet objects per bullet index,
/// the flight test of every physics step, explosions that push and hurt, the blast-radius
/// indicator and the trajectory prediction the AI aims with. Lives on the match object.
class BulletSystem : public Component {
 public:
  static constexpr int kPoolRefill = 10;
  static constexpr int kPoolStart = 20;
  /// A player's shell this far from the player's tank (squared) is dropped unexploded.
  static constexpr float kPlayerBulletRangeSq = 3600;

  static inline BulletSystem* instance = nullptr;

  CombatMatch* match = nullptr;
  /// Bullet definitions by bullet index (the player tanks first, then the enemy types).
  std::vector<const BulletDefinition*> bulletDefs;
  std::vector<std::vector<BulletObject>> bulletCache;
  /// Live bullets, in firing order.
  std::vector<Bullet*> bullets;
  Node* bulletCacheParent = nullptr;
  /// The radius indicator template (its second child is the blast wave).
  std::string damageRangeTemplate = "effects/damageRange";
  /// Step the bullets from this component's own FixedUpdate (off: the owner calls UpdateBullets).
  bool updateInFixedUpdate = true;

  /// Builds the pools: `kPoolStart` objects per index whose type launches bullets.
  void Setup(CombatMatch* match, std::vector<const BulletDefinition*> defs, Node* cacheParent, int perIndex = kPoolStart);

  /// A fresh switched-off set for projectile types (Cannon, Grenade, Missile, Laser); empty otherwise.
  /// `config` names the default effects (null: only the definition's own).
  static BulletObject NewBullet(const BulletDefinition* definition, Node* parent, const Variables* config);
  /// A set from pool `index`, refilling an empty pool; empty out of range.
  BulletObject GetBullet(int index);
  /// A set from the pool of that weapon's bullet index.
  BulletObject GetBullet(const class Weapon& weapon);
  /// A pooled record for a new flight (never allocates once warm).
  Bullet* NewRecord();
  /// Adds a launched bullet to the flight list.
  void AddBullet(Bullet* bullet);
  /// Hides the bullet at once; after `delay` switches it off and returns its set to its pool
  /// (or destroys it when it has no pool).
  void DestroyBullet(Bullet* bullet, float delay);
  /// Takes a bullet out of the flight list and destroys its object (burnt by a flame).
  void RemoveAndDestroy(Bullet* bullet);
  /// Every physics step: flight, hit test, explosion.
  void UpdateBullets();
  void BulletExplosion(bool hitGround, bool spawnParticles, bool drawBlastWaveParticles, bool fullHit, Bullet* bullet,
                       Vehicle* targetVehicle);
  void BulletExplosionDelayed(bool hitGround, bool spawnParticles, bool drawBlastWaveParticles, Bullet* bullet);
  /// Damage `bullet` deals to `tank`.
  float DoDamage(const Bullet& bullet, Vehicle& tank, bool fullHit) const;
  /// Knocks the driver's hat off on a heavy hit (not on a space level).
  void CheckHatRagdoll(Vehicle& vehicle, float damage) const;
  /// Horizontal miss distance of a shot (hit x − target x), FLT_MAX when nothing is hit.
  float PredictTrajectory(const BulletDefinition& definition, Vec3 start, Vec3 direction, int mask,
                          Vehicle* target = nullptr);

  /// A vehicle's own physics layer: its root's, or its colliders' when the root was left on
  /// "Default" (templates put the parts, not the root, on the side's layer).
  static int VehicleLayer(const Node* vehicleNode);

  int LiveCount() const { return static_cast<int>(bullets.size()); }
  int PooledCount(int index) const;
  /// Objects created by NewBullet since start-up (tests check the pools stop growing).
  static inline int objectsCreated = 0;

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void Update() override;

  /// Takes `damage` off a vehicle's health, as a shell's hit at `at` does: the hat may fly off,
  /// the player's invincibility and (when allowed) a force field can swallow it.
  void ApplyDamage(Vehicle& vehicle, float damage, bool allowForceField, Vec2 at);

 private:
  /// The match's configuration (built-in defaults before the match is set) and physics world.
  const Variables& Config() const;
  Physics2D* Physics() const;
  struct Timer {
    enum Kind { ReturnBullet, DelayedExplosion, EffectOff, Indicator } kind;
    double at = 0;
    Bullet* bullet = nullptr;
    uint32_t generation = 0;
    Ref<Node> node;
    bool hitGround = false, spawnParticles = false, drawBlastWave = false;
    float indicatorT = 0, indicatorRange = 0;
  };
  void ReleaseRecord(Bullet* bullet);
  void FinishDestroy(Bullet* bullet);
  void PlayEffect(Ref<Node>& effect, Vec3 at);
  void ShowIndicator(const Bullet& bullet, bool blastWave);
  void StepIndicators(float dt);
  Collider2D* BulletCollider(const Bullet& bullet) const;
  bool TouchesVehicle(const Vehicle& vehicle, const Collider2D* collider) const;
  float Ballistic(const BulletDefinition& definition, Vec2 start, Vec2 velocity, float g, int steps, int mask,
                  bool& hit) const;

  std::vector<std::unique_ptr<Bullet>> records_;
  std::vector<Bullet*> freeRecords_;
  std::vector<Timer> timers_;
  std::vector<Timer> indicators_;
  std::vector<Ref<Node>> indicatorPool_;
  std::vector<Bullet*> removal_;
  std::vector<Collider2D*> overlap_;
  std::vector<Vehicle*> blastVehicles_;
  std::vector<Collider2D*> blastColliders_;
  std::vector<RaycastHit2D> rayHits_;
  std::vector<class ParticleSystem*> particles_;
};

}  // namespace vt
