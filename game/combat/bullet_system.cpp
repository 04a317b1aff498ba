/*
 * Carries projectiles from launch to blast and recycles what they are made of. A shot takes a
 * visual set from GetBullet and a record from NewRecord, and AddBullet puts that record on the
 * flight list. UpdateBullets looks for the first touch and leads to BulletExplosion, at once or
 * through a timer, which pushes, hurts and then hands the set back through DestroyBullet. Update
 * runs the timers, and because records are reused, a timer acts on one only while its generation
 * still matches. Setup has to run before GetBullet can supply anything. PredictTrajectory stands
 * apart and estimates where a shot would land.
 */
#include "game/combat/bullet_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "game/audio/audio_map.h"
#include "game/combat/combat_match.h"
#include "game/combat/combat_templates.h"
#include "game/data/variables.h"
#include "game/combat/weapon.h"
#include "game/vehicles/vehicle.h"

namespace vt {
namespace {

// The types that fly as a body of their own and so have a pool. The others get no visual set from
// NewBullet.
bool IsProjectile(BulletType t) {
  return t == BulletType::Cannon || t == BulletType::Grenade || t == BulletType::Missile || t == BulletType::Laser;
}

Vec2 XY(Vec3 v) { return {v.x, v.y}; }

// The bullet's own effect wins over the configured fallback, and with both names empty there is no
// effect. The node starts switched off; PlayEffect switches it on.
Node* MakeEffect(const TemplateName& own, const TemplateName& fallback, Node* parent) {
  const TemplateName& name = own.empty() ? fallback : own;
  if (name.empty()) return nullptr;
  Node* n = CombatTemplates::Instantiate(name, parent);
  if (n) n->SetActive(false);
  return n;
}

}  // namespace

// Wrecks still count in EnemyCount, so health decides who is alive, and empty slots are passed
// over.
int CombatMatch::EnemiesAlive() const {
  int alive = 0;
  for (int i = 0, n = EnemyCount(); i < n; ++i)
    if (Vehicle* v = EnemyVehicle(i); v && v->CurrentHealth > 0) ++alive;
  return alive;
}

// The reserved sizes are starting capacities rather than limits; they spare the lists from growing
// in the middle of a fight.
void BulletSystem::Awake() {
  instance = this;
  timers_.reserve(256);
  indicators_.reserve(32);
  removal_.reserve(64);
  bullets.reserve(128);
  overlap_.reserve(64);
  blastVehicles_.reserve(32);
  blastColliders_.reserve(32);
  rayHits_.reserve(32);
  particles_.reserve(8);
}

void BulletSystem::OnDestroy() {
  // Cleared only while it still points here, so a system that woke later keeps its place as the
  // instance.
  if (instance == this) instance = nullptr;
}

// Fills one pool per definition. The match is stored first because Config(), used for the fallback
// effects, reads it.
void BulletSystem::Setup(CombatMatch* m, std::vector<const BulletDefinition*> defs, Node* cacheParent, int perIndex) {
  match = m;
  bulletDefs = std::move(defs);
  bulletCacheParent = cacheParent ? cacheParent : GetNode();
  bulletCache.assign(bulletDefs.size(), {});
  for (size_t i = 0; i < bulletDefs.size(); ++i) {
    bulletCache[i].reserve(static_cast<size_t>(perIndex) * 3);
    // A skipped definition keeps its empty pool, so an index means the same in bulletDefs and
    // bulletCache.
    if (!bulletDefs[i] || !IsProjectile(bulletDefs[i]->type)) continue;
    for (int k = 0; k < perIndex; ++k) bulletCache[i].push_back(NewBullet(bulletDefs[i], bulletCacheParent, &Config()));
  }
  for (int i = 0; i < 64; ++i) {
    records_.push_back(std::make_unique<Bullet>());
    freeRecords_.push_back(records_.back().get());
  }
}

// Falls back to default variables without a match or a config, so callers can use the reference
// unchecked. Physics() has no such fallback and may return null.
const Variables& BulletSystem::Config() const {
  static const Variables defaults;
  return match && match->Context().config ? *match->Context().config : defaults;
}
Physics2D* BulletSystem::Physics() const { return match ? match->Context().physics : nullptr; }

// Builds one set, switched off. The effects hang under the same parent as the body, not under the
// body itself, so an explosion keeps showing after the body is switched off. A set without a body
// comes back empty and isn't counted in objectsCreated.
BulletObject BulletSystem::NewBullet(const BulletDefinition* def, Node* parent, const Variables* config) {
  if (!def || !IsProjectile(def->type)) return {};
  static const Variables none;
  const Variables& vars = config ? *config : none;
  BulletObject o;
  Node* b = CombatTemplates::Instantiate(def->bulletTemplate, parent);
  if (!b) return {};
  b->AddComponent<BulletContainer>();
  b->SetActive(false);
  o.bullet = b;
  o.shootParticles = MakeEffect(def->particleEffectShoot, vars.particleEffectShoot, parent);
  o.groundHitExplosion = MakeEffect(def->particleEffectBulletHitGround, vars.particleEffectBulletHitGround, parent);
  o.tankHitExplosion = MakeEffect(def->particleEffectBulletHitTank, vars.particleEffectBulletHitTank, parent);
  ++objectsCreated;
  return o;
}

// Takes the oldest set out of the pool, refilling an empty pool by kPoolRefill sets first. The
// result is empty for a bad index or when no body could be made, so the caller has to test it.
BulletObject BulletSystem::GetBullet(int index) {
  if (bulletCache.empty() || index < 0 || index >= static_cast<int>(bulletCache.size())) return {};
  auto& pool = bulletCache[static_cast<size_t>(index)];
  if (pool.empty())
    for (int k = 0; k < kPoolRefill; ++k) pool.push_back(NewBullet(bulletDefs[static_cast<size_t>(index)], bulletCacheParent, &Config()));
  if (pool.empty()) return {};
  BulletObject o = pool.front();
  pool.erase(pool.begin());
  if (!o.bullet) return {};
  return o;
}

// Gives the node's own layer, or if that is 0, the first non-zero layer among the vehicle's
// colliders. A null node gives −1, which is no layer.
int BulletSystem::VehicleLayer(const Node* n) {
  if (!n) return -1;
  if (n->Layer() != 0) return n->Layer();
  if (auto* v = n->GetComponent<Vehicle>())
    for (const auto& c : v->collider2Ds)
      if (c && c->GetNode()->Layer() != 0) return c->GetNode()->Layer();
  return n->Layer();
}

BulletObject BulletSystem::GetBullet(const Weapon& weapon) { return GetBullet(weapon.BulletTypeIndex); }

int BulletSystem::PooledCount(int index) const {
  if (index < 0 || index >= static_cast<int>(bulletCache.size())) return 0;
  return static_cast<int>(bulletCache[static_cast<size_t>(index)].size());
}

// Hands out a clean record. The generation is saved across the reset and raised by one, and
// ReleaseRecord raises it again: a fresh record goes 0, 1 when taken, 2 when released, 3 when
// taken again. A timer or container that remembers 1 therefore never matches a later flight.
Bullet* BulletSystem::NewRecord() {
  if (freeRecords_.empty()) {
    for (int i = 0; i < 32; ++i) {
      records_.push_back(std::make_unique<Bullet>());
      freeRecords_.push_back(records_.back().get());
    }
  }
  Bullet* b = freeRecords_.back();
  freeRecords_.pop_back();
  uint32_t gen = b->generation + 1;
  *b = Bullet{};
  b->generation = gen;
  b->inUse = true;
  return b;
}

void BulletSystem::ReleaseRecord(Bullet* b) {
  // A second release must do nothing; otherwise the record would sit on the free list twice and
  // two flights would share it.
  if (!b || !b->inUse) return;
  if (auto it = std::find(bullets.begin(), bullets.end(), b); it != bullets.end()) bullets.erase(it);
  b->inUse = false;
  ++b->generation;
  b->bulletObject = {};
  b->transform.Reset();
  b->owner.Reset();
  freeRecords_.push_back(b);
}

void BulletSystem::AddBullet(Bullet* b) {
  if (b) bullets.push_back(b);
}

Collider2D* BulletSystem::BulletCollider(const Bullet& b) const {
  return b.transform ? b.transform->GetComponent<Collider2D>() : nullptr;
}

// Any one live collider of the vehicle is enough; disabled ones don't count.
bool BulletSystem::TouchesVehicle(const Vehicle& v, const Collider2D* collider) const {
  for (const auto& c : v.collider2Ds)
    if (c && c->IsActiveAndEnabled() && c->IsTouching(collider)) return true;
  return false;
}

// ---------------------------------------------------------------- flight

void BulletSystem::FixedUpdate() {
  // With the flag off, flights advance only when UpdateBullets is called directly.
  if (updateInFixedUpdate) UpdateBullets();
}

// One step over the flight list: drop lost bodies and far player shells, turn sprites, then find
// whom a touching shell hit and start its blast or fuse.
void BulletSystem::UpdateBullets() {
  removal_.clear();
  Vehicle* player = match ? match->PlayerVehicle() : nullptr;
  const int ffMask = LayerMask::GetMask("ForceField", "ForceFieldRight");
  for (size_t i = 0; i < bullets.size(); ++i) {
    Bullet* b = bullets[i];
    // Something else destroyed the body.
    if (!b->transform) {
      // Its record is released in the loop at the end, which looks for exactly this case, a record
      // in use without a body.
      removal_.push_back(b);
      continue;
    }
    Node* t = b->transform.Get();
    Vec2 pos = XY(t->Position());
    // Player shells that left the fight are dropped unexploded. Their set goes back to its
    // pool: a long shot is common, and destroying it would make the pool refill mid-match.
    if (player && b->owner == player->GetNode() &&
        (pos - XY(player->GetNode()->Position())).SqrMagnitude() > kPlayerBulletRangeSq) {
      DestroyBullet(b, 0);
      if (i >= bullets.size() || bullets[i] != b) --i;  // it left the flight list: don't skip the next one
      continue;
    }
    auto* body = t->GetComponent<Rigidbody2D>();
    // The sprite points along the flight path.
    if (!b->definition->preventSpriteRotation && body) {
      // The sprite's art points up, hence the 90 degrees taken off: flying right, (1, 0) gives 0 −
      // 90 = −90, and flying straight up gives 90 − 90 = 0. Only a sprite on a child node is
      // turned, so the body and its collider keep their rotation. A resting shell keeps its last
      // angle.
      Vec2 v = body->Velocity();
      if (v.x != 0 || v.y != 0)
        if (auto* sprite = t->GetComponentInChildren<SpriteRenderer>(); sprite && sprite->GetNode() != t)
          sprite->GetNode()->SetEulerAngles({0, 0, std::atan2(v.y, v.x) * Mathf::Rad2Deg - 90.f});
    }
    // Touching anything it can meet (force fields handle themselves)?
    Collider2D* col = BulletCollider(*b);
    if (!col) continue;
    // The shell meets what its layer collides with, minus both force field layers.
    int mask = static_cast<int>(PhysicsLayers::CollisionMask(t->Layer())) & ~ffMask;
    if (!col->IsTouchingLayers(mask)) continue;
    // Whom did it hit?
    Vehicle* target = nullptr;
    // These defaults describe a ground hit. A living vehicle becomes the target, with sparks and
    // no blast wave. A touched wreck only clears hitGround: there is no target, so the blast is
    // treated as a miss and hurts those in the circle.
    bool spawnParticles = false, drawBlastWave = true, hitGround = true, fullHit = false;
    if (match) {
      for (int e = 0, n = match->EnemyCount(); e < n; ++e) {
        Vehicle* v = match->EnemyVehicle(e);
        bool touching = v && TouchesVehicle(*v, col);
        hitGround &= !touching;
        fullHit = touching;
        if (touching && v->CurrentHealth > 0) {
          target = v;
          spawnParticles = true;
          drawBlastWave = false;
        }
      }
    }
    // The player is tested only if no living enemy was touched, so one shell has at most one
    // direct target.
    if (!target && player) {
      bool touching = TouchesVehicle(*player, col);
      hitGround &= !touching;
      fullHit = touching;
      if (touching && player->CurrentHealth > 0) {
        target = player;
        spawnParticles = true;
        drawBlastWave = false;
      }
    }
    // Two shells meeting in the air are no ground hit.
    if (hitGround) {
      for (Bullet* other : bullets) {
        if (other == b || !other->transform) continue;
        Collider2D* oc = BulletCollider(*other);
        if (oc && oc->IsTouching(col)) {
          hitGround = false;
          break;
        }
      }
    }
    // Shells and bolts burst at once; grenades and missiles fly on until their fuse ends.
    BulletType type = b->definition->type;
    if (type == BulletType::Cannon || type == BulletType::Laser || b->pointBlank)
      BulletExplosion(hitGround, spawnParticles, drawBlastWave, fullHit, b, target);
    else
      BulletExplosionDelayed(hitGround, spawnParticles, drawBlastWave, b);
    // Off the flight list after its first touch, so a grenade that bounces on starts one fuse and
    // not a new one each step.
    removal_.push_back(b);
  }
  for (Bullet* b : removal_) {
    // The search is needed because the blast may already have released the record and taken it off
    // the list.
    if (auto it = std::find(bullets.begin(), bullets.end(), b); it != bullets.end()) bullets.erase(it);
    if (b->inUse && !b->transform) ReleaseRecord(b);
  }
}

// Lights the fuse. The flags describe the first touch, not the place where the shell is when the
// fuse ends. No target is kept, so the later blast hurts by circle only.
void BulletSystem::BulletExplosionDelayed(bool hitGround, bool spawnParticles, bool drawBlastWave, Bullet* b) {
  Timer t{};
  t.kind = Timer::DelayedExplosion;
  t.at = Time::time + b->definition->explosionDelay;
  t.bullet = b;
  t.generation = b->generation;
  t.hitGround = hitGround;
  t.spawnParticles = spawnParticles;
  t.drawBlastWave = drawBlastWave;
  timers_.push_back(t);
}

// ---------------------------------------------------------------- explosion

void BulletSystem::PlayEffect(Ref<Node>& effect, Vec3 at) {
  if (!effect) return;
  Node* n = effect.Get();
  n->SetPosition(at);
  n->SetActive(true);
  particles_.clear();
  n->GetComponentsInChildren(particles_, false);
  float duration = 0;
  for (ParticleSystem* p : particles_) {
    p->Stop(true);
    p->Play();
    duration = std::max(duration, p->duration);
  }
  Timer t{};
  t.kind = Timer::EffectOff;
  t.at = Time::time + duration;
  t.node = effect;
  timers_.push_back(t);
}

// The whole blast in order: sound, effect, camera, push, indicator, return of the shell, damage.
// The push also collects blastVehicles_, which the damage of a miss relies on, so it has to come
// first.
void BulletSystem::BulletExplosion(bool hitGround, bool spawnParticles, bool drawBlastWave, bool fullHit, Bullet* bullet,
                                   Vehicle* target) {
  if (!bullet || !bullet->inUse) return;
  if (!bullet->transform) {
    ReleaseRecord(bullet);
    return;
  }
  const Variables& vars = Config();
  const BulletDefinition& def = *bullet->definition;
  Bullet b = *bullet;  // the record may go back to its pool below; the blast works on a copy
  Vec3 pos3 = b.transform->Position();
  Vec2 pos = XY(pos3);

  // Sound.
  AudioMap::PlayClipAt(hitGround ? "tankShellHitsGround" : "tankHit", pos3, AudioMap::Effects());
  // Dirt or sparks.
  if ((hitGround || spawnParticles) && b.bulletObject)
    PlayEffect(hitGround ? bullet->bulletObject.groundHitExplosion : bullet->bulletObject.tankHitExplosion, pos3);
  // The camera feels it.
  Vehicle* player = match ? match->PlayerVehicle() : nullptr;
  if (player) {
    Vec2 toPlayer = XY(player->GetNode()->Position()) - pos;
    // A range of zero or less becomes 1 to avoid dividing by zero. The curve gets distance over
    // range: 5 units away with a range of 10 reads it at 0.5.
    float range = vars.cameraShakeExplosionRange > 0 ? vars.cameraShakeExplosionRange : 1.f;
    float u = vars.cameraShakeExplosionCurve.Evaluate(toPlayer.Magnitude() / range);
    match->AddCameraOffset(toPlayer.Normalized() * vars.cameraRecoil * u);
    match->AddCameraShake(Vec2{1, 1} * vars.cameraShakeExplosion * u);
  }
  // Who the blast may reach.
  Node* owner = b.owner.Get();
  // The owner's layer is added so that a shooter can be caught in its own blast. Its comrades on
  // that layer are sorted out again in the loop below.
  int mask = LayerMask::GetMask("Scrap", "TankDriver") | b.hitMask;
  int ownerLayer = owner ? VehicleLayer(owner) : -1;
  if (owner) mask |= LayerMask::Bit(ownerLayer);
  if (player && owner == player->GetNode()) mask |= LayerMask::GetMask("EnemyTankMain");
  // Push everything in the circle once per vehicle.
  blastVehicles_.clear();
  blastColliders_.clear();
  if (Physics2D* physics = Physics()) {
    // damageRange is the diameter here, so the circle's radius is half of it.
    physics->OverlapCircle(pos, def.damageRange / 2, mask, overlap_);
    for (Collider2D* c : overlap_) {
      Vehicle* v = c->GetNode()->GetComponentInParent<Vehicle>();
      // A direct target is neither pushed nor listed, as it gets its damage separately. Once the
      // owner is gone the list stays empty, so a miss then hurts nobody.
      if (!v || v == target || !owner) continue;
      if (VehicleLayer(v->GetNode()) == ownerLayer && v->GetNode() != owner) continue;
      // A vehicle has several colliders; without this check it would be pushed and hurt once for
      // each one found.
      if (std::find(blastVehicles_.begin(), blastVehicles_.end(), v) != blastVehicles_.end()) continue;
      blastVehicles_.push_back(v);
      Vec2 d = XY(c->GetNode()->Position()) - pos;
      // The push curve is read at squared distance over squared range. With a damageRange of 4, a
      // collider node 2 units away reads it at 4 / 16 = 0.25.
      float range2 = def.damageRange * def.damageRange;
      Vec2 impulse = d.Normalized() * def.hitForce * vars.damageRangeCurve.Evaluate(range2 > 0 ? d.SqrMagnitude() / range2 : 0);
      if (match && match->IsArenaMode()) impulse = impulse * 0.5f;
      if (Rigidbody2D* rb = c->AttachedRigidbody()) rb->AddForce(impulse, ForceMode2D::Impulse);
    }
  }
  // The radius indicator.
  if (def.damageRange != 0) ShowIndicator(b, drawBlastWave);
  // Back to the pool once the trail has faded.
  auto* trail = b.transform->GetComponentInChildren<TrailRenderer>(true);
  // Without a trail this releases the record at once, so from here on only the copy b is used, not
  // bullet.
  DestroyBullet(bullet, trail ? trail->time : 0.f);
  // Damage: a direct hit hurts only its target; a miss hurts everyone in the circle.
  if (target) {
    float damage = DoDamage(b, *target, fullHit);
    ApplyDamage(*target, damage, true, pos);
  } else {
    for (Vehicle* v : blastVehicles_) ApplyDamage(*v, DoDamage(b, *v, false), false, pos);
  }
}

// The hat reacts before the checks, so it can fly off even if the player is invincible or a force
// field takes the hit. Only direct hits pass allowForceField as true; blast damage goes straight
// to health.
void BulletSystem::ApplyDamage(Vehicle& v, float damage, bool allowForceField, Vec2 at) {
  CheckHatRagdoll(v, damage);
  if (match && &v == match->PlayerVehicle() && match->State().playerInvincible) return;
  if (allowForceField && match && match->AbsorbByForceField(v, damage, at)) return;
  v.CurrentHealth -= damage;
}

// Works out the damage without taking it from health, but does note the shooter as
// LastDamageDealer, even if ApplyDamage then spares the vehicle.
float BulletSystem::DoDamage(const Bullet& b, Vehicle& tank, bool fullHit) const {
  const Variables& vars = Config();
  const BulletDefinition& def = *b.definition;
  Vec2 bp = b.transform ? XY(b.transform->Position()) : Vec2{};
  Vec2 tp = XY(tank.GetNode()->Position());
  // One unit is taken off the distance to the vehicle's centre to allow for its hull. At distance
  // 3 and damageRange 4 the curve is read at (3 − 1) / 4 = 0.5; a full hit reads it at 0.
  float a = fullHit ? 0.f : std::max(0.f, Vec2::Distance(bp, tp) - 1.f);
  // A damageRange of 0 means no falloff and also keeps the division below from running. The clamp
  // stops the curve from raising damage or turning it into healing.
  float damage = def.damageRange == 0 ? b.damage
                                      : b.damage * Mathf::Clamp(vars.damageRangeCurve.Evaluate(a / def.damageRange), 0.f, 1.f);
  damage = vars.GetDamageAdjustedWithPosition(b.startX, tp.x, damage);
  // Hurting oneself is scaled: the player by the configured factor, an enemy by its own. A vehicle
  // that is neither takes it unscaled.
  if (b.owner == tank.GetNode()) {
    if (match && &tank == match->PlayerVehicle())
      damage *= vars.selfDamageScale;
    else if (const EnemyTank* e = match ? match->EnemyOf(&tank) : nullptr)
      damage *= e->selfDamageScale;
  }
  if (b.owner)
    if (auto* ownerVehicle = b.owner->GetComponent<Vehicle>()) tank.LastDamageDealer = ownerVehicle;
  return damage;
}

void BulletSystem::CheckHatRagdoll(Vehicle& vehicle, float damage) const {
  HatType hat = match ? match->CurrentLevel().hat : HatType::Normal;
  vehicle.KnockOffHat(damage, hat);
}

// ---------------------------------------------------------------- indicator

void BulletSystem::ShowIndicator(const Bullet& b, bool blastWave) {
  Node* n = nullptr;
  // Pooled nodes may have been destroyed meanwhile, so entries are popped until a live one turns
  // up or the pool is empty.
  while (!indicatorPool_.empty() && !n) {
    n = indicatorPool_.back().Get();
    indicatorPool_.pop_back();
  }
  Node* parent = match && match->MatchNode() ? match->MatchNode() : GetNode();
  if (!n) n = CombatTemplates::Instantiate(damageRangeTemplate, parent);
  if (!n) return;
  Vec3 p = b.transform->Position();
  // Keeps the node's own depth, so the indicator stays on its drawing layer.
  n->SetPosition({p.x, p.y, n->Position().z});
  n->SetActive(true);
  // Child 0 is the circle that StepIndicators grows, child 1 the blast wave, which a direct hit on
  // a living vehicle leaves off.
  if (n->ChildCount() > 1) {
    n->Child(1)->SetActive(blastWave);
    if (blastWave)
      if (auto* ps = n->Child(1)->GetComponent<ParticleSystem>()) {
        ps->Stop(true);
        ps->Play();
      }
  }
  Timer t{};
  t.kind = Timer::Indicator;
  t.node = n;
  t.indicatorT = 0;
  t.indicatorRange = b.definition->damageRange;
  indicators_.push_back(t);
  // A step of zero sets the starting size and alpha now, so a reused node doesn't show the values
  // of its last blast.
  StepIndicators(0);
}

void BulletSystem::StepIndicators(float dt) {
  const Variables& vars = Config();
  // The floor of 0.01 seconds keeps the division below valid.
  float T = vars.damageRangeSpriteTime > 0 ? vars.damageRangeSpriteTime : 0.01f;
  for (size_t i = 0; i < indicators_.size();) {
    Timer& t = indicators_[i];
    t.indicatorT += dt;
    Node* n = t.node.Get();
    if (!n) {
      // The last entry fills the gap, so i stays put to handle the one moved in.
      indicators_[i] = indicators_.back();
      indicators_.pop_back();
      continue;
    }
    if (t.indicatorT >= T) {
      // Kept for the next blast instead of being destroyed: explosions are frequent.
      n->SetActive(false);
      indicatorPool_.push_back(t.node);
      indicators_[i] = indicators_.back();
      indicators_.pop_back();
      continue;
    }
    float u = t.indicatorT / T;
    // The curve is a share of the range: 0.5 with a range of 4 gives a scale of 2.
    float g = vars.damageRangeSpriteGrowCurve.Evaluate(u) * t.indicatorRange;
    if (n->ChildCount() > 0) {
      Node* spriteNode = n->Child(0);
      spriteNode->SetLocalScale({g, g, 1});
      if (auto* s = spriteNode->GetComponent<SpriteRenderer>()) s->color = Color::White().WithAlpha(vars.damageRangeSpriteAlphaCurve.Evaluate(u));
    }
    ++i;
  }
}

// ---------------------------------------------------------------- destroying

void BulletSystem::DestroyBullet(Bullet* b, float delay) {
  if (!b || !b->inUse) return;
  if (b->transform) {
    Node* t = b->transform.Get();
    if (auto* s = t->GetComponentInChildren<SpriteRenderer>(true)) s->SetEnabled(false);
    if (auto* body = t->GetComponent<Rigidbody2D>()) body->SetSimulated(false);
  }
  if (delay <= 0) {
    FinishDestroy(b);
    return;
  }
  Timer t{};
  t.kind = Timer::ReturnBullet;
  t.at = Time::time + delay;
  t.bullet = b;
  t.generation = b->generation;
  timers_.push_back(t);
}

// Ends a flight for good. A shell with cacheIndex −1 is destroyed, and its effects follow 3
// seconds later so that a running explosion can play out; a pooled one goes back whole. The record
// is released last, because that clears the references used here.
void BulletSystem::FinishDestroy(Bullet* b) {
  if (b->transform) b->transform->SetActive(false);
  if (b->cacheIndex == -1) {
    if (auto it = std::find(bullets.begin(), bullets.end(), b); it != bullets.end()) bullets.erase(it);
    if (b->transform) Destroy(b->transform.Get());
    // Its effects would otherwise stay behind, switched off, for the rest of the match.
    for (Ref<Node>* fx : {&b->bulletObject.shootParticles, &b->bulletObject.groundHitExplosion, &b->bulletObject.tankHitExplosion})
      if (*fx) Destroy(fx->Get(), 3.f);
  } else if (b->bulletObject && b->cacheIndex < static_cast<int>(bulletCache.size())) {
    // Cuts the link to the old record before the body waits in the pool.
    if (auto* c = b->bulletObject.bullet->GetComponent<BulletContainer>()) c->Attach(nullptr);
    bulletCache[static_cast<size_t>(b->cacheIndex)].push_back(b->bulletObject);
  }
  ReleaseRecord(b);
}

// Removes a shell without a blast and without returning it to a pool, whatever its cacheIndex.
void BulletSystem::RemoveAndDestroy(Bullet* b) {
  if (!b || !b->inUse) return;
  if (b->transform) Destroy(b->transform.Get());
  ReleaseRecord(b);
}

void BulletSystem::Update() {
  double now = Time::time;
  for (size_t i = 0; i < timers_.size();) {
    if (timers_[i].at > now) {
      ++i;
      continue;
    }
    // Copied and taken off the list before it runs, because a blast adds timers of its own and may
    // move the list's storage. Timers due together run in no fixed order.
    Timer t = timers_[i];
    timers_[i] = timers_.back();
    timers_.pop_back();
    switch (t.kind) {
      case Timer::ReturnBullet:
        if (t.bullet->inUse && t.bullet->generation == t.generation) FinishDestroy(t.bullet);
        break;
      case Timer::DelayedExplosion:
        // The record may have been released and reused since the fuse was lit; without this check
        // a newer flight would explode.
        if (t.bullet->inUse && t.bullet->generation == t.generation) {
          if (t.bullet->explodeDelayed)
            BulletExplosion(t.hitGround, t.spawnParticles, t.drawBlastWave, false, t.bullet, nullptr);
        }
        break;
      case Timer::EffectOff:
        if (t.node) t.node->SetActive(false);
        break;
      // Indicators live in their own list, stepped below, and don't pass through here.
      case Timer::Indicator:
        break;
    }
  }
  StepIndicators(Time::deltaTime);
}

// ---------------------------------------------------------------- prediction

float BulletSystem::Ballistic(const BulletDefinition& def, Vec2 p, Vec2 v, float g, int steps, int mask, bool& hit) const {
  hit = false;
  Physics2D* physics = Physics();
  if (!physics) return 0;
  float dt = Time::fixedDeltaTime;
  (void)def;
  for (int i = 0; i < steps; ++i) {
    Vec2 next = p + v * dt + Vec2{0, g} * (0.5f * dt * dt);
    if (physics->OverlapPoint(next, mask)) {
      hit = true;
      return next.x;
    }
    v.y += g * dt;
    p = next;
  }
  return 0;
}

// For most types, tells how far beside the target the shot would land: impact x minus target x, so
// −2 means two units to its left. FLT_MAX means no hit or nothing to aim at. Without a target the
// player is used.
float BulletSystem::PredictTrajectory(const BulletDefinition& def, Vec3 start3, Vec3 direction3, int mask, Vehicle* target) {
  if (!target && match) target = match->PlayerVehicle();
  if (!target) return FLT_MAX;
  Physics2D* physics = Physics();
  if (!physics) return FLT_MAX;
  Vec2 start = XY(start3), dir = XY(direction3);
  float tx = target->GetNode()->Position().x;
  switch (def.type) {
    case BulletType::Flame: {
      RaycastHit2D hit = physics->Raycast(start, dir, def.damageRange, mask);
      return hit ? hit.point.x - tx : FLT_MAX;
    }
    case BulletType::Small:
    case BulletType::Lightning: {
      // These types give the target's horizontal offset from the start instead of a miss distance,
      // and only if it is within 12 units and the angle off the aim is below the weapon's spread.
      Vec2 v = XY(target->GetNode()->Position()) - start;
      float angle = std::fabs(Vec2::SignedAngle(v, dir));
      return std::fabs(v.x) <= 12 && angle < def.angleRandomization ? v.x : FLT_MAX;
    }
    case BulletType::Laser: {
      RaycastHit2D hit = physics->Raycast(start, dir, 20, mask);
      if (!hit) {
        // A second try, turned 5 degrees clockwise: aiming right, (1, 0) becomes about (0.996,
        // −0.087), which dips slightly.
        float a = -5 * Mathf::Deg2Rad;
        Vec2 turned{dir.x * std::cos(a) - dir.y * std::sin(a), dir.x * std::sin(a) + dir.y * std::cos(a)};
        hit = physics->Raycast(start, turned, 20, mask);
      }
      return hit ? hit.point.x - tx : FLT_MAX;
    }
    case BulletType::Cannon:
    case BulletType::Grenade:
    case BulletType::Missile: {
      float gravity = match ? match->CurrentLevel().gravity : 0.f;
      // Added to the vertical speed each step, so a negative value pulls the shell down.
      float g = def.bulletGravityScale * gravity;
      Vec2 v = dir * def.speed;
      bool hit = false;
      if (!match || !match->IsArenaMode()) {
        float x = Ballistic(def, start, v, g, 100, mask, hit);
        return hit ? x - tx : FLT_MAX;
      }
      // The arena aims ahead of a moving target: only the pass shifted the way it drives counts.
      float vx = 0;
      for (const auto& rb : target->rigidbodies)
        if (rb) {
          vx = rb->Velocity().x;
          break;
        }
      // A target moving at −3 gives −1, so the path starting one unit further left decides; one
      // standing still counts as moving right.
      int sign = vx < 0 ? -1 : 1;
      for (int i = -1; i <= 1; ++i) {
        float x = Ballistic(def, start + Vec2{static_cast<float>(i), 0}, v, g, 50, mask, hit);
        if (hit && i == sign) return x - tx;
      }
      return FLT_MAX;
    }
  }
  return FLT_MAX;
}

}  // namespace vt
