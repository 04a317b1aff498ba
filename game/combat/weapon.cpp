/*
 * Turns a trigger into shots for one vehicle. Equip connects the weapon to the vehicle's nodes and
 * bullet definition; Shoot then fires a single shell (Cannon, Grenade) or starts a routine that
 * works in physics steps and watches WantingToShoot to learn of a release. A routine is not
 * started while its handle is running, and it clears the handle when it ends. ReloadTime is a
 * countdown for shells but heat for missiles, lasers, flame and lightning; the machine gun keeps
 * its heat in ShootTimeTotal. Adventure enemies point along their marker's negative right axis,
 * hence the recurring -1.
 */
#include "game/combat/weapon.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "game/combat/bullet_system.h"
#include "game/combat/combat_match.h"
#include "game/combat/combat_templates.h"
#include "game/combat/electricity.h"
#include "game/data/variables.h"
#include "game/vehicles/vehicle.h"

namespace vt {
namespace {

Vec2 XY(Vec3 v) { return {v.x, v.y}; }
Vec3 V3(Vec2 v, float z = 0) { return {v.x, v.y, z}; }

// Positive angles turn counter-clockwise: (1, 0) by 90 degrees becomes (0, 1).
Vec2 Rotate(Vec2 v, float degrees) {
  float a = degrees * Mathf::Deg2Rad, c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Depth first, starting with the node itself, so of several nodes with one name the first branch
// wins.
Node* FindDeep(Node* n, std::string_view name) {
  if (!n) return nullptr;
  if (n->Name() == name) return n;
  for (size_t i = 0; i < n->ChildCount(); ++i)
    if (Node* f = FindDeep(n->Child(i), name)) return f;
  return nullptr;
}

// The name has to begin with the prefix: "Sparks" collects Sparks and Sparks2 but not
// GroundSparks, which Equip gathers into a list of its own.
void FindAll(Node* n, std::string_view prefix, std::vector<Node*>& out) {
  if (!n) return;
  if (n->Name().rfind(prefix, 0) == 0) out.push_back(n);
  for (size_t i = 0; i < n->ChildCount(); ++i) FindAll(n->Child(i), prefix, out);
}

// Null means the type needs no extra parts at the muzzle; Equip then skips the template.
const char* TypeTemplate(BulletType t) {
  switch (t) {
    case BulletType::Small: return "weapons/small";
    case BulletType::Flame: return "weapons/flame";
    case BulletType::Lightning: return "weapons/lightning";
    default: return nullptr;
  }
}

void SetLayerRecursive(Node* n, int layer) {
  n->SetLayer(layer);
  for (size_t i = 0; i < n->ChildCount(); ++i) SetLayerRecursive(n->Child(i), layer);
}

}  // namespace

const Variables& Weapon::Config() const {
  static const Variables defaults;
  return match && match->Context().config ? *match->Context().config : defaults;
}

// Null without a match, so callers test it before casting.
Physics2D* Weapon::Physics() const { return match ? match->Context().physics : nullptr; }

Weapon* Weapon::Equip(Vehicle& v, const BulletDefinition& def, int bulletTypeIndex, BulletSystem* bullets,
                      CombatMatch* match) {
  Node* root = v.GetNode();
  Weapon* w = root->GetComponent<Weapon>();
  // An existing weapon is reused, so equipping again changes the weapon in place and does not add
  // a second one.
  if (!w) w = root->AddComponent<Weapon>();
  w->vehicle = &v;
  // The address of the definition is kept, so the definition must outlive the weapon.
  w->BulletDef = &def;
  w->BulletTypeIndex = bulletTypeIndex;
  w->bullets = bullets;
  w->match = match;
  // A vehicle without this node still gets a weapon, but with no marker: ShootCannon returns null
  // and no template parts are attached.
  Node* muzzle = FindDeep(root, "Muzzle");
  w->turretMarker = muzzle;
  w->cannons.clear();
  if (Node* recoil = FindDeep(root, "Recoil")) w->cannons.push_back(recoil);
  w->bulletMuzzles = v.muzzleFlashes;
  if (!v.rigidbodies.empty()) w->recoilRigidbody = v.rigidbodies[0];
  w->bulletShootTransforms.clear();
  if (muzzle) w->bulletShootTransforms.push_back(muzzle);
  if (def.type == BulletType::Flame) w->flamethrower = muzzle;
  if (const char* name = TypeTemplate(def.type); name && muzzle) {
    if (Node* parts = CombatTemplates::Instantiate(name, muzzle, muzzle->Position())) {
      parts->SetLocalPosition({0, 0, -0.05f});
      parts->SetLocalEulerAngles({0, 0, 0});
      std::vector<Node*> found;
      FindAll(parts, "Tracer", found);
      for (Node* n : found)
        if (auto* l = n->GetComponent<LineRenderer>()) w->bulletLines.push_back(l);
      found.clear();
      FindAll(parts, "GroundSparks", found);
      for (Node* n : found)
        if (auto* p = n->GetComponent<ParticleSystem>()) w->bulletGroundSparks.push_back(p);
      found.clear();
      FindAll(parts, "Sparks", found);
      for (Node* n : found)
        if (auto* p = n->GetComponent<ParticleSystem>()) w->bulletSparks.push_back(p);
      found.clear();
      FindAll(parts, "Flame", found);
      for (Node* n : found)
        if (auto* p = n->GetComponent<ParticleSystem>()) {
          w->flamerParticles.push_back(p);
          // The rate set in the template is remembered at the same index as its particle system,
          // then zeroed. The system keeps playing and emits nothing until SetFlamerActive puts the
          // rate back.
          w->flamerEmissionRates.push_back(p->rateOverTime);
          p->rateOverTime = 0;
          p->Play();
        }
      if (Node* e = FindDeep(parts, "Electricity")) {
        auto* el = e->AddComponent<Electricity>();
        el->line = e->GetComponent<LineRenderer>();
        if (Node* end = FindDeep(e, "LightningEnd")) {
          // Electricity::OnEnable can store this rest position only when the end node is already
          // set, so it is stored here along with the node.
          el->lightningEnd = end;
          el->lightningEndOriginal = end->LocalPosition();
        }
        el->ClearPath();
        w->electricity = el;
      }
      if (Node* s = FindDeep(parts, "Sparkles")) w->lightningSparkles = s->GetComponent<ParticleSystem>();
    }
  }
  w->cannonPositions.clear();
  // A missing cannon still gets an entry, which keeps the two lists on the same indices.
  for (auto& c : w->cannons) w->cannonPositions.push_back(c ? c->LocalPosition() : Vec3{});
  // The masks follow from the vehicle's layer, so that layer has to be set before Equip is called.
  w->UpdateHitMask();
  return w;
}

void Weapon::Awake() {
  // These buffers are reused by the physics queries; reserving them here avoids allocations while
  // firing.
  hits_.reserve(32);
  overlap_.reserve(32);
  if (!vehicle) vehicle = GetComponent<Vehicle>();
}

void Weapon::OnEnable() {
  cannonPositions.clear();
  for (auto& c : cannons) cannonPositions.push_back(c ? c->LocalPosition() : Vec3{});
  for (auto& l : bulletLines)
    if (l) l->SetEnabled(false);
  BulletLayer = LayerMask::NameToLayer("Bullet");
  UpdateHitMask();
}

// Without a vehicle a shared default is returned, so callers can use the reference without a test.
const Stats& Weapon::WeaponStats() const {
  static const Stats none;
  return vehicle ? vehicle->GetStats() : none;
}

void Weapon::AddRecoil(Vec2 force) {
  if (recoilRigidbody) recoilRigidbody->AddForce(force, ForceMode2D::Force);
}

// True when the match lists this vehicle as an enemy. It decides the firing axis, the projectile
// layer, the camera shake and how a machine-gun burst ends.
bool Weapon::IsAdventureEnemy() const { return match && vehicle && match->EnemyOf(vehicle) != nullptr; }

// Two sides exist: the PlayerTank layer shoots at the right-hand layers, and any other layer
// shoots at PlayerTank. EnemyTankMain is in neither mask; the casts in this weapon add it
// themselves and remove the shooter's own layer.
void Weapon::UpdateHitMask() {
  alliedLayerMask = hitMask = enemyLayerMask = 0;
  if (BulletSystem::VehicleLayer(GetNode()) == LayerMask::NameToLayer("PlayerTank")) {
    alliedLayerMask = LayerMask::GetMask("PlayerTank", "ForceField");
    hitMask = enemyLayerMask = LayerMask::GetMask("PlayerTankRight", "ForceFieldRight", "EnemyTankPassable");
    enemyBulletMask = LayerMask::GetMask("EnemyBullet");
  } else {
    alliedLayerMask = LayerMask::GetMask("PlayerTankRight", "ForceFieldRight", "EnemyTankPassable");
    hitMask = enemyLayerMask = LayerMask::GetMask("PlayerTank", "ForceField");
    enemyBulletMask = LayerMask::GetMask("Bullet", "AllyBullet");
  }
}

// ---------------------------------------------------------------- trigger

Node* Weapon::Shoot(bool pressed) {
  // Stored before the early return, because the running routines learn of a release from this
  // flag. Shoot(false) stops nothing directly.
  WantingToShoot = pressed;
  if (!pressed || !BulletDef) return nullptr;
  switch (BulletDef->type) {
    case BulletType::Flame:
      if (!IsRoutineRunning(FlameRoutine)) FlameRoutine = StartRoutine(FlameLogic());
      return nullptr;
    case BulletType::Small:
      if (!IsRoutineRunning(BulletRoutine)) BulletRoutine = StartRoutine(SmallBulletLogic());
      return nullptr;
    case BulletType::Missile:
    case BulletType::Laser:
      if (!IsRoutineRunning(BulletRoutine)) BulletRoutine = StartRoutine(ShootCannonRoutine());
      return nullptr;
    case BulletType::Lightning:
      if (!IsRoutineRunning(LightningRoutine)) LightningRoutine = StartRoutine(LightningLogic());
      return nullptr;
    case BulletType::Cannon:
    case BulletType::Grenade: {
      // A pull during the reload is refused and forgotten, so it does not go off by itself when
      // the reload ends.
      if (ReloadTime > 0) {
        WantingToShoot = false;
        return nullptr;
      }
      // The wait is slightly longer than the stat: a reloadTime of 2 blocks the next shell for
      // 2.15 s. UpdateReloadLights shows no lamp during the extra 0.15 s.
      ReloadTime = WeaponStats().reloadTime + 0.15f;
      Node* b = ShootCannon();
      WantingToShoot = false;
      return b;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------- reload and cooling

void Weapon::Update() {
  if (!BulletDef) return;
  float dt = Time::deltaTime;
  // Done whatever the trigger does, so tracers of the last shots still fade after a release.
  FadeTracers(dt);
  if (followVehicleTrigger && vehicle) {
    // Held through the vehicle: keep pulling; released through it: let go once. Callers that
    // pull this weapon's trigger themselves are left alone otherwise.
    bool held = vehicle->WantingToShoot;
    if (held) Shoot(true);
    else if (vehicleTriggerHeld_) Shoot(false);
    vehicleTriggerHeld_ = held;
  }
  switch (BulletDef->type) {
    case BulletType::Cannon:
    case BulletType::Grenade: {
      float before = ReloadTime;
      ReloadTime -= dt;
      // True on the one frame that crosses zero. ReloadTime goes on falling below zero afterwards,
      // so the sound does not repeat until another shell is fired.
      if (before > 0 && ReloadTime <= 0)
      {
        AudioMap::PlayClipAt("tankGunReloaded", GetNode()->Position(), AudioMap::Effects());
        ++reloadSoundsPlayed;
      }
      UpdateReloadLights();
      break;
    }
    case BulletType::Lightning:
    case BulletType::Missile:
    case BulletType::Laser:
      // Heat drains here while the trigger is up. While it is held, heat changes in the firing
      // routine alone.
      if (!WantingToShoot) ReloadTime = std::max(0.f, ReloadTime - dt);
      break;
    default: break;
  }
  if (BulletDef->type == BulletType::Lightning && lightningLiquidTank && BulletDef->maxTime > 0) {
    Vec3 p = lightningLiquidTank->LocalPosition();
    // The liquid shows the heat: at 3 s of a maxTime of 4 it stands three quarters of the way
    // between the two heights. The maxTime test above keeps the division valid.
    p.y = Mathf::Lerp(lightningLiquidTankMoveFrom, lightningLiquidTankMoveTo, ReloadTime / BulletDef->maxTime);
    lightningLiquidTank->SetLocalPosition(p);
  }
}

void Weapon::UpdateReloadLights() {
  float reload = WeaponStats().reloadTime;
  // Right after a shot with a reload of 2 this is 1 - 2.15 / 2 = -0.075, so no lamp is lit; half
  // way it is 0.5, which lights lamps 0, 1 and 2 of a batch of 4. The lamp number j restarts with
  // each batch, so the batches fill side by side, while k runs on through the whole list.
  float filled = reload > 0 ? 1.f - ReloadTime / reload : 1.f;
  size_t k = 0;
  for (int n : lightsPerBatch) {
    for (int j = 0; j < n && k < reloadLights.size(); ++j, ++k)
      if (reloadLights[k]) reloadLights[k]->SetActive(filled >= static_cast<float>(j) / static_cast<float>(n));
  }
}

// ---------------------------------------------------------------- projectiles

Node* Weapon::ShootCannon(float extraAngle) {
  // Launches one projectile from the marker and returns its node, or null when nothing was
  // launched. ShootCannonRoutine passes a random angle; shells use the exact aim.
  if (!turretMarker || !BulletDef) return nullptr;
  Node* marker = turretMarker.Get();
  Vec3 mpos = marker->Position();
  AudioMap::PlayClipAt(BulletDef->shootAudioName, mpos, AudioMap::Effects());
  const bool enemy = IsAdventureEnemy();
  // The sign turns the flight, the recoil and the point-blank search for an enemy, while the
  // projectile keeps the marker's own rotation.
  const float s = enemy ? -1.f : 1.f;
  const Vec2 dir = Rotate(XY(marker->Right()), extraAngle).Normalized();
  // Point-blank, the projectile starts on the hull it would otherwise fly over and bursts there,
  // fuse or not: there is no flight for a fuse to time.
  const RaycastHit2D pointBlank = PointBlankHit(XY(mpos), dir * s);
  if (pointBlank) mpos = Vec3{pointBlank.point.x, pointBlank.point.y, mpos.z};
  BulletObject set;
  if (bullets) {
    set = bullets->GetBullet(BulletTypeIndex);
  } else {
    // With no bullet system to take the objects back, new ones are made and given 1.2 s to live.
    set = BulletSystem::NewBullet(BulletDef, GetNode()->Parent(), &Config());
    for (Ref<Node>* n : {&set.bullet, &set.groundHitExplosion, &set.shootParticles, &set.tankHitExplosion})
      if (*n) Destroy(n->Get(), 1.2f);
  }
  if (!set) return nullptr;
  Node* b = set.bullet.Get();
  if (auto* s = b->GetComponentInChildren<SpriteRenderer>(true)) s->SetEnabled(true);
  b->SetPosition(mpos + Vec3{0, 0, -0.1f});
  b->SetEulerAngles({0, 0, marker->Rotation2D() + extraAngle});
  // An enemy's projectile gets its own layer, which is how the player's flame can pick it out and
  // burn it.
  SetLayerRecursive(b, enemy ? LayerMask::NameToLayer("EnemyBullet") : BulletLayer);
  if (auto* trail = b->GetComponentInChildren<TrailRenderer>(true)) {
    // Cleared after the move to the muzzle; otherwise the trail could draw a streak from where the
    // projectile lay before.
    trail->Clear();
    trail->SetSortingLayerName("Trail");
  }
  Bullet* record = nullptr;
  if (bullets) {
    record = bullets->NewRecord();
    record->transform = b;
    record->definition = BulletDef;
    record->owner = GetNode();
    record->damage = WeaponStats().damage;
    // Taken after a point-blank shift, so the flight is measured from where the projectile really
    // starts.
    record->startX = mpos.x;
    record->bulletObject = set;
    record->cacheIndex = BulletTypeIndex;
    record->hitMask = hitMask;
    // A cannon shell is the one type here that does not use the delayed explosion.
    record->explodeDelayed = BulletDef->type != BulletType::Cannon;
    record->pointBlank = static_cast<bool>(pointBlank);
    bullets->AddBullet(record);
  }
  b->SetActive(true);
  if (auto* body = b->GetComponent<Rigidbody2D>()) {
    // The body is placed again after activation and its spin cleared, so nothing left from an
    // earlier flight carries over.
    body->SetSimulated(true);
    body->SetPosition(XY(b->Position()));
    body->SetRotation(marker->Rotation2D() + extraAngle);
    body->SetAngularVelocity(0);
    body->SetVelocity(dir * BulletDef->speed * s);
    body->SetGravityScale(BulletDef->bulletGravityScale);
  }
  // Without a bullet system the record is null; code that asks the container for its bullet has to
  // test for that.
  if (auto* c = b->GetComponent<BulletContainer>()) c->Attach(record);
  // Flight goes along dir * s, so the push on the hull goes the opposite way for both sides.
  AddRecoil(dir * (-BulletDef->recoil * s));
  if (set.shootParticles) {
    Node* fx = set.shootParticles.Get();
    fx->SetActive(true);
    fx->SetPosition(mpos);
    fx->SetEulerAngles({0, 0, marker->Rotation2D()});
    effects_.clear();
    fx->GetComponentsInChildren(effects_, false);
    for (ParticleSystem* p : effects_) {
      // Stopping first makes the burst start from the beginning, even when the previous one is
      // still playing.
      p->Stop(true);
      p->Play();
    }
  }
  TurnShootParticlesOn();
  if (bullets && match)
    match->AddCameraShake(Vec2{1, 1} * shootShakeMultiplier * Config().cameraShootShake * 0.5f);
  if (vehicle) vehicle->DoCannonMove(WeaponStats().reloadTime);
  ++projectilesLaunched;
  return b;
}

// Fires missiles and lasers until the trigger is released or the heat reaches maxTime, then stays
// alive to hold off the next start. With a maxTime of 2 and a perMissileTime of 0.5, a held
// trigger gives 4 shots.
Routine Weapon::ShootCannonRoutine() {
  const float dt = Time::fixedDeltaTime;
  const BulletDefinition& def = *BulletDef;
  while (WantingToShoot && ReloadTime < def.maxTime) {
    if (cannonRoutineTime <= 0) {
      ShootCannon(Random::Range(-def.angleRandomization, def.angleRandomization));
      // Added to what is left, not set, so the small overshoot of a step does not slow the rate.
      // The timer is a member: releasing and pulling again does not skip the rest of the interval.
      cannonRoutineTime += def.perMissileTime;
      ReloadTime += def.perMissileTime;
    }
    cannonRoutineTime -= dt;
    co_await Wait::ForFixedUpdate();
  }
  // Until the heat is below 70 % of maxTime (1.4 for a maxTime of 2) the handle stays in use and
  // Shoot cannot start a new burst. A short burst that stayed below it ends at once.
  while (ReloadTime >= 0.7f * def.maxTime) {
    ReloadTime -= dt;
    co_await Wait::ForFixedUpdate();
  }
  BulletRoutine = {};
}

// ---------------------------------------------------------------- stopping

void Weapon::StopDisplayRoutines() {
  for (RoutineHandle* h : {&BarrelRoutine, &MuzzleRoutine, &CannonRoutine}) {
    StopRoutine(*h);
    *h = {};
  }
}

// Ends missiles, lasers, the machine gun and lightning, with their sounds and effects. Flame is
// not included: a caller that wants it off stops FlameRoutine and calls SetFlamerActive, as
// VehicleDestruction does.
void Weapon::StopShooting() {
  StopDisplayRoutines();
  StopRoutine(BulletRoutine);
  BulletRoutine = {};
  if (LightningRoutine.Valid()) {
    StopLightning();
    StopRoutine(LightningRoutine);
    LightningRoutine = {};
  }
  HideMuzzles();
  StopShootSound();
  TurnShootParticlesOff();
  BarrelRateScale = 0;
  if (electricity) electricity->ClearPath();
}

void Weapon::StopShootSound() {
  if (ShootSound) {
    AudioSource* s = ShootSound.Get();
    s->Stop();
    // The sound plays either on the weapon's own source, which is kept, or on a source from
    // PlayClipAt, whose node has to be removed with it.
    if (s != audioSourceShoot.Get()) Destroy(s->GetNode());
  }
  ShootSound.Reset();
}

// The lightning sound comes from PlayClipAt and not from the weapon's own source, so its node can
// be destroyed without a comparison.
void Weapon::StopLightning() {
  TurnShootParticlesOff();
  if (ShootSound) {
    ShootSound->Stop();
    Destroy(ShootSound->GetNode());
  }
  ShootSound.Reset();
  if (electricity) electricity->ClearPath();
}

void Weapon::TurnShootParticlesOn() {
  for (auto& p : shootParticles)
    if (p) p->Play();
}
void Weapon::TurnShootParticlesOff() {
  for (auto& p : shootParticles)
    if (p) p->Stop();
}

void Weapon::TurnMuzzlesOff() {
  // The flag matters as much as the nodes: without it Muzzles() would switch the next flash on
  // again.
  MuzzlesOn = false;
  for (auto& m : bulletMuzzles)
    if (m) m->SetActive(false);
}

void Weapon::HideMuzzles() {
  for (auto& m : bulletMuzzles)
    if (m) m->SetActive(false);
  // Cannons() may have been stopped in the middle of a kick, so the barrels are put back at their
  // rest positions.
  for (size_t i = 0; i < cannons.size() && i < cannonPositions.size(); ++i)
    if (cannons[i]) cannons[i]->SetLocalPosition(cannonPositions[i]);
}

// Switches the flame by its emission rate, so flames already in the air burn out by themselves. A
// system that has stopped emitting is started again.
void Weapon::SetFlamerActive(bool on) {
  for (size_t i = 0; i < flamerParticles.size(); ++i)
    if (flamerParticles[i]) {
      flamerParticles[i]->rateOverTime = on && i < flamerEmissionRates.size() ? flamerEmissionRates[i] : 0.f;
      if (on && !flamerParticles[i]->IsEmitting()) flamerParticles[i]->Play();
    }
}

// The machine gun takes its muzzles in turn (0, 1, 2, 0 for three of them), and a call moves on to
// the next; other types use the marker.
Node* Weapon::GetCurrentShootTransform() {
  if (BulletDef && BulletDef->type == BulletType::Small && !bulletShootTransforms.empty()) {
    Node* n = bulletShootTransforms[static_cast<size_t>(currentShootTransform) % bulletShootTransforms.size()].Get();
    currentShootTransform = (currentShootTransform + 1) % static_cast<int>(bulletShootTransforms.size());
    return n;
  }
  return turretMarker.Get();
}

bool Weapon::AttachedToThis(const Node* node) const { return node && (node == GetNode() || node->IsChildOf(GetNode())); }

Vehicle* Weapon::VehicleOf(Node* node) const { return node ? node->GetComponentInParent<Vehicle>() : nullptr; }

RaycastHit2D Weapon::PointBlankHit(Vec2 muzzle, Vec2 direction) {
  // The muzzle sits above a low hull close in front, and above one under the nose of a tank
  // climbing it: what lies between our hull and the muzzle, or in a round zone at hull height
  // ahead of us, is met by the shot.
  constexpr float kSweepRadius = 0.25f, kZoneAhead = 0.6f, kZoneRadius = 1.3f;
  Physics2D* physics = Physics();
  if (!physics || direction.SqrMagnitude() <= 0) return {};
  const Vec2 from = XY(GetNode()->Position());
  const int fields = LayerMask::GetMask("ForceField", "ForceFieldRight");
  // Shields are taken out, so a shot at close range is still met by the shield code of the weapon
  // or the bullet. The shooter's own layer is out too, or the sweep would begin on its own hull.
  const int mask = ((hitMask | LayerMask::GetMask("EnemyTankMain")) & ~fields) & ~LayerMask::Bit(BulletSystem::VehicleLayer(GetNode()));
  auto target = [&](Node* node) {
    // Wrecks, terrain, and the shooter with anything attached to it do not count as a point-blank
    // target.
    Vehicle* v = AttachedToThis(node) ? nullptr : VehicleOf(node);
    return v && v != vehicle && v->CurrentHealth > 0;
  };
  const Vec2 toMuzzle = muzzle - from;
  if (const float length = toMuzzle.Magnitude(); length > 0) {
    // First search: a thin sweep from our hull to the muzzle finds a tank that the barrel already
    // reaches over.
    const int n = physics->CircleCast(from, kSweepRadius, toMuzzle / length, length, mask, pointBlankHits_);
    for (int i = 0; i < n; ++i)
      if (target(pointBlankHits_[static_cast<size_t>(i)].node)) return pointBlankHits_[static_cast<size_t>(i)];
  }
  const float ahead = std::fabs(toMuzzle.x) + kZoneAhead;
  // Second search: a circle at hull height beyond the muzzle. With the muzzle 2 units ahead its
  // centre is 2.6 away, so it covers 1.3 to 3.9 units.
  const Vec2 zone = from + Vec2{direction.x < 0 ? -ahead : ahead, 0};
  const int n = physics->OverlapCircle(zone, kZoneRadius, mask, overlap_);
  for (int i = 0; i < n; ++i) {
    Collider2D* c = overlap_[static_cast<size_t>(i)];
    if (!target(c->GetNode())) continue;
    RaycastHit2D hit;
    hit.collider = c;
    hit.node = c->GetNode();
    hit.rigidbody = c->AttachedRigidbody();
    // An overlap has no contact point, so the position of the collider's node stands in for it.
    hit.point = XY(c->GetNode()->Position());
    hit.distance = (hit.point - from).Magnitude();
    return hit;
  }
  return {};
}

// ---------------------------------------------------------------- machine gun

void Weapon::StartShooting() {
  // The three display routines are started separately because some end at once, for example on a
  // gun with no barrel to rotate.
  if (!IsRoutineRunning(BarrelRoutine)) BarrelRoutine = StartRoutine(Barrel());
  if (!IsRoutineRunning(MuzzleRoutine)) MuzzleRoutine = StartRoutine(Muzzles());
  if (!IsRoutineRunning(CannonRoutine)) CannonRoutine = StartRoutine(Cannons());
}

// Enters the firing state with the barrel at full speed. A looping shot clip is started here and
// kept in ShootSound to be stopped later; a clip that does not loop is played per bullet by
// PlayShotSoundOnce.
void Weapon::SetShooting() {
  smallState = SmallBulletState::Shooting;
  BarrelRateScale = 1;
  MuzzlesOn = true;
  TurnShootParticlesOn();
  if (shotClip_ && shotClip_->loopingSound) {
    if (audioSourceShoot) {
      AudioMap::PlayClip(*shotClip_, *audioSourceShoot);
      ShootSound = audioSourceShoot;
    } else {
      ShootSound = AudioMap::PlayClipAt(shotClip_, GetNode()->Position(), AudioMap::Effects());
    }
  }
}

void Weapon::SetSmallState(SmallBulletState s) {
  switch (s) {
    case SmallBulletState::Cooldown:
      smallState = s;
      if (endClip_) AudioMap::PlayClipAt(endClip_, GetNode()->Position(), AudioMap::Effects());
      TurnShootParticlesOff();
      // For an enemy, Cooldown ends the burst: the flag makes SmallBulletLogic finish on its next
      // step. The player's gun stays in the routine and works its heat off.
      if (IsAdventureEnemy()) {
        smallEnded_ = true;
      } else {
        TurnMuzzlesOff();
        smallU_ = 0;
        StopShootSound();
      }
      break;
    case SmallBulletState::Shooting: SetShooting(); break;
    case SmallBulletState::Starting:
      smallState = s;
      TurnMuzzlesOff();
      // With a warm-up, SmallBulletLogic makes the change to Shooting once the time has passed;
      // without one a held trigger goes there directly.
      if (BulletDef->warmupTime != 0) {
        if (startClip_) AudioMap::PlayClipAt(startClip_, GetNode()->Position(), AudioMap::Effects());
      } else if (WantingToShoot) {
        // Without a warm-up a released trigger must still pass through Starting on its way to
        // Cooldown; jumping back to Shooting would keep the gun spinning and flashing for ever.
        SetShooting();
      }
      break;
  }
}

// A state machine advanced once per physics step. Starting spins up for warmupTime, Shooting fires
// a bullet per shootTime and gathers heat in ShootTimeTotal, Cooldown works the heat off.
// Releasing the trigger leads from Shooting through Starting to Cooldown, and the routine ends
// when the heat is gone.
Routine Weapon::SmallBulletLogic() {
  const float dt = Time::fixedDeltaTime;
  const BulletDefinition& def = *BulletDef;
  smallState = SmallBulletState::Starting;
  smallW_ = 0;
  smallU_ = 0;
  smallEnded_ = false;
  if (AudioMap::instance) {
    // The clips are looked up once per burst, so the shots themselves need no search by name.
    shotClip_ = AudioMap::instance->Get(def.shootAudioName);
    startClip_ = AudioMap::instance->Get(def.shootStartAudioName);
    endClip_ = AudioMap::instance->Get(def.shootEndAudioName);
  }
  StartShooting();
  while (true) {
    co_await Wait::ForFixedUpdate();
    // Tested before the state is advanced, so an enemy killed in mid-burst fires no further
    // bullet.
    if (smallEnded_ || (IsAdventureEnemy() && vehicle && vehicle->CurrentHealth <= 0)) {
      ShootTimeTotal = 0;
      // Stopping from inside: the routine ends by returning, not by being stopped.
      BulletRoutine = {};
      StopShooting();
      co_return;
    }
    switch (smallState) {
      case SmallBulletState::Starting:
        BarrelRateScale = Vehicle::SmoothDamp(BarrelRateScale, 1, barrelVelocity_, def.warmupTime, dt);
        smallW_ += dt;
        ShootTimeTotal = std::max(ShootTimeTotal - dt, 0.f);
        // After a full warm-up smallW_ stays above warmupTime while shooting, so on a release
        // Starting lasts a single step before Cooldown.
        if (smallW_ > def.warmupTime) SetSmallState(WantingToShoot ? SmallBulletState::Shooting : SmallBulletState::Cooldown);
        break;
      case SmallBulletState::Shooting:
        if (!WantingToShoot) {
          SetSmallState(SmallBulletState::Starting);
          break;
        }
        MuzzlesOn = true;
        smallU_ += dt;
        ShootTimeTotal += dt;
        // Overheating forces Cooldown even with the trigger held.
        if (ShootTimeTotal > def.maxTime) {
          SetSmallState(SmallBulletState::Cooldown);
        } else if (smallU_ > def.shootTime) {
          // The overshoot is carried into the next interval, which keeps the average rate when
          // shootTime is not a multiple of the physics step.
          smallU_ -= def.shootTime;
          FireSmallShot();
        }
        break;
      case SmallBulletState::Cooldown:
        ShootTimeTotal -= dt;
        smallW_ = std::max(smallW_ - dt, 0.f);
        BarrelRateScale = Vehicle::SmoothDamp(BarrelRateScale, 0, barrelVelocity_, def.warmupTime, dt);
        // Fully cooled, the burst is over. A trigger pulled earlier has to wait for smallW_ to run
        // down to 0, then the gun warms up again with the remaining heat still counted.
        if (ShootTimeTotal <= 0)
          smallEnded_ = true;
        else if (WantingToShoot && smallW_ <= 0)
          SetSmallState(SmallBulletState::Starting);
        break;
    }
  }
}

void Weapon::PlayShotSoundOnce() {
  if (shotClip_ && !shotClip_->loopingSound) AudioMap::PlayClipAt(shotClip_, GetNode()->Position(), AudioMap::Effects());
}

// Settles one bullet at once, without a flying object. The hits are taken in the order of the
// cast, and the first one that is not our own shield receives the damage and the tracer.
void Weapon::FireSmallShot() {
  const BulletDefinition& def = *BulletDef;
  Node* originNode = GetCurrentShootTransform();
  if (!originNode) return;
  bool enemy = IsAdventureEnemy();
  Vec3 origin = originNode->Position();
  // An enemy's bullets leave along its turret (the enemy routine points it at the player); the
  // player's along the hull.
  Vec2 d = enemy ? XY(originNode->Right()) * -1.f : XY(GetNode()->Right()) * GetNode()->LocalScale().x;
  // The spread is added to the vertical part alone, and it is the same d that later scales the
  // tracer and the recoil.
  d.y += Random::Range(def.targetVarianceMin, def.targetVarianceMax);
  int mask = (hitMask | LayerMask::GetMask("Ground", "EnemyTankMain")) & ~LayerMask::Bit(BulletSystem::VehicleLayer(GetNode()));
  Physics2D* physics = Physics();
  int n = 0;
  if (const RaycastHit2D pointBlank = PointBlankHit(XY(origin), d)) {
    // A point-blank hit is stored as a list of one, so the loop below treats it like a result of
    // the raycast.
    hits_.assign(1, pointBlank);
    n = 1;
  } else if (physics) {
    n = physics->Raycast(XY(origin), d, def.maxDistance, mask, hits_);
  }
  const Variables& vars = Config();
  int ffLayer = LayerMask::NameToLayer("ForceField"), ffRight = LayerMask::NameToLayer("ForceFieldRight");
  bool done = false;
  for (int i = 0; i < n && !done; ++i) {
    const RaycastHit2D& h = hits_[static_cast<size_t>(i)];
    // The damage stat is per second: 50 with a shootTime of 0.1 is 5 per bullet, before the
    // adjustment for the distance travelled.
    float damage = vars.GetDamageAdjustedWithPosition(origin.x, h.point.x, WeaponStats().damage * def.shootTime);
    int layer = h.node->Layer();
    Vec3 to = V3(h.point, origin.z);
    if (layer == ffLayer || layer == ffRight) {
      if (AttachedToThis(h.node)) continue;  // our own shield lets our shots out
      AudioMap::PlayClipAt("machineGunMiss", to, AudioMap::Effects());
      SpawnBullet(origin, to, false);
      // The shield's owner takes the hit through the match, not as a direct loss of health.
      if (Vehicle* owner = VehicleOf(h.node); owner && match) match->AbsorbByForceField(*owner, damage, h.point);
      done = true;
      break;
    }
    Vehicle* v = VehicleOf(h.node);
    if (!v) AudioMap::PlayClipAt("machineGunMiss", to, AudioMap::Effects());
    PlayShotSoundOnce();
    // No vehicle at the hit means ground or another bare obstacle: ground sparks and no damage.
    SpawnBullet(origin, to, v == nullptr);
    if (v) {
      v->LastDamageDealer = vehicle;
      v->CurrentHealth -= damage;
    }
    done = true;
  }
  if (!done) {
    PlayShotSoundOnce();
    // On a miss the tracer runs far out along the shot, without sparks, since there is nothing to
    // strike.
    SpawnBullet(origin, origin + V3(d * 100.f), false, false);
  }
  AddRecoil(d * -def.recoil);
  if (!enemy && bullets && match) match->AddCameraShake(Vec2{1, 1} * vars.cameraShakeExplosion * 0.1f);
  ++smallShotsFired;
}

// Shows a bullet's sparks and tracer. It has no part in the damage, so a shot still counts when no
// tracer is free.
void Weapon::SpawnBullet(Vec3 from, Vec3 to, bool hitGround, bool sparks) {
  if (sparks)
    for (auto& p : hitGround ? bulletGroundSparks : bulletSparks)
      if (p) {
        p->GetNode()->SetPosition(to);
        p->Emit(10);
      }
  if (bulletLines.empty()) return;
  int count = static_cast<int>(bulletLines.size());
  // The search for an idle line starts at a random place and wraps round: with 4 lines and a start
  // of 3 it tries 3, 0, 1, 2.
  int start = Random::Range(0, count);
  for (int k = 0; k < count; ++k) {
    int i = (start + k) % count;
    auto& line = bulletLines[static_cast<size_t>(i)];
    if (line && !line->Enabled()) {
      ShowTracer(i, from, to);
      return;
    }
  }
}

void Weapon::ShowTracer(int index, Vec3 from, Vec3 to) {
  LineRenderer* line = bulletLines[static_cast<size_t>(index)].Get();
  line->SetPositionCount(2);
  line->SetPosition(0, from);
  line->SetPosition(1, to);
  line->startColor = line->endColor = Color::White();
  line->SetEnabled(true);
  // An age of -1 marks an idle tracer. The list grows on first use to match bulletLines, index for
  // index.
  if (tracerAge_.size() < bulletLines.size()) tracerAge_.resize(bulletLines.size(), -1.f);
  tracerAge_[static_cast<size_t>(index)] = 0;
}

// Tracers fade in place each frame (no routine per shot: a machine gun fires ten a second).
void Weapon::FadeTracers(float dt) {
  for (size_t i = 0; i < tracerAge_.size() && i < bulletLines.size(); ++i) {
    if (tracerAge_[i] < 0) continue;
    LineRenderer* line = bulletLines[i].Get();
    if (!line) continue;
    tracerAge_[i] += dt;
    if (tracerAge_[i] >= muzzleTime) {
      line->SetEnabled(false);
      tracerAge_[i] = -1;
      continue;
    }
    // With a muzzleTime of 0.05, a tracer 0.02 s old is drawn at 1 - 0.4 = 0.6 opacity.
    float a = 1.f - tracerAge_[i] / muzzleTime;
    line->startColor = line->endColor = Color::White().WithAlpha(a);
  }
}

// Runs until it is stopped from outside. The speed comes from BarrelRateScale, so spinning up and
// down needs no restart, and at 0 the barrel stands still.
Routine Weapon::Barrel() {
  if (!rotateBarrel) co_return;
  while (true) {
    if (rotateBarrel) {
      Vec3 e = rotateBarrel->LocalEulerAngles();
      e.x += barrelRotateRate * Time::deltaTime * BarrelRateScale;
      rotateBarrel->SetLocalEulerAngles(e);
    }
    co_await Wait::NextFrame();
  }
}

// Flashes one muzzle at a time, on and off for muzzleTime each, and idles while MuzzlesOn is
// false.
Routine Weapon::Muzzles() {
  if (bulletMuzzles.empty()) co_return;
  size_t current = 0;
  while (true) {
    while (!MuzzlesOn) co_await Wait::NextFrame();
    Ref<Node> m = bulletMuzzles[current];
    if (m) m->SetActive(!m->ActiveSelf());
    co_await Wait::Seconds(muzzleTime);
    if (m) m->SetActive(!m->ActiveSelf());
    co_await Wait::Seconds(muzzleTime);
    // The flag may have dropped during the waits, and TurnMuzzlesOff may have hidden the flash
    // before the second toggle showed it again; this leaves it hidden.
    if (!MuzzlesOn && m) m->SetActive(false);
    current = randomizeMuzzles ? static_cast<size_t>(Random::Range(0, static_cast<int>(bulletMuzzles.size())))
                               : (current + 1) % bulletMuzzles.size();
    co_await Wait::NextFrame();
  }
}

Routine Weapon::Cannons() {
  if (cannons.empty()) co_return;
  size_t i = 0;
  while (true) {
    // One kick takes two flash times, a tenth going back and the rest returning: with a muzzleTime
    // of 0.05 that is 0.01 s and 0.09 s. The cannons take turns.
    float T = 2 * muzzleTime;
    Ref<Node> c = cannons[i];
    Vec3 rest = i < cannonPositions.size() ? cannonPositions[i] : Vec3{};
    Vec3 back = rest + Vec3{cannonOffset, 0, 0};
    for (float t = 0; t < 0.1f * T; t += Time::deltaTime) {
      if (c) c->SetLocalPosition(Vec3::Lerp(rest, back, t / (0.1f * T)));
      co_await Wait::NextFrame();
    }
    for (float t = 0; t < 0.9f * T; t += Time::deltaTime) {
      if (c) c->SetLocalPosition(Vec3::Lerp(back, rest, t / (0.9f * T)));
      co_await Wait::NextFrame();
    }
    // The last step of the loop ends short of the rest position; setting it exactly keeps small
    // errors from staying visible.
    if (c) c->SetLocalPosition(rest);
    i = (i + 1) % cannons.size();
  }
}

// ---------------------------------------------------------------- flame

Routine Weapon::FlameLogic() {
  if (!flamethrower) {
    // Clearing the handle lets a later pull try again.
    FlameRoutine = {};
    co_return;
  }
  const float dt = Time::fixedDeltaTime;
  const BulletDefinition& def = *BulletDef;
  float t = 0;
  int ground = LayerMask::NameToLayer("Ground");
  int ffLayer = LayerMask::NameToLayer("ForceField"), ffRight = LayerMask::NameToLayer("ForceFieldRight");
  while (true) {
    // Reached at the start and after the cooling below; a trigger that is up by then ends the
    // routine and clears the remaining heat.
    if (!WantingToShoot) {
      SetFlamerActive(false);
      ReloadTime = 0;
      FlameRoutine = {};
      co_return;
    }
    flameLoop_ = AudioMap::PlayClipAt("flamerFiring", flamethrower->Position(), AudioMap::Effects());
    if (flameLoop_) {
      flameLoop_->loop = true;
      // Attached to the nozzle so that the sound moves with the tank.
      flameLoop_->GetNode()->SetParent(flamethrower.Get(), true);
    }
    while (WantingToShoot && ReloadTime < def.maxTime) {
      SetFlamerActive(true);
      if (Physics2D* physics = Physics(); physics && flamethrower) {
        Node* ft = flamethrower.Get();
        // The hull's horizontal scale is part of the direction, so a mirrored tank sprays the
        // other way.
        Vec2 dir = XY(ft->Right()) * (IsAdventureEnemy() ? -1.f : 1.f) * GetNode()->LocalScale().x;
        // The flame grows from 1 to 10 units in its first second: 5.5 at t = 0.5. The value t is
        // kept through an overheating pause, so the flame comes back at the reach it had.
        float length = Mathf::Lerp(1, 10, Mathf::Clamp01(t));
        // The other side's bullets are in this mask, which lets the flame burn them out of the
        // air.
        int mask = (LayerMask::Bit(ground) | hitMask | LayerMask::GetMask("EnemyTankMain") | enemyBulletMask) &
                   ~LayerMask::Bit(BulletSystem::VehicleLayer(GetNode()));
        int n = physics->CircleCast(XY(ft->Position()), 1.5f, dir, length, mask, hits_);
        // The order of the hits decides who burns: "continue" lets the flame through to the next
        // hit, "break" ends its reach for this step.
        for (int i = 0; i < n; ++i) {
          const RaycastHit2D& h = hits_[static_cast<size_t>(i)];
          int layer = h.node->Layer();
          // The flame does not reach through a hill; the ground it starts over (touching the
          // cast circle at once) is no hill.
          if (layer == ground) {
            if (h.distance <= 0) continue;
            break;
          }
          if (auto* c = h.node->GetComponentInParent<BulletContainer>()) {
            // A burnt bullet does not use the flame up, so a tank behind it is still hit.
            if (Bullet* b = c->GetBullet(); b && bullets) bullets->RemoveAndDestroy(b);
            continue;
          }
          if (layer == ffLayer || layer == ffRight) {
            if (AttachedToThis(h.node)) continue;
            if (Vehicle* owner = VehicleOf(h.node); owner && match)
              match->AbsorbByForceField(*owner, WeaponStats().damage * dt, h.point);
            break;
          }
          if (Vehicle* v = VehicleOf(h.node); v && v != vehicle) {
            // The damage stat is per second and is spread over the steps: 50 at a step of 0.02 s
            // takes 1 health. One vehicle burns per step.
            v->CurrentHealth -= WeaponStats().damage * dt;
            v->LastDamageDealer = vehicle;
            break;
          }
        }
      }
      t += dt;
      ReloadTime += dt;
      co_await Wait::ForFixedUpdate();
    }
    SetFlamerActive(false);
    if (flameLoop_) {
      flameLoop_->Stop();
      Destroy(flameLoop_->GetNode());
    }
    flameLoop_.Reset();
    // After overheating with the trigger held, the flame returns below 70 % of maxTime: with 3 s,
    // under 2.1. With the trigger up it cools towards 0, but a new pull below that mark ends the
    // wait early.
    while (ReloadTime > 0 && (!WantingToShoot || ReloadTime >= 0.7f * def.maxTime)) {
      ReloadTime -= dt;
      co_await Wait::ForFixedUpdate();
    }
  }
}

// ---------------------------------------------------------------- lightning

Routine Weapon::LightningLogic() {
  const float dt = Time::fixedDeltaTime;
  const BulletDefinition& def = *BulletDef;
  constexpr float kWidth = 3, kReach = 15, kChain = 15, kKick = 0.2f;
  // The beam starts at the bolt's own node when there is one, otherwise at the muzzle. With
  // neither, the routine clears its handle and ends.
  Node* originNode = electricity ? electricity->GetNode() : turretMarker.Get();
  if (!originNode) {
    LightningRoutine = {};
    co_return;
  }
  ShootSound = AudioMap::PlayClipAt("lightningFiring", originNode->Position(), AudioMap::Effects());
  if (ShootSound) ShootSound->loop = true;
  TurnShootParticlesOn();
  float r = 0;
  int own = LayerMask::Bit(BulletSystem::VehicleLayer(GetNode()));
  // Shields and hulls are searched with separate masks, so the beam can tell what it would hit
  // from what protects it.
  int maskA = hitMask & LayerMask::GetMask("ForceField", "ForceFieldRight");
  int maskB = (LayerMask::GetMask("EnemyTankMain") | (hitMask & LayerMask::GetMask("PlayerTank", "PlayerTankRight"))) & ~own;
  while (WantingToShoot && ReloadTime < def.maxTime) {
    Physics2D* physics = Physics();
    if (electricity) {
      // The path is rebuilt from our own node on each physics step, so targets of the step before
      // do not stay on the bolt.
      electricity->ClearTargets();
    }
    // The recoil comes in pulses: one push towards -x each time more than 0.2 s of firing has
    // built up.
    if (r > kKick) {
      r = 0;
      if (recoilRigidbody) recoilRigidbody->AddForce({-1, 0}, ForceMode2D::Impulse);
    }
    r += dt;
    Vec2 o = XY(originNode->Position());
    // An adventure enemy's gun points along its −x, as its other weapons do.
    Vec2 dir = XY(originNode->Right()) * (IsAdventureEnemy() ? -1.f : 1.f);
    RaycastHit2D a = physics ? physics->CircleCast(o, kWidth, dir, kReach, maskA) : RaycastHit2D{};
    RaycastHit2D b = physics ? physics->CircleCast(o, kWidth, dir, kReach, maskB) : RaycastHit2D{};
    float step = WeaponStats().damage * dt;
    if (b) {
      // With a hull in the beam and a foreign shield too, the shield takes this step's damage and
      // the bolt ends on it. Our own shield is ignored.
      if (a && !AttachedToThis(a.node)) {
        if (electricity) {
          electricity->SetLightningEnd(V3(a.point, originNode->Position().z));
          // TargetEnd makes the path run from our node to the end node, which has just been moved
          // to the point of contact.
          electricity->TargetEnd();
        }
        if (Vehicle* owner = VehicleOf(a.node); owner && match) match->AbsorbByForceField(*owner, step, a.point);
      } else if (Vehicle* v = VehicleOf(b.node)) {
        // Added behind our own node, so the line goes from the gun to this vehicle and on through
        // those added below.
        if (electricity) electricity->AddTarget(v->GetNode());
        v->CurrentHealth -= step;
        if (lightningSparkles) {
          lightningSparkles->GetNode()->SetPosition(v->GetNode()->Position());
          lightningSparkles->Emit(10);
        }
        int k = 1;
        physics->OverlapCircle(XY(v->GetNode()->Position()), kChain, maskB, overlap_);
        for (Collider2D* c : overlap_) {
          Vehicle* other = VehicleOf(c->GetNode());
          if (!other || other == v) continue;
          k += 1;
          if (electricity) electricity->AddTarget(other->GetNode());
          // The jump weakens as it goes on: for a step of 1 the first vehicle loses 1, the next
          // 1/2, the one after 1/3.
          other->CurrentHealth -= step / static_cast<float>(k);
          if (lightningSparkles) {
            lightningSparkles->GetNode()->SetPosition(other->GetNode()->Position());
            lightningSparkles->Emit(10);
          }
        }
      }
    } else if (electricity) {
      // With no hull in the beam the bolt is drawn to a point 15 units ahead, so a held trigger
      // still shows lightning.
      electricity->SetLightningEnd(V3(o + dir.Normalized() * kReach, originNode->Position().z));
      electricity->TargetEnd();
    }
    ReloadTime += dt;
    co_await Wait::ForFixedUpdate();
  }
  // The sound and the bolt go before the cooling starts; the loop below runs unseen and unheard.
  StopLightning();
  while (true) {
    // The handle is released when the heat is gone, or sooner for a held trigger once it is below
    // 70 % of maxTime (2.8 for 4). Until then Shoot cannot start a new bolt.
    if (ReloadTime <= 0 || (WantingToShoot && ReloadTime < 0.7f * def.maxTime)) {
      LightningRoutine = {};
      co_return;
    }
    ReloadTime -= dt;
    co_await Wait::ForFixedUpdate();
  }
}

}  // namespace vt
