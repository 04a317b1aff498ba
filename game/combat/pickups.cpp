/*
 * Reactions to touch for the small objects of a match: coins pay, health packs heal, armour scrap
 * fades, loose parts thud, and a zone removes what enters it. Coins, packs and scrap reach the
 * match through VehicleDestruction::instance, which may be null, so it is tested before use. The
 * longer effects run as routines on the object itself and hold other objects by Ref, testing them
 * again after a wait.
 */
#include "game/combat/pickups.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/math/ease.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite_renderer.h"
#include "game/audio/audio_map.h"
#include "game/combat/bullet_system.h"
#include "game/combat/combat_match.h"
#include "game/vehicles/vehicle.h"
#include "game/combat/vehicle_destruction.h"
#include "game/data/variables.h"
#include "game/vehicles/vehicle.h"

namespace vt {

// ---------------------------------------------------------------- coin

void Coin::OnTriggerEnter2D(Collider2D* other) {
  if (!other || other->GetNode()->Layer() != LayerMask::NameToLayer("PlayerTank")) return;
  VehicleDestruction* d = VehicleDestruction::instance;
  // The animation is handed the coin's node, so it has to be started before the coin is destroyed.
  if (d && d->match) d->match->AnimateGameCoins(1, GetNode());
  if (d) d->AddCoins(1, false, false);
  Destroy(GetNode());
}

// ---------------------------------------------------------------- health pack

void HealthPack::OnCollisionEnter2D(const Collision2D& collision) {
  // A tank can touch the pack with several parts; pickedUp makes the first contact count and drops
  // the rest.
  if (pickedUp || !collision.node) return;
  int layer = collision.node->Layer();
  if (layer != LayerMask::NameToLayer("PlayerTank") && layer != LayerMask::NameToLayer("PlayerTankRight")) return;
  // The contact may be with a wheel or another part, so the vehicle is looked up through the
  // parents. Without one the pack stays available.
  Vehicle* v = collision.node->GetComponentInParent<Vehicle>();
  if (!v) return;
  pickedUp = true;
  target = v;
  VehicleDestruction::GivePlayerHealth(v, percentage);
  // One pickup only.
  for (auto* c : GetNode()->GetComponentsInChildren<Collider2D>(true)) c->SetEnabled(false);
  if (auto* s = GetNode()->GetComponent<SpriteRenderer>()) s->SetEnabled(false);
  if (wrench) {
    VehicleDestruction* d = VehicleDestruction::instance;
    Node* parent = d && d->match ? d->match->MatchNode() : nullptr;
    // The wrench leaves the pack but keeps its world place, because from here on WrenchRoutine
    // moves it with the tank.
    wrench->SetParent(parent, true);
    wrench->SetEulerAngles({0, 0, 0});
    wrench->SetActive(true);
    StartRoutine(WrenchRoutine());
  }
  // WrenchRoutine runs on this pack and needs about 3 s, so the pack stays alive, unseen and
  // without colliders, for 3.5 s.
  Destroy(GetNode(), 3.5f);
}

// The wrench's whole show in one routine: when the tank, the wrench or the pack goes, the
// routine ends and nothing of the animation keeps running.
Routine HealthPack::WrenchRoutine() {
  Ref<Node> w = wrench;
  Vec3 baseScale = w->LocalScale();
  const EaseCurve ease = Ease::InOutExpo;
  auto rotationAt = [&](float t) {
    // −45 at 0.5…1, back at 1…1.5, −45 at 1.5…2, back at 2…2.5; each over 0.5 s.
    float seg = Mathf::Clamp01((t - 0.5f) / 0.5f), seg2 = Mathf::Clamp01((t - 1.f) / 0.5f);
    float seg3 = Mathf::Clamp01((t - 1.5f) / 0.5f), seg4 = Mathf::Clamp01((t - 2.f) / 0.5f);
    // Before t = 0.5 the clamp holds seg at 0, so the first swing waits half a second. At t = 1.25
    // the next branch has seg2 = 0.5, halfway back: -45 + 22.5 = -22.5 degrees.
    if (t < 1) return -45 * ease.Evaluate(seg);
    if (t < 1.5f) return -45 + 45 * ease.Evaluate(seg2);
    if (t < 2) return -45 * ease.Evaluate(seg3);
    return -45 + 45 * ease.Evaluate(seg4);
  };
  for (float t = 0;; t += Time::deltaTime) {
    if (!target || !w) {
      // The healed tank is gone: the wrench's show ends with it.
      if (w) Destroy(w.Get());
      co_return;
    }
    Vec3 tp = target->GetNode()->Position();
    // During the first second the wrench climbs 3 units above the tank and grows to twice its
    // size; after that both hold.
    float rise = t < 1 ? 3 * ease.Evaluate(t) : 3.f;
    w->SetPosition({tp.x, tp.y + rise, w->Position().z});
    float grow = 1 + ease.Evaluate(Mathf::Clamp01(t));
    w->SetLocalScale({baseScale.x * grow, baseScale.y * grow, baseScale.z});
    w->SetEulerAngles({0, 0, rotationAt(t)});
    if (auto* s = w->GetComponentInChildren<SpriteRenderer>())
      s->color = s->color.WithAlpha(t < 2 ? 1.f : 1.f - Mathf::Clamp01((t - 2) / 0.5f));
    // The fade is complete at t = 2.5, so the wrench is already invisible when it is destroyed
    // here.
    if (t >= 3) {
      Destroy(w.Get());
      co_return;
    }
    co_await Wait::NextFrame();
  }
}

// ---------------------------------------------------------------- scrap

void Scrap::Awake() {
  if (!body) body = GetComponent<Rigidbody2D>();
  if (!collider2d) collider2d = GetComponent<Collider2D>();
  if (!sprite) sprite = GetComponent<SpriteRenderer>();
}

void Scrap::SetActive(ScrapMode mode) {
  // Set before FadeOut, which ignores a piece that is still part of its vehicle. OnDisable also
  // reads it to count this piece off.
  IsActive = true;
  FadeOut(mode);
}

void Scrap::FadeOut(ScrapMode mode) {
  // FadeOnCollision starts nothing here: such a piece waits for OnCollisionEnter2D, which calls
  // back with FadeImmediate.
  if (IsFadingOut || !IsActive) return;
  if (mode == ScrapMode::FadeImmediate) StartRoutine(FadeRoutine(true));
  else if (mode == ScrapMode::Normal) StartRoutine(FadeRoutine(false));
}

Routine Scrap::FadeRoutine(bool immediate) {
  // Set before the wait, so a collision during the delay cannot start a second fade on the same
  // sprite.
  IsFadingOut = true;
  const Variables& vars = Variables::instance();
  if (!immediate) co_await Wait::Seconds(vars.enemyScrapDuration);
  float T = vars.enemyScrapFadeOutTime;
  for (float t = 0; t < T && sprite; t += Time::deltaTime) {
    sprite->color = Color::White().WithAlpha(1.f - t / T);
    co_await Wait::NextFrame();
  }
  // The loop stops short of full transparency, and with a fade time of 0 it does not run at all;
  // this sets the end value in both cases.
  if (sprite) sprite->color = Color::White().WithAlpha(0);
}

void Scrap::OnCollisionEnter2D(const Collision2D&) { FadeOut(ScrapMode::FadeImmediate); }

void Scrap::OnDisable() {
  // A piece still attached to its vehicle was not counted as loose, so it must not lower the
  // count.
  if (IsActive && VehicleDestruction::instance) VehicleDestruction::instance->AddScrap(-1);
}

// ---------------------------------------------------------------- impact sound

void PlayOnCollision::OnCollisionEnter2D(const Collision2D& collision) {
  if (!Enabled() || Time::time < nextTime || !collision.node) return;
  if (collision.node->Layer() != LayerMask::NameToLayer("Ground")) return;
  AudioMap::PlayClipAt(audioName, GetNode()->Position(), AudioMap::Effects());
  // The pause is kept per part: two parts landing together both sound, while one bouncing part
  // stays quiet until timeLimit has passed.
  nextTime = Time::time + timeLimit;
  ++played;
}

// ---------------------------------------------------------------- clean-up zone

void ClearColliders::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  // The collider may sit on a child; going to the rigidbody's node removes the whole body, not one
  // piece of it.
  Node* n = other->AttachedRigidbody() ? other->AttachedRigidbody()->GetNode() : other->GetNode();
  // A live vehicle is the match's to handle (an enemy leaves whole, a boss is brought back):
  // tearing off the part that reached the zone would leave a vehicle without its wheels.
  if (auto* vehicle = n->GetComponentInParent<Vehicle>(); vehicle && vehicle->CurrentHealth > 0) return;
  if (n->Layer() == LayerMask::NameToLayer("Bullet")) {
    auto* c = n->GetComponentInParent<BulletContainer>();
    Bullet* b = c ? c->GetBullet() : nullptr;
    // A bullet with a record goes back through the bullet system. Without a record or a system it
    // is destroyed like anything else.
    if (b && BulletSystem::instance) {
      BulletSystem::instance->DestroyBullet(b, 0);
      return;
    }
  }
  Destroy(n);
}

}  // namespace vt
