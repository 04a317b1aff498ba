/*
 * Runs what vehicles share: driving, booster, hats, health display, particle effects and falling
 * apart. A controller's events arrive through RegisterController; SetMovement integrates the speed
 * and hands it to the virtual SetSpeed, which subclasses turn into motion. SetHealth must follow a
 * change of CurrentHealth, since it picks the bar's colour range and fires the health triggers,
 * while HealthBarRoutine draws the result frame by frame. OnEnable prepares the ground mask and
 * fume states that these paths rely on.
 */
#include "game/vehicles/vehicle.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "game/data/variables.h"
#include "game/vehicles/base_controller.h"
#include "game/vehicles/chain.h"
#include "game/vehicles/match_markers.h"
#include "game/vehicles/vehicle_world.h"

namespace vt {

Vehicle::Vehicle() = default;
Vehicle::~Vehicle() = default;

// A critically damped spring: the value closes on the target without oscillating, and the caller
// keeps velocity between calls. The polynomial in x approximates 1 / exp(x), which keeps the
// motion stable on long frames. The minimum smoothTime avoids a division by zero.
float Vehicle::SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * dt;
  float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // never overshoot the target
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

// Also refills health to the new maximum, so damage taken earlier is forgotten.
void Vehicle::SetStats(const Stats& stats) {
  stats_ = stats;
  CurrentHealth = stats.health;
}

void Vehicle::Awake() {
  // Triggers added before Awake are dropped here, so register them afterwards.
  triggerAtHealth.clear();
  wheelColliders.clear();
  // Empty wheel entries are skipped, so an index into wheelColliders need not match the one in
  // wheels.
  for (const Ref<SpriteRenderer>& w : wheels)
    if (w) wheelColliders.push_back(w->GetComponent<CircleCollider2D>());
  FindBarRenderer();
}

void Vehicle::OnEnable() {
  // The mask must be set before SetMovement(0) below, which in a tank goes on to the ground ray
  // for dust.
  groundMask_ = LayerMask::GetMask("Ground");
  // SetHealth passes a t between 0 and 1, so -1 guarantees that the first fume colour is applied.
  lastFumeT_ = -1;
  BuildFumeStates();
  // Resets the choice made in SetHealthBar, so an uncoloured bar has to be set after enabling.
  HealthColors = true;
  StartRoutine(HealthBarRoutine());
  StartRoutine(ActiveWhileMovingRoutine());
  SetMovement(0);
  if (audioSourceEngine && audioSourceEngine->clip && !audioSourceEngine->IsPlaying()) audioSourceEngine->Play();
}

void Vehicle::FindBarRenderer() {
  sr = healthBar ? healthBar->GetComponent<SpriteRenderer>() : nullptr;
  image = healthBar ? healthBar->GetComponent<Image>() : nullptr;
}

// ---------------------------------------------------------------- controls

void Vehicle::RegisterController(BaseController& controller, const Booster* booster) {
  // The handlers hold a Ref and test it, because the controller may still call them when the
  // vehicle is gone.
  Ref<Vehicle> self(this);
  controller.OnMove.Subscribe([self](float m) {
    if (self) self->SetMovement(m);
  });
  controller.OnShoot.Subscribe([self](bool on) {
    if (self) self->Shoot(on);
  });
  controller.OnUseBooster = [self]() -> Routine {
    if (self) return self->UseBooster();
    return {};
  };
  // The fitted booster, else the one the caller hands over (the player's pick for the player's tank).
  controller.SetBooster(booster_ ? booster_.get() : booster);
}

Physics2D* Vehicle::PhysicsWorld() const {
  // A vehicle still being built, or never handed to a match (a preview), asks the engine.
  return world ? world->Context().physics : Physics2D::Current();
}

// Each call advances the speed by one frame's time, so call it once per frame. At acceleration 10
// and dt 0.02, full throttle adds 0.2.
void Vehicle::SetMovement(float m) {
  movement_ = m;
  float s0 = speed_ > 0 ? 1.f : (speed_ < 0 ? -1.f : 0.f);
  float dt = Time::deltaTime;
  if (m != 0) {
    // Throttle against the current motion also works through acceleration; the brake value applies
    // only at zero throttle.
    speed_ = Mathf::Clamp(speed_ + stats_.acceleration * m * dt, -stats_.maxSpeed, stats_.maxSpeed);
  } else {
    // Braking stops at zero instead of reversing: speed 0.1 less a step of 0.2 becomes 0.
    if (speed_ > 0) speed_ = std::max(speed_ - stats_.brake * dt, 0.f);
    else if (speed_ < 0) speed_ = std::min(speed_ + stats_.brake * dt, 0.f);
    float s1 = speed_ > 0 ? 1.f : (speed_ < 0 ? -1.f : 0.f);
    if (s1 != s0) speed_ = 0;
  }
  SetSpeed(speed_, m);
}

void Vehicle::SetSpeed(float, float) {}
void Vehicle::SetDustColors(const std::vector<Color>&) {}
void Vehicle::AddRecoil(Vec2) {}
void Vehicle::DoCannonMove(float) {}
void Vehicle::StartShooting() { WantingToShoot = true; }
void Vehicle::StopShooting() { WantingToShoot = false; }
void Vehicle::Shoot(bool pressed) {
  if (pressed) StartShooting();
  else StopShooting();
}
Routine Vehicle::UseBooster() {
  if (!world || !booster_) return {};
  return world->UseBooster(Ref<Vehicle>(this));
}

void Vehicle::SetTankBooster(const Booster& booster) {
  // A copy: the player data refills its shared record on every read.
  booster_ = std::make_shared<Booster>(booster);
  // Without a world only the copy is kept, and nothing is fitted to the vehicle.
  if (world) world->FitBooster(*this);
}

void Vehicle::SetHat(int type) {
  // An index that matches no hat, such as -1, hides them all and leaves both references empty, so
  // KnockOffHat then does nothing.
  hat.Reset();
  ragdollHat.Reset();
  for (size_t i = 0; i < hats.size(); ++i) {
    if (!hats[i]) continue;
    bool on = static_cast<int>(i) == type;
    hats[i]->SetActive(on);
    if (on) hat = hats[i]->GetComponent<Rigidbody2D>();
  }
  for (size_t i = 0; i < ragdollHats.size(); ++i) {
    if (!ragdollHats[i]) continue;
    bool on = static_cast<int>(i) == type;
    ragdollHats[i]->SetActive(on);
    if (on) ragdollHat = ragdollHats[i];
  }
}

// ---------------------------------------------------------------- effects

void Vehicle::ApplyFumeEmission(float emission) {
  for (auto& f : fumes)
    if (f) f->rateOverTime = fumeMultiplier * emission;
}

void Vehicle::ApplyDustEmission(float emission, float xMultiplier) {
  bool grounded = false;
  if (Physics2D* physics = PhysicsWorld()) {
    Vec2 origin = GetNode()->Position();
    // The ray follows the vehicle's own down direction, so it tilts with the hull. No physics
    // world counts as airborne, which means no dust.
    Vec2 down = -Vec2(GetNode()->Up());
    grounded = static_cast<bool>(physics->Raycast(origin, down, dustRaycastDistance, groundMask_));
  }
  for (auto& d : dustParticles) {
    if (!d) continue;
    d->rateOverTime = grounded ? emission : 0.f;
    d->velocityOverLifetimeX = xMultiplier;
  }
}

void Vehicle::BuildFumeStates() {
  fumeStates.clear();
  for (auto& f : fumes) {
    FumeState st;
    if (f) {
      st.gradient = f->colorOverLifetime;
      st.colorKeys = st.gradient.Keys();
      for (auto& k : st.colorKeys) st.alphaKeys.push_back(k.color.a);
    }
    // An empty fume still gets an entry, because SetFumeColor pairs fumes and states by index.
    fumeStates.push_back(std::move(st));
  }
}

void Vehicle::SetFumeColor(Color from, Color to, float t) {
  // Rebuilding gradients is skipped while t is unchanged, so repeated health updates cost little.
  if (t == lastFumeT_) return;
  lastFumeT_ = t;
  Color c = Color::Lerp(from, to, t);
  for (size_t i = 0; i < fumes.size() && i < fumeStates.size(); ++i) {
    if (!fumes[i]) continue;
    FumeState& st = fumeStates[i];
    if (st.colorKeys.empty()) continue;
    for (size_t k = 0; k < st.colorKeys.size(); ++k) {
      // Only the colour is replaced; each key keeps the alpha saved at enable, so the smoke still
      // fades as authored.
      float a = k < st.alphaKeys.size() ? st.alphaKeys[k] : 1.f;
      st.colorKeys[k].color = Color(c.r, c.g, c.b, a);
    }
    st.gradient = Gradient(st.colorKeys, st.gradient.GetMode());
    fumes[i]->colorOverLifetime = st.gradient;
  }
}

Routine Vehicle::ActiveWhileMovingRoutine() {
  // The list is checked once at the start, so emitters added to an empty list need the vehicle
  // enabled again.
  if (setActiveWhileMoving.empty()) co_return;
  float current = 0, velocity = 0;
  while (true) {
    float target = movement_ != 0 ? activeWhileMovingLifetimeMax : activeWhileMovingLifetimeMin;
    current = SmoothDamp(current, target, velocity, activeWhileMovingSmoothTime, Time::deltaTime);
    for (auto& p : setActiveWhileMoving)
      if (p) p->startLifetime = ParticleRange(current);
    co_await Wait::NextFrame();
  }
}

// ---------------------------------------------------------------- health

void Vehicle::SetHealth() {
  const MatchMarkers::HealthBar& look = MatchMarkers::Get().healthBar;
  healthBarFrom = healthBarTo = Color::White();
  if (HealthColors) {
    healthBarFrom = look.half;
    healthBarTo = look.low;
  }
  // The bar blends over two halves. With 100 health, 75 left gives T = 25 / 50 = 0.5 between full
  // and half; 20 left gives 20 / 50 = 0.4 between low and half.
  float half = stats_.health * 0.5f;
  healthBarT = half != 0 ? CurrentHealth / half : 0.f;
  if (CurrentHealth > half) {
    healthBarT = half != 0 ? (CurrentHealth - half) / half : 0.f;
    if (HealthColors) {
      healthBarFrom = look.full;
      healthBarTo = look.half;
    }
  }
  float f = CurrentHealthPercentage();
  // Parts are switched when health falls to their threshold and are not switched back here if it
  // rises again.
  for (auto& s : setActiveAtHealth)
    if (f <= s.health && s.partObject) s.partObject->SetActive(s.active);
  // An action may add or clear triggers; walk by index over what was there.
  for (size_t i = 0; i < triggerAtHealth.size(); ++i) {
    if (triggerAtHealth[i].triggered || triggerAtHealth[i].health < f) continue;
    TriggerAtHealth& t = triggerAtHealth[i];
    // Marked before the action runs, so an action that calls SetHealth again cannot fire the same
    // trigger twice.
    t.triggered = true;
    // Copied because the action may grow or clear the vector, which would leave t dangling and
    // destroy the function while it runs.
    auto action = t.action;
    if (action) action();
  }
  const Color nearDeath = Variables::HasInstance() ? Variables::instance().nearDeathFumesColor : Color::Black();
  SetFumeColor(nearDeath, Color::White(), Mathf::Clamp01(f));
}

Color Vehicle::HealthBarColor(float blink) const {
  // A healthBarT of 1 gives healthBarFrom and 0 gives healthBarTo, hence the swapped arguments.
  Color c = Color::Lerp(healthBarTo, healthBarFrom, Mathf::Clamp01(healthBarT));
  // The blink brightens the bar's own colour: a low bar stays red rather than flashing white.
  return Color::Lerp(c, HealthColors ? MatchMarkers::Get().healthBar.blink : Color::White(), blink);
}

Routine Vehicle::HealthBarRoutine() {
  while (true) {
    if (healthBar && healthBarBase) {
      float f = CurrentHealthPercentage();
      if (BlinkHealth && f < 0.33f) {
        // The phase runs from 0 to 1 and back in two thirds of a second.
        blink_ += Time::deltaTime * 3;
        blinkPhase_ = Mathf::PingPong(blink_, 1);
      } else {
        blinkPhase_ = 0;
      }
      Color c = HealthBarColor(blinkPhase_);
      // The floor of 1 avoids dividing by zero before stats are set.
      float target = Mathf::Clamp01(CurrentHealth / std::max(1.f, stats_.health));
      if (sr) {
        sr->color = c;
        Vec3 s = healthBar->LocalScale();
        // The bar's present scale is itself the smoothing state, so the bar glides on from
        // wherever it stands. The image branch does the same with fillAmount, and both use
        // barVelocity_.
        healthBar->SetLocalScale({SmoothDamp(s.x, target, barVelocity_, 0.15f, Time::deltaTime), 1, 1});
      } else if (image) {
        image->color = c;
        image->fillAmount = SmoothDamp(image->fillAmount, target, barVelocity_, 0.15f, Time::deltaTime);
      }
    }
    co_await Wait::NextFrame();
  }
}

void Vehicle::SetHealthBar(Node* bar, Node* barBase, bool coloured) {
  healthBar = bar;
  healthBarBase = barBase;
  if (bar) bar->SetActive(true);
  if (barBase) barBase->SetActive(true);
  HealthColors = coloured;
  FindBarRenderer();
}

void Vehicle::AddHealthLossTrigger(TriggerAtHealth trigger) {
  // A threshold already reached is refused, so it cannot fire at once: at 0.4 health, a trigger
  // for 0.5 or 0.4 is dropped and one for 0.3 is kept.
  if (trigger.health < CurrentHealthPercentage()) triggerAtHealth.push_back(std::move(trigger));
}

bool Vehicle::KnockOffHat(float damage, HatType levelHat) {
  // Damage of exactly 10 is not enough. A hat comes off once, since the reference is cleared below
  // and later calls return false.
  if (damage <= 10 || !hat || levelHat == HatType::Space) return false;
  Rigidbody2D* body = hat.Get();
  Node* node = body->GetNode();
  node->SetParent(nullptr, true);
  node->SetLayer(LayerMask::NameToLayer("Scrap"));
  // Simulation and colliders are switched on before the flush, so the body is ready when the
  // impulse arrives.
  body->SetSimulated(true);
  for (Collider2D* c : node->GetComponentsInChildren<Collider2D>(true)) c->SetEnabled(true);
  // A body whose mass is still being set up would swallow the impulse.
  if (Physics2D* physics = body->World()) physics->Flush();
  body->AddForce({-1, 1}, ForceMode2D::Impulse);
  body->AddTorque(0.1f, ForceMode2D::Impulse);
  // The ragdoll must not wear a second copy of the hat that just flew off.
  if (ragdollHat) ragdollHat->SetActive(false);
  hat.Reset();
  return true;
}

// ---------------------------------------------------------------- death

void Vehicle::DisableAliveStuff() {
  for (auto& s : setActiveAtHealth)
    if (s.health >= 0 && s.partObject) s.partObject->SetActive(s.active);
  for (auto& m : muzzleFlashes)
    if (m) m->SetActive(false);
  for (auto& f : flamers)
    if (f) f->Stop();
  StopShooting();
  for (auto& p : setActiveWhileMoving)
    if (p) p->GetNode()->SetActive(false);
}

void Vehicle::DetachScraps(Node* newParent, float forceFactor, ScrapMode scrapMode) {
  // The parent travels as a Ref, so if it is gone when a piece is detached, the piece goes to no
  // parent instead.
  StartRoutine(DetachScrapsRoutine(Ref<Node>(newParent), forceFactor, scrapMode));
}

Routine Vehicle::DetachScrapsRoutine(Ref<Node> newParent, float forceFactor, ScrapMode scrapMode) {
  (void)scrapMode;  // the scrap pieces' own fading (impact sounds, fade modes) belongs to them
  float push = 0.75f * scrapPushSpeed;
  int scrapLayer = LayerMask::NameToLayer("Scrap");
  for (auto& piece : scraps) {
    if (!piece) continue;
    Node* n = piece.Get();
    n->SetParent(newParent ? newParent.Get() : nullptr, true);
    n->SetActive(true);
    if (auto* s = n->GetComponent<SpriteRenderer>()) s->SetEnabled(true);
    n->SetLayer(scrapLayer);
    auto* body = n->GetComponent<Rigidbody2D>();
    if (body) body->SetSimulated(true);
    if (auto* c = n->GetComponent<Collider2D>()) c->SetEnabled(true);
    if (world) world->AddScrap(1);
    // Flushed before the forces for the same reason as in KnockOffHat.
    if (Physics2D* physics = body ? body->World() : nullptr) physics->Flush();
    // Drawn even for a piece without a body, so each piece uses up three random values.
    float r1 = Random::Value(), r2 = Random::Value(), r3 = Random::Value();
    if (body) {
      // For random values from 0 to 1 and a factor of 1, the force is -35 to 35 sideways and 150
      // to 300 upwards, and the torque is -10 to 10.
      body->AddForce(Vec2((0.5f - r1) * 70.f, (r2 + 1.f) * 150.f) * forceFactor);
      body->AddTorque((r3 - 0.5f) * 20.f * forceFactor);
      // The extra push towards -x is not scaled by forceFactor.
      if (push != 0) body->AddForce({-push, 0}, ForceMode2D::Impulse);
    }
  }
  // The loop above does not wait, so all pieces come off in the same frame.
  co_await Wait::NextFrame();
}

}  // namespace vt
