/*
 * Carries out the boosters a vehicle can fit: Fit mounts or hides the saw, which then works by
 * itself, and Use triggers the others. Use spawns a template, hands it the booster's strength and
 * owner, and leaves the rest to the spawned component's own updates and coroutines. Shockwave,
 * mine, force field and saw find vehicles with circle queries filtered by layer, so the layer a
 * node is given decides whom it affects. One vehicle can own several colliders, which is why the
 * area effects keep lists of vehicles already handled. The flickering exhaust flame at the end is
 * independent of all this.
 */
#include "game/combat/boosters.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/ease.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/audio/audio_map.h"
#include "game/combat/bullet.h"
#include "game/combat/bullet_system.h"
#include "game/combat/combat_match.h"
#include "game/combat/combat_templates.h"
#include "game/combat/pickups.h"
#include "game/data/variables.h"
#include "game/vehicles/tank_container.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_world.h"

namespace vt {
namespace {

Vec2 XY(Vec3 v) { return {v.x, v.y}; }
// Gives 0 for 0, so a caller that needs a direction has to pick one for that case itself.
float Sign(float v) { return v > 0 ? 1.f : (v < 0 ? -1.f : 0.f); }

int Layer(const char* name) { return LayerMask::NameToLayer(name); }

// Children are included because colliders and sprites may sit below the root, and physics filters
// by the layer of each node.
void SetLayerRecursive(Node* n, int layer) {
  n->SetLayer(layer);
  for (size_t i = 0; i < n->ChildCount(); ++i) SetLayerRecursive(n->Child(i), layer);
}

// Prefers the first body in the vehicle's list that still exists, then one on its own node. The
// result can be null, so callers test it.
Rigidbody2D* FirstBody(Vehicle& v) {
  for (auto& b : v.rigidbodies)
    if (b) return b.Get();
  return v.GetNode()->GetComponent<Rigidbody2D>();
}

/// The living vehicle a collider belongs to (on its own node or a parent).
Vehicle* VehicleOf(Collider2D* c) {
  if (!c) return nullptr;
  auto* v = c->GetNode()->GetComponentInParent<Vehicle>();
  return v && v->CurrentHealth > 0 ? v : nullptr;
}

bool Contains(const std::vector<Ref<Vehicle>>& list, const Vehicle* v) {
  return std::any_of(list.begin(), list.end(), [v](const Ref<Vehicle>& r) { return r.Get() == v; });
}

void Hurt(Vehicle& v, float damage) {
  v.CurrentHealth -= damage;
  v.SetHealth();
}

void PlaySound(std::string_view name, Vec3 at) { AudioMap::PlayClipAt(name, at, AudioMap::Effects()); }

/// Every vehicle layer of a match: the side of the shooter decides which of them it may hurt.
int VehicleLayers() { return LayerMask::GetMask("PlayerTank", "PlayerTankRight", "EnemyTank", "EnemyTankMain", "EnemyTankPassable"); }

}  // namespace

// ---------------------------------------------------------------- shared

bool Boosters::OnPlayerSide(const Vehicle& vehicle) {
  // The side is read from the vehicle's layer, so a vehicle on "PlayerTankRight" counts as the
  // other side even though its layer name starts the same way.
  return BulletSystem::VehicleLayer(vehicle.GetNode()) == Layer("PlayerTank");
}

// The masks are not mirror images: the player side may hit four layers, while everyone else may
// hit only "PlayerTank".
int Boosters::HitMask(const Vehicle& vehicle) {
  if (OnPlayerSide(vehicle)) return LayerMask::GetMask("PlayerTankRight", "EnemyTank", "EnemyTankMain", "EnemyTankPassable");
  return LayerMask::GetMask("PlayerTank");
}

// A field with no health left counts as gone at once, although its node stays until its next
// Update. That lets a new field be raised in between.
ForceField* Boosters::ActiveForceFieldOf(const Vehicle& vehicle) {
  auto* f = dynamic_cast<ForceField*>(vehicle.ActiveForceField.Get());
  return f && f->health > 0 ? f : nullptr;
}

// ---------------------------------------------------------------- fitting

void Boosters::Fit(Vehicle& vehicle) {
  const Booster* b = vehicle.FittedBooster();
  // A saw from an earlier fitting is looked up first and reused, since fitting another booster
  // only deactivates it and never destroys it.
  std::vector<CircleSaw*> saws;
  vehicle.GetNode()->GetComponentsInChildren(saws, true);
  CircleSaw* saw = saws.empty() ? nullptr : saws.front();
  if (!b || b->type != BoosterGameplayType::CircleSaw) {
    if (saw) saw->GetNode()->SetActive(false);
    return;
  }
  if (!saw) {
    // With a container the saw sits at its origin, slightly forward in z. Without one it hangs on
    // the vehicle itself and needs the explicit offset set below.
    Node* parent = vehicle.circleSawContainer ? vehicle.circleSawContainer.Get() : vehicle.GetNode();
    Node* n = CombatTemplates::Instantiate(Variables::instance().circleSawTemplate, parent);
    if (!n) return;
    n->SetLocalPosition({0, 0, -0.2f});
    if (!vehicle.circleSawContainer) n->SetLocalPosition({1.5f, -0.15f, -0.2f});
    saw = n->GetComponent<CircleSaw>();
    if (!saw) return;
  }
  // The booster is written on every fit, so a reused saw also takes the value of the booster
  // fitted now.
  saw->booster = *b;
  saw->GetNode()->SetActive(true);
}

// ---------------------------------------------------------------- use

Routine Boosters::Use(Ref<Vehicle> vehicle, CombatMatch* match, BulletSystem* bullets) {
  // Only the airstrike is spread over time and returns a routine with work in it. The other types
  // act before this returns and give back an empty one, as does a vehicle with no booster.
  if (!vehicle || !vehicle->FittedBooster()) return {};
  Vehicle& v = *vehicle;
  const Booster& b = *v.FittedBooster();
  switch (b.type) {
    case BoosterGameplayType::Airstrike: return Airstrike(vehicle, bullets, b.GetValue());
    case BoosterGameplayType::RepairKit: RepairKit(v, b.GetValue()); break;
    case BoosterGameplayType::Shockwave: ReleaseShockwave(v, match, b.GetValue()); break;
    case BoosterGameplayType::Mine: LayMine(v, match); break;
    case BoosterGameplayType::ForceField: RaiseForceField(v); break;
    case BoosterGameplayType::CircleSaw:  // works by itself
    case BoosterGameplayType::None: break;
  }
  return {};
}

Routine Boosters::Airstrike(Ref<Vehicle> vehicle, BulletSystem* bullets, float damage) {
  // Static because each bullet record keeps a pointer to it, and the missiles can outlive this
  // coroutine.
  static BulletDefinition missile = [] {
    BulletDefinition d;
    d.type = BulletType::Cannon;
    d.damageRange = 10;
    d.hitForce = 100;
    d.bulletGravityScale = 1;
    return d;
  }();
  if (!vehicle) co_return;
  // Everything needed from the vehicle is read before the first wait, so the later missiles still
  // fall, along the original line, if it is destroyed meanwhile.
  const float dir = OnPlayerSide(*vehicle) ? 1.f : -1.f;
  const Vec3 right = vehicle->GetNode()->Right();
  const Vec3 start = vehicle->GetNode()->Position() + right * (2 * dir);
  const int hitMask = HitMask(*vehicle);
  Ref<Node> owner = vehicle->GetNode();
  Node* parent = vehicle->world ? vehicle->world->MatchNode() : nullptr;
  for (int i = 0; i < kAirstrikeMissiles; ++i) {
    if (i > 0) co_await Wait::Seconds(kAirstrikeInterval);
    // Missiles land in a row leading away from the shooter's side. For a player vehicle at x = 10
    // whose Right() is +x, start is 12 and the spawn points are 12, 14, 16 and so on; each appears
    // kAirstrikeHeight above the start.
    const Vec3 at = start + Vec3{2.f * static_cast<float>(i) * dir, kAirstrikeHeight, 0};
    Node* m = CombatTemplates::Instantiate("boosters/airstrikeMissile", parent, at);
    if (!m) co_return;
    m->SetEulerAngles({0, 0, 90});
    SetLayerRecursive(m, Layer(dir > 0 ? "Bullet" : "EnemyBullet"));
    auto* body = m->GetComponent<Rigidbody2D>();
    if (body) {
      body->SetPosition(XY(at));
      body->SetRotation(90);
      body->SetGravityScale(1);
      body->AddForce(XY(right) * 1.f, ForceMode2D::Impulse);
    }
    // Without a bullet system the missile is still spawned and pushed, but it gets no record and
    // so no damage, owner or hit mask.
    if (!bullets) continue;
    Bullet* record = bullets->NewRecord();
    record->transform = m;
    record->definition = &missile;
    record->owner = owner;
    record->damage = damage;
    record->startX = at.x;
    record->cacheIndex = -1;
    record->explodeDelayed = false;
    record->hitMask = hitMask;
    record->bulletObject.bullet = m;
    bullets->AddBullet(record);
    // The container may already be part of the template; a second one is added only when it is
    // missing.
    if (auto* c = m->GetComponent<BulletContainer>()) c->Attach(record);
    else m->AddComponent<BulletContainer>()->Attach(record);
  }
}

void Boosters::RepairKit(Vehicle& vehicle, float share) {
  Node* parent = vehicle.world ? vehicle.world->MatchNode() : nullptr;
  // Nothing is healed here. The pack appears 10 units above the vehicle and carries the share as
  // its percentage.
  Node* n = CombatTemplates::Instantiate("pickups/healthPack", parent, vehicle.GetNode()->Position() + Vec3{0, 10, 0});
  if (auto* pack = n ? n->GetComponent<HealthPack>() : nullptr) pack->percentage = share;
}

void Boosters::ReleaseShockwave(Vehicle& vehicle, CombatMatch* match, float strength) {
  Node* n = CombatTemplates::Instantiate("boosters/shockwave", vehicle.GetNode(), vehicle.GetNode()->Position());
  if (!n) return;
  // Only the match's player vehicle keeps the template's layer; any other vehicle, or any at all
  // without a match, gets "ShockwaveRight". Touch builds its mask from this layer, so it decides
  // who is hit.
  const bool player = match && &vehicle == match->PlayerVehicle();
  if (!player) {
    n->SetLocalPosition({0, 0, -0.5f});
    SetLayerRecursive(n, Layer("ShockwaveRight"));
  } else {
    n->SetLocalPosition({0, 0, 0});
  }
  auto* wave = n->GetComponent<Shockwave>();
  if (!wave) return;
  // Strength is the blend factor between the wave's minimum and maximum damage, forces and
  // torques.
  wave->progress = strength;
  wave->Owner = &vehicle;
  wave->booster = *vehicle.FittedBooster();
  wave->halfForces = match && match->Mode() == GameMode::Arena2v2;
  PlaySound("shockwaveBlast", vehicle.GetNode()->Position());
}

void Boosters::LayMine(Vehicle& vehicle, CombatMatch* match) {
  const Vec3 p = vehicle.GetNode()->Position();
  float ground = vehicle.world ? vehicle.world->GetGroundHeight(p.x) : p.y;
  // The ground line under the tank as the wheels meet it.
  if (Physics2D* physics = Physics2D::Current()) {
    // The ray starts one unit above the vehicle and reaches 20 units down. A hit replaces the
    // height from the world, which remains the fallback when there is no physics or no hit.
    const RaycastHit2D hit = physics->Raycast({p.x, p.y + 1}, {0, -1}, 20, LayerMask::GetMask("Ground"));
    if (hit.collider) ground = hit.point.y;
  }
  Node* parent = vehicle.world ? vehicle.world->MatchNode() : nullptr;
  // Its sprite's lower edge sits on the ground at full size.
  Node* n = CombatTemplates::Instantiate("boosters/mine", parent, {p.x, ground + 0.12f, p.z});
  auto* mine = n ? n->GetComponent<Mine>() : nullptr;
  if (!mine) return;
  // Lies along the slope under the tank.
  if (vehicle.world) {
    // Heights are sampled one unit to either side, so the run is 2. With l = 0 and r = 2 the mine
    // tilts by atan2(2, 2), which is 45 degrees.
    const float l = vehicle.world->GetGroundHeight(p.x - 1), r = vehicle.world->GetGroundHeight(p.x + 1);
    n->SetEulerAngles({0, 0, std::atan2(r - l, 2.f) * Mathf::Rad2Deg});
  }
  // The full mask has to be set before IgnoreLayer takes out the layer of the vehicle that laid
  // the mine. Vehicles sharing that layer neither trigger it nor are hurt by it.
  mine->layerMask = VehicleLayers();
  mine->IgnoreLayer(vehicle.GetNode());
  mine->booster = *vehicle.FittedBooster();
  // Enemy mines hide from the player once laid.
  const bool ally = match && (&vehicle == match->PlayerVehicle() || (match->Mode() == GameMode::Arena2v2 && OnPlayerSide(vehicle)));
  if (!ally) mine->hideWhenArmed = true;
}

void Boosters::RaiseForceField(Vehicle& vehicle) {
  if (ActiveForceFieldOf(vehicle)) return;  // one at a time
  Node* n = CombatTemplates::Instantiate("boosters/forceField", vehicle.GetNode(), vehicle.GetNode()->Position());
  auto* field = n ? n->GetComponent<ForceField>() : nullptr;
  if (!field) return;
  // AppearRoutine reads both the vehicle and the booster to work out side, size and health, so
  // they are filled in right after the spawn.
  field->attachedVehicle = &vehicle;
  field->booster = *vehicle.FittedBooster();
  vehicle.ActiveForceField = field;
}

// ---------------------------------------------------------------- shockwave

void Shockwave::OnEnable() {
  // Clears the state of an earlier run, so an enabled wave grows from scale 1 and can hit every
  // vehicle again.
  vehiclesHit.clear();
  t_ = 0;
  sprite_ = GetNode()->GetComponentInChildren<SpriteRenderer>(true);
  GetNode()->SetLocalScale({1, 1, 1});
}

void Shockwave::FixedUpdate() {
  if (t_ >= time) return;
  t_ += Time::fixedDeltaTime;
  // Growth is fast at first: halfway through `time` OutQuart is already 0.9375, so a radius of 9
  // gives a scale of 1 + 8 * 0.9375 = 8.5.
  const float k = Mathf::Lerp(1, radius, Ease::OutQuart.Evaluate(std::min(1.f, t_ / time)));
  GetNode()->SetLocalScale({k, k, 1});
  if (sprite_) {
    // Opaque until the last quarter second, then fades linearly; with 0.1 s left the alpha is 0.4.
    const float fade = t_ > time - 0.25f ? Mathf::Clamp01((time - t_) / 0.25f) : 1.f;
    sprite_->color = Color::White().WithAlpha(t_ >= time ? 0.f : fade);
  }
  if (t_ < time) Touch();
  else Destroy(GetNode(), 0.6f);  // the rest of its sound
}

void Shockwave::Touch() {
  Physics2D* physics = Physics2D::Current();
  if (!physics) return;
  const Vec2 centre = XY(GetNode()->Position());
  const float r = baseRadius * GetNode()->LocalScale().x;
  // Halving applies to forces and torques only; damage stays whole.
  const float half = halfForces ? 0.5f : 1.f;
  // Takes the layers the wave's own layer collides with in the physics settings and keeps just
  // those that carry vehicles.
  const int mask = static_cast<int>(PhysicsLayers::CollisionMask(GetNode()->Layer())) & VehicleLayers();
  physics->OverlapCircle(centre, r, mask, overlap_);
  inside_.clear();
  for (Collider2D* c : overlap_) {
    Vehicle* v = VehicleOf(c);
    if (!v || v == Owner.Get()) continue;
    Vec2 n = (XY(c->GetNode()->Position()) - centre);
    n = n.SqrMagnitude() > 0 ? n.Normalized() : Vec2{1, 0};
    // Damage and the first kick happen once per vehicle for the whole wave, on whichever of its
    // colliders is met first.
    if (!Contains(vehiclesHit, v)) {
      vehiclesHit.push_back(v);
      Hurt(*v, Mathf::Lerp(minDamage, maxDamage, progress));
      const float f = Mathf::Lerp(enterMinForce, enterMaxForce, progress) * half;
      const float t = Mathf::Lerp(enterMinTorque, enterMaxTorque, progress) * half;
      auto* body = c->GetNode()->GetComponent<Rigidbody2D>();
      if (!body) body = FirstBody(*v);
      if (body && body->BodyType() == RigidbodyType2D::Dynamic) {
        // The sideways part follows the direction to the collider, but the upward part is the full
        // force. With n = (0.6, -0.8) and f = 100 the impulse is (60, 100), so even a body below
        // the centre is thrown up.
        body->AddForce({n.x * f, f}, ForceMode2D::Impulse);
        body->AddTorque(t * Sign(n.x), ForceMode2D::Impulse);
      }
    }
    // The steady push acts once a step per vehicle, on its first body.
    if (std::find(inside_.begin(), inside_.end(), v) != inside_.end()) continue;
    inside_.push_back(v);
    Rigidbody2D* first = FirstBody(*v);
    if (!first || first->BodyType() != RigidbodyType2D::Dynamic) continue;
    const Vec2 d = (XY(v->GetNode()->Position()) - centre);
    const float dx = d.x != 0 ? Sign(d.x) : 1.f;
    first->AddForce({dx * Mathf::Lerp(stayMinForce, stayMaxForce, progress) * half, 0});
    first->AddTorque(Mathf::Lerp(stayMinTorque, stayMaxTorque, progress) * half * dx);
  }
}

// ---------------------------------------------------------------- mine

void Mine::IgnoreLayer(const Node* object) {
  if (object) layerMask &= ~LayerMask::Bit(BulletSystem::VehicleLayer(object));
}

// Value() blends the figures of the lowest and highest level: 0 gives the minimum-level fuse,
// radius and damage, 1 the maximum-level ones.
float Mine::FuseSeconds() const { return Mathf::Lerp(timeAtMinLevel, timeAtMaxLevel, Value()); }
float Mine::BlastRadius() const { return Mathf::Lerp(damageRangeAtMinLevel, damageRangeAtMaxLevel, Value()); }
float Mine::BlastDamage() const { return Mathf::Lerp(damageAtMinLevel, damageAtMaxLevel, Value()); }

void Mine::Start() {
  if (!body) body = GetComponent<Rigidbody2D>();
  if (!mainSprite) mainSprite = GetComponent<SpriteRenderer>();
  if (Node* g = GetNode()->Find("Glow")) glowSprite = g->GetComponent<SpriteRenderer>();
  if (Node* p = GetNode()->Find("Blast")) particles = p->GetComponent<ParticleSystem>();
  StartRoutine(ArmRoutine());
}

Routine Mine::ArmRoutine() {
  // The collider is off while the mine springs up to size, and armed_ stays false until then, so
  // nothing can set it off early.
  if (auto* c = GetComponent<Collider2D>()) c->SetEnabled(false);
  PlaySound("mineSpawn", GetNode()->Position());
  for (float t = 0; t < 0.75f; t += Time::deltaTime) {
    const float k = 2 * Ease::OutElastic(1, 0.3f).Evaluate(t / 0.75f);
    GetNode()->SetLocalScale({k, k, 2});
    co_await Wait::NextFrame();
  }
  // The loop stops at whatever frame passes 0.75 s, so the final size is set exactly.
  GetNode()->SetLocalScale({2, 2, 2});
  if (auto* c = GetComponent<Collider2D>()) c->SetEnabled(true);
  Detonated = false;
  armed_ = true;
  co_await Wait::Seconds(2);
  // The body stops simulating once it has had time to settle. Detection goes on, because
  // FixedUpdate queries the area itself and does not rely on contacts.
  if (body) body->SetSimulated(false);
  // A mine triggered during the two seconds has to stay visible through its fuse, hence the extra
  // tests.
  if (hideWhenArmed && mainSprite && !Detonated && !triggered_) mainSprite->SetEnabled(false);
}

void Mine::FixedUpdate() {
  if (!armed_ || triggered_ || Detonated) return;
  Physics2D* physics = Physics2D::Current();
  if (!physics) return;
  // At the armed scale of 2 the factor 0.5 cancels out, so the reach is triggerRadius in world
  // units.
  physics->OverlapCircle(XY(GetNode()->Position()), triggerRadius * GetNode()->LocalScale().x * 0.5f, layerMask, overlap_);
  for (Collider2D* c : overlap_) {
    if (!VehicleOf(c)) continue;
    // Set before the fuse starts, so later steps return early and only one fuse ever runs. The
    // sprite is switched back on as it may have been hidden.
    triggered_ = true;
    if (mainSprite) mainSprite->SetEnabled(true);
    if (auto* col = GetComponent<Collider2D>()) col->SetEnabled(false);
    StartRoutine(FuseRoutine());
    return;
  }
}

Routine Mine::FuseRoutine() {
  // Five equal steps with the glow on in the first, third and fifth. A 1 s fuse beeps at 0, 0.4
  // and 0.8 s and explodes at 1 s.
  const float step = FuseSeconds() / 5;
  bool glow = false;
  for (int i = 0; i < 5; ++i) {
    glow = !glow;
    if (glowSprite) glowSprite->SetEnabled(glow);
    if (glow) {
      ++beeps;
      PlaySound("mineBeep", GetNode()->Position());
    }
    co_await Wait::Seconds(step);
  }
  Explode();
  // The node outlives the explosion for as long as its particles last, or one second if it has
  // none.
  const float duration = particles ? particles->duration : 1.f;
  Destroy(GetNode(), duration);
}

void Mine::Explode() {
  PlaySound("mineExplode", GetNode()->Position());
  if (mainSprite) mainSprite->SetEnabled(false);
  if (glowSprite) glowSprite->SetEnabled(false);
  const Vec2 at = XY(GetNode()->Position());
  if (Physics2D* physics = Physics2D::Current()) {
    physics->OverlapCircle(at, BlastRadius(), layerMask, overlap_);
    std::vector<Vehicle*> hit;
    for (Collider2D* c : overlap_) {
      Vehicle* v = VehicleOf(c);
      if (!v || std::find(hit.begin(), hit.end(), v) != hit.end()) continue;
      hit.push_back(v);
      // Damage is the same anywhere inside the radius, with no falloff, and `hit` limits it to
      // once per vehicle.
      Hurt(*v, BlastDamage());
      if (Rigidbody2D* b = FirstBody(*v)) {
        Vec2 d = XY(v->GetNode()->Position()) - at;
        // A vehicle exactly on the mine has no direction to be pushed in, so it goes straight up.
        d = d.SqrMagnitude() > 0 ? d.Normalized() : Vec2{0, 1};
        b->AddForce(d * Mathf::Lerp(forceAtMinLevel, forceAtMaxLevel, Value()), ForceMode2D::Impulse);
      }
    }
  }
  if (particles) particles->Play();
  Detonated = true;
}

// ---------------------------------------------------------------- force field

float ForceField::Radius() const { return baseRadius * GetNode()->LocalScale().x; }

void ForceField::Start() {
  sprite_ = GetNode()->GetComponentInChildren<SpriteRenderer>(true);
  GetNode()->GetComponentsInChildren(particlesFound_, true);
  for (ParticleSystem* p : particlesFound_) particles.push_back(p);
  StartRoutine(AppearRoutine());
}

Routine ForceField::AppearRoutine() {
  Vehicle* v = attachedVehicle.Get();
  onPlayerSide_ = !v || Boosters::OnPlayerSide(*v);
  SetLayerRecursive(GetNode(), LayerMask::NameToLayer(onPlayerSide_ ? "ForceField" : "ForceFieldRight"));
  if (sprite_) sprite_->color = Color::White().WithAlpha(0);
  pushForce = Mathf::Lerp(minPushForce, maxPushForce, Value());
  // Health is a share of the vehicle's health stat: a share of 0.5 on a vehicle with 200 gives
  // 100. Without a vehicle the base is 100.
  fullHealth = health = Mathf::Lerp(minHealth, maxHealth, Value()) * (v ? v->GetStats().health : 100.f);
  const float scale = v ? v->forceFieldScale : 1.f;
  FollowVehicle();
  GetNode()->SetLocalScale({0, 0, 1});
  PlaySound("forceFieldAppear", GetNode()->Position());
  for (float t = 0; t < 0.5f; t += Time::deltaTime) {
    // The bubble opens over half a second, so 2 * t runs from 0 to 1; at 0.25 s the scale is half
    // its final value. The sprite fades in only during the last 0.2 s.
    const float k = Mathf::Lerp(0, scale, Ease::InOutCirc.Evaluate(2 * t));
    GetNode()->SetLocalScale({k, k, 1});
    if (sprite_ && t > 0.3f) sprite_->color = Color::White().WithAlpha(Ease::InOutCirc.Evaluate((t - 0.3f) / 0.2f));
    co_await Wait::NextFrame();
  }
  GetNode()->SetLocalScale({scale, scale, 1});
  // The alpha comes from the remaining health rather than 1, since shots can be absorbed while the
  // bubble is still opening. OutExpo keeps it near opaque for long: about 0.97 at half health, 0.5
  // at a tenth.
  if (sprite_) sprite_->color = Color::White().WithAlpha(Ease::OutExpo.Evaluate(fullHealth > 0 ? health / fullHealth : 0));
}

void ForceField::FollowVehicle() {
  Vehicle* v = attachedVehicle.Get();
  if (!v) return;  // stays where it is until used up
  const Vec3 p = v->GetNode()->Position();
  const Vec3 o = v->forceFieldOffset;
  // The sideways offset is mirrored for the enemy side, and the field keeps its own z.
  GetNode()->SetPosition({p.x + o.x * (onPlayerSide_ ? 1.f : -1.f), p.y + o.y, GetNode()->Position().z});
}

void ForceField::Update() {
  FollowVehicle();
  if (health <= 0) {
    // The vehicle's reference is cleared only if it still points here, since a newer field may
    // already have taken its place.
    if (attachedVehicle && attachedVehicle->ActiveForceField.Get() == this) attachedVehicle->ActiveForceField = nullptr;
    Destroy(GetNode());
    return;
  }
  // Cleared once per frame, so several physics steps within one frame push a vehicle only once.
  vehiclesDamaged.clear();
}

void ForceField::FixedUpdate() {
  if (health <= 0) return;
  const Vec2 centre = XY(GetNode()->Position());
  const float r = Radius();
  // Shots of others are swallowed where they meet the bubble.
  if (BulletSystem* bullets = BulletSystem::instance) {
    // The health test ends the sweep as soon as the field is used up, and the remaining shots fly
    // on.
    for (size_t i = 0; i < bullets->bullets.size() && health > 0; ++i) {
      Bullet* b = bullets->bullets[i];
      // Only shots fired by the attached vehicle pass; those of its team mates are absorbed too.
      if (!b->transform || (attachedVehicle && b->owner == attachedVehicle->GetNode())) continue;
      const Vec2 at = XY(b->transform->Position());
      if ((at - centre).SqrMagnitude() > r * r) continue;
      Absorb(at, b->damage);
      PlaySound("forceFieldAbsorbBig", GetNode()->Position());
      bullets->DestroyBullet(b, 0);
      // If destroying the shot moved another into slot i, the index steps back so that one is not
      // skipped. At i = 0 the unsigned index wraps and the loop's increment brings it back to 0.
      if (i < bullets->bullets.size() && bullets->bullets[i] != b) --i;
    }
  }
  // Vehicles that touch it are pushed away, once a frame each.
  Physics2D* physics = Physics2D::Current();
  if (!physics) return;
  physics->OverlapCircle(centre, r, VehicleLayers(), overlap_);
  for (Collider2D* c : overlap_) {
    Vehicle* v = VehicleOf(c);
    if (!v || v == attachedVehicle.Get() || Contains(vehiclesDamaged, v)) continue;
    // Once the attached vehicle is gone this test no longer applies, and vehicles of both sides
    // are pushed.
    if (attachedVehicle && Boosters::OnPlayerSide(*v) == onPlayerSide_) continue;  // no pushing the own side
    vehiclesDamaged.push_back(v);
    if (Rigidbody2D* body = FirstBody(*v)) {
      Vec2 d = XY(v->GetNode()->Position()) - centre;
      d = d.SqrMagnitude() > 0 ? d.Normalized() : Vec2{1, 0};
      body->AddForce(d * pushForce, ForceMode2D::Impulse);
    }
  }
}

void ForceField::Absorb(Vec2 point, float damage) {
  // Health may drop below zero here, so the alpha clamps it; `absorbed` still counts the whole
  // damage of the last shot.
  health -= damage;
  absorbed += damage;
  if (sprite_) sprite_->color = Color::White().WithAlpha(Ease::OutExpo.Evaluate(fullHealth > 0 ? std::max(0.f, health) / fullHealth : 0));
  for (auto& p : particles) {
    if (!p) continue;
    p->GetNode()->SetPosition({point.x, point.y, p->GetNode()->Position().z});
    p->Emit(Random::Range(10, 20));
  }
}

// ---------------------------------------------------------------- circle saw

void CircleSaw::OnEnable() {
  thisVehicle = GetNode()->GetComponentInParent<Vehicle>();
  if (!blade) blade = GetNode()->Find("Blade");
  if (Node* p = GetNode()->Find("Sparks")) particles = p->GetComponent<ParticleSystem>();
}

void CircleSaw::Update() {
  if (blade) {
    Vec3 r = blade->LocalEulerAngles();
    r.z -= spin * speed * Time::deltaTime;
    blade->SetLocalEulerAngles(r);
  }
}

Vehicle* CircleSaw::FindContact() {
  Physics2D* physics = Physics2D::Current();
  Vehicle* own = thisVehicle.Get();
  if (!physics || !own) return nullptr;
  // The enemy layers are added for either side, then the layers of the saw's parent and of its own
  // vehicle are taken out, so an enemy's saw can cut enemies on a different layer.
  int mask = Boosters::HitMask(*own) | LayerMask::GetMask("EnemyTank", "EnemyTankMain");
  if (GetNode()->Parent()) mask &= ~LayerMask::Bit(GetNode()->Parent()->Layer());
  mask &= ~LayerMask::Bit(BulletSystem::VehicleLayer(own->GetNode()));
  physics->OverlapCircle(XY(GetNode()->Position()), radius, mask, overlap_);
  // Looks at no more than the first ten colliders and returns the first living vehicle other than
  // its own.
  for (size_t i = 0; i < overlap_.size() && i < 10; ++i)
    if (Vehicle* v = VehicleOf(overlap_[i]); v && v != own) return v;
  return nullptr;
}

void CircleSaw::FixedUpdate() {
  Vehicle* own = thisVehicle.Get();
  if (!own || own->CurrentHealth <= 0 || !GetNode()->Parent()) return;
  if (Vehicle* victim = FindContact()) {
    // Value() is damage per second: 50 at a step of 0.02 s takes 1 health per step of contact.
    const float damage = Value() * Time::fixedDeltaTime;
    Hurt(*victim, damage);
    damageDealt += damage;
    contactSeconds += Time::fixedDeltaTime;
    speed = 2;
    if (particles) particles->Emit(10);
    // Cutting pushes a tank back and slightly up. The force acts at its rear control point rather
    // than its centre, so it can also turn the tank.
    if (auto* tank = dynamic_cast<TankContainer*>(own); tank && tank->airControlPointBack)
      if (Rigidbody2D* body = FirstBody(*own))
        body->AddForceAtPosition(XY(own->GetNode()->Right()) * -30.f + XY(own->GetNode()->Up()) * 10.f,
                                 XY(tank->airControlPointBack->Position()));
    // didStart and didEnd form a two-state switch: the start sound plays once per contact, then
    // the cutting sound after 0.35 s and every 0.3 s or so while contact lasts.
    if (!didStart) {
      didStart = true;
      didEnd = false;
      PlaySound("sawStart", GetNode()->Position());
      nextCutSound_ = Time::time + 0.35;
    } else if (Time::time >= nextCutSound_) {
      PlaySound("sawCutting", GetNode()->Position());
      nextCutSound_ = Time::time + 0.3;
    }
    return;
  }
  // Runs once when contact is lost, slowing the blade and re-arming the start sound for the next
  // contact.
  if (!didEnd) {
    didEnd = true;
    didStart = false;
    speed = 0.5f;
    PlaySound("sawEnd", GetNode()->Position());
  }
}

// ---------------------------------------------------------------- exhaust flame

void AfterBurner::Start() { sprite_ = GetComponent<SpriteRenderer>(); }

void AfterBurner::Update() {
  // x breathes to 1.35 every 0.09 s and y to 0.8 every 0.076 s, back and forth.
  t_ += Time::deltaTime;
  // Rises from 0 to 1 over one period and falls back over the next. For t = 0.12 and period 0.09,
  // k is 1.33, which folds to 0.67.
  auto pingPong = [](float t, float period) {
    const float k = std::fmod(t, 2 * period) / period;
    return k < 1 ? k : 2 - k;
  };
  GetNode()->SetLocalScale({Mathf::Lerp(1, 1.35f, pingPong(t_, 0.09f)), Mathf::Lerp(1, 0.8f, pingPong(t_, 0.076f)), 1});
  toggle_ += Time::deltaTime;
  if (toggle_ >= 0.03f && sprite_) {
    // Resetting to zero allows at most one flip per frame, however long the frame was.
    toggle_ = 0;
    sprite_->SetEnabled(!sprite_->Enabled());
  }
}

}  // namespace vt
