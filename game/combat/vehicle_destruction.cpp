/*
 * Handles the end of a vehicle: DestroyVehicle pays the kill, stops the weapon, throws the parts
 * and puts the wreck in a queue that Update empties into fade-out routines. Payouts go to both the
 * match state and the player's account, so the two advance together. The order inside
 * DestroyVehicle matters: the vehicle is registered as destroyed first, and its weapon and living
 * parts are stopped before anything is flung. Healing and invincibility run as timed routines here
 * too, and the static instance lets pickups reach them.
 */
#include "game/combat/vehicle_destruction.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "game/audio/audio_map.h"
#include "game/combat/combat_match.h"
#include "game/combat/combat_templates.h"
#include "game/combat/pickups.h"
#include "game/combat/weapon.h"
#include "game/data/variables.h"
#include "game/save/player_account.h"
#include "game/save/tank_prefs.h"
#include "game/vehicles/chain.h"
#include "game/vehicles/vehicle.h"

namespace vt {

void VehicleDestruction::Awake() { instance = this; }
void VehicleDestruction::OnDestroy() {
  // If another component has taken over as the instance since, it must stay registered when this
  // one goes.
  if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------- payouts

void VehicleDestruction::AddScore(Vehicle& vehicle) {
  if (!match) return;
  const EnemyTank* enemy = match->EnemyOf(&vehicle);
  GameMode mode = match->Mode();
  // A vehicle that the match does not list as an enemy, such as the player's own tank, pays
  // nothing; the save below is requested all the same.
  if (enemy) {
    int r = enemy->scoreReward;
    int points = 0;
    if (mode == GameMode::Adventure || mode == GameMode::Classic) {
      // Adventure pays coins equal to the reward and scales the points; Classic does the reverse.
      // With a reward of 10, Adventure after 2 cleared stages gives 10 coins and 10 * 3 = 30
      // points, while Classic at 3 coins per score gives 30 coins and 10 points.
      int per = mode == GameMode::Adventure ? 1 : match->CurrentLevel().coinsPerScore;
      int coins = per * r;
      match->AnimateGameCoins(coins, vehicle.GetNode());
      match->State().coinsGotten += coins;
      if (PlayerAccount* player = match->Context().player) player->AddCoins(coins, false, false);
      points = mode == GameMode::Classic ? r : r * (match->State().stagesCleared + 1);
    } else if (mode == GameMode::BossRush) {
      // The stage counter goes up before it is used, so the first boss pays for stage 1. With a
      // stage reward of 50 the third boss brings 50 * 3 = 150 coins.
      int stages = ++match->State().stagesCleared;
      int coins = Config().bossRushStageReward * stages;
      match->AnimateGameCoins(coins, vehicle.GetNode());
      match->State().coinsGotten += coins;
      if (PlayerAccount* player = match->Context().player) player->AddCoins(coins, false, false);
      points = r * stages;
    }
    if (mode == GameMode::Adventure || mode == GameMode::Classic || mode == GameMode::BossRush) {
      match->State().score += points;
      match->ScoreAdded(points);
      if (PlayerAccount* player = match->Context().player) player->AddXP(points);
    }
  }
  TankPrefs::SaveAtEndOfFrame();
}

void VehicleDestruction::AddCoins(int coins, bool sync, bool cloudSync) {
  if (!match) return;
  match->State().coinsGotten += coins;
  if (PlayerAccount* player = match->Context().player) player->AddCoins(coins, sync, cloudSync);
}

const Variables& VehicleDestruction::Config() const {
  // The defaults are built once and shared, so the returned reference stays valid with no match or
  // no configuration.
  static const Variables defaults;
  return match && match->Context().config ? *match->Context().config : defaults;
}

void VehicleDestruction::AddScrap(int count) {
  // Writers and the reader in ScrapCount take the same lock, so the count is not read halfway
  // through a change.
  std::lock_guard<std::mutex> lock(scrapCountLock);
  currentScrapCount += count;
}

int VehicleDestruction::ScrapCount() {
  std::lock_guard<std::mutex> lock(scrapCountLock);
  return currentScrapCount;
}

ScrapMode VehicleDestruction::ScrapModeFor(int looseScrap, bool lowEndDevice) {
  // With 19 loose pieces a new wreck's scrap lingers, from 20 it fades on its first collision, and
  // from 40, or on a low-end device, it fades at once.
  if (lowEndDevice || looseScrap >= 40) return ScrapMode::FadeImmediate;
  return looseScrap >= 20 ? ScrapMode::FadeOnCollision : ScrapMode::Normal;
}

bool VehicleDestruction::IsDestroyed(const Vehicle* vehicle) const {
  for (const auto& v : destroyed_)
    if (v.Get() == vehicle) return true;
  return false;
}

// ---------------------------------------------------------------- destruction

void VehicleDestruction::DestroyVehicle(Vehicle& vehicle, float forceFactor, bool fadeAway) {
  // A wreck is blown apart once, however many shots land on it in its last frame.
  if (IsDestroyed(&vehicle)) return;
  // Entries whose vehicle object is gone are dropped here, so the list does not grow over a long
  // match.
  destroyed_.erase(std::remove_if(destroyed_.begin(), destroyed_.end(), [](const Ref<Vehicle>& v) { return !v; }),
                   destroyed_.end());
  // Registered before the payout and PreDestroy: should either lead back into this method for the
  // same vehicle, it returns at the check above.
  destroyed_.push_back(&vehicle);
  const Variables& vars = Config();
  Node* node = vehicle.GetNode();
  Node* matchNode = match ? match->MatchNode() : nullptr;
  bool isPlayer = match && match->PlayerVehicle() == &vehicle;

  // Pay out, then silence everything that belongs to a living vehicle.
  AddScore(vehicle);
  vehicle.PreDestroy();
  if (auto* weapon = node->GetComponent<Weapon>()) {
    weapon->StopShooting();
    // StopShooting leaves the flame routine and its particles alone, so they are ended separately.
    weapon->StopRoutine(weapon->FlameRoutine);
    weapon->FlameRoutine = {};
    weapon->SetFlamerActive(false);
  }
  vehicle.DisableAliveStuff();
  // The driver leaves the hatch.
  if (vehicle.torso) vehicle.torso->SetActive(false);
  // …and flies.
  if (vehicle.driverRagdoll) {
    Node* rag = vehicle.driverRagdoll.Get();
    if (isPlayer) {
      match->FollowWithCamera(rag);
      auto* thud = rag->AddComponent<PlayOnCollision>();
      thud->audioName = "bodyThud";
    }
    // The driver moves to the match node in its present world pose and no longer goes with the
    // wreck; FadeVehicleOut therefore destroys it explicitly.
    rag->SetParent(matchNode, true);
    rag->SetActive(true);
    if (vehicle.ragdollRigidbody) {
      if (Physics2D* physics = match ? match->Context().physics : nullptr) physics->Flush();
      float k = static_cast<float>(Random::Range(-50, 50));
      // The push is mainly upward: with a factor of 1 it is 100 up and at most 50 to either side.
      vehicle.ragdollRigidbody->AddForce(Vec2{k, 100} * forceFactor, ForceMode2D::Impulse);
    }
  }
  // Turret and wheels come loose.
  for (auto& j : vehicle.topJoints)
    if (j) Destroy(j.Get());
  for (auto& j : vehicle.wheelJoints)
    if (j) Destroy(j.Get());
  // Every part is thrown.
  for (auto& rb : vehicle.rigidbodies) {
    // Bodies that are not simulated are left out; a force would not move them.
    if (!rb || !rb->Simulated()) continue;
    float r1 = Random::Value(), r2 = Random::Value(), r3 = Random::Value(), r4 = Random::Value();
    // For random values from 0 to 1 the sideways force runs from -0.7 to 0.3 of its setting, so
    // parts tend towards -x, and the upward force from 0.25 to 0.75.
    Vec2 f{(r1 - 0.7f) * vars.tankDeathForce.x, (r2 + 0.5f) * 0.5f * vars.tankDeathForce.y};
    float phi = r4 * 2 * Mathf::PI;
    // The force acts at a random point up to tankDeathForceOffset from the body's position;
    // pushing off centre makes the part spin as well as fly.
    Vec2 at = rb->Position() + Vec2{r3 * vars.tankDeathForceOffset * std::cos(phi), r3 * vars.tankDeathForceOffset * std::sin(phi)};
    rb->AddForceAtPosition(f * forceFactor, at);
  }
  // The wreck is scrap now: it clanks, collides as scrap and draws as scrap.
  for (auto& c : vehicle.playOnCollisions)
    if (c) c->SetEnabled(true);
  int scrapLayer = LayerMask::NameToLayer("Scrap");
  for (auto& c : vehicle.collider2Ds)
    if (c) c->GetNode()->SetLayer(scrapLayer);
  // Without a sorting layer of that name the sprites keep their present one.
  bool scrapSorting = SortingLayers::IndexOf("Scrap") >= 0;
  if (scrapSorting)
    for (auto& r : vehicle.spriteRenderers)
      if (r) r->SetSortingLayerName("Scrap");
  if (vehicle.healthBarBase) vehicle.healthBarBase->SetActive(false);
  // Smoke only while the screen is not crowded with it.
  if (vehicle.blackSmoke && (!match || match->EnemiesAlive() < 6)) vehicle.blackSmoke->Play();
  // Sounds and fire.
  AudioMap::PlayClipAt("tankDestroyed", node->Position(), AudioMap::Effects());
  AudioMap::PlayClipAt("tankExplodes", node->Position(), AudioMap::Effects());
  if (vehicle.explosionParticles) vehicle.explosionParticles->Play();
  // The second sound comes from a routine holding a Ref, because the wreck may be gone by the time
  // it is due.
  StartRoutine(DeathSoundLater(&vehicle));
  if (auto* source = node->GetComponentInChildren<AudioSource>(); source && AudioMap::instance)
    if (const auto* set = AudioMap::instance->GetSet("tankBurning"); set && !set->empty())
      AudioMap::PlayClip((*set)[0], *source);
  // Tracks fall off.
  for (auto& c : vehicle.chains)
    if (c) Destroy(c->GetNode());
  // Scrap, fading faster the more of it lies around.
  ScrapMode mode = ScrapModeFor(ScrapCount(), match && match->IsLowEndDevice());
  // The mode was chosen from the count before these pieces come loose, so one wreck's pieces share
  // a mode and do not affect their own choice.
  vehicle.DetachScraps(matchNode, forceFactor, mode);
  for (auto& piece : vehicle.scraps) {
    if (!piece) continue;
    Scrap* s = piece->GetComponent<Scrap>();
    if (!s) s = piece->AddComponent<Scrap>();
    // This also marks the piece as released, which makes Scrap::OnDisable take it off the loose
    // count later.
    s->SetActive(mode);
  }
  // A circle saw goes with its tank.
  for (size_t i = 0; i < node->ChildCount(); ++i)
    if (node->Child(i)->Name() == "CircleSaw") Destroy(node->Child(i));
  // Fade later.
  if (fadeAway) {
    // The queue is bounded: with 20 wrecks waiting, the oldest entry gives way to the new one.
    if (destroyedVehicles.size() >= kWreckQueueCapacity) destroyedVehicles.pop_front();
    destroyedVehicles.push_back(&vehicle);
  }
}

Routine VehicleDestruction::DeathSoundLater(Ref<Vehicle> vehicle) {
  co_await Wait::Seconds(0.3f);
  if (vehicle) AudioMap::PlayClipAt(vehicle->deathSound, vehicle->GetNode()->Position(), AudioMap::Effects());
}

void VehicleDestruction::Update() {
  while (!destroyedVehicles.empty()) {
    Ref<Vehicle> v = destroyedVehicles.front();
    // The reference is copied out before the pop. The queue is emptied in one go, so wrecks that
    // fell together start their routines in the same frame.
    destroyedVehicles.pop_front();
    if (v) StartRoutine(FadeVehicleOut(v));
  }
}

Routine VehicleDestruction::FadeVehicleOut(Ref<Vehicle> vehicle) {
  const Variables& vars = Config();
  // A low-end device skips the delay and begins the fade at once, keeping fewer wrecks on screen.
  if (!match || !match->IsLowEndDevice()) co_await Wait::Seconds(vars.enemyScrapDuration);
  if (!vehicle) co_return;
  if (vehicle->blackSmoke) vehicle->blackSmoke->Stop();
  float T = vars.enemyScrapFadeOutTime;
  for (float t = 0; t < T; t += Time::deltaTime) {
    // Something else may destroy the wreck between two frames, so it is tested after each wait
    // before its renderers are touched.
    if (!vehicle) co_return;
    Color c = Color::White().WithAlpha(1.f - t / T);
    for (auto& r : vehicle->spriteRenderers) {
      auto* s = dynamic_cast<SpriteRenderer*>(r.Get());
      // Loose armour has its own fade in Scrap::FadeRoutine; tinting it here as well would make
      // the two fight over its colour.
      if (s && !s->GetNode()->GetComponent<Scrap>()) s->color = c;
    }
    for (auto& s : vehicle->ragdollRenderers)
      if (s) s->color = c;
    co_await Wait::NextFrame();
  }
  if (!vehicle) co_return;
  if (vehicle->blackSmoke) {
    Node* smoke = vehicle->blackSmoke->GetNode();
    // The smoke is taken off the wreck so that puffs already in the air outlive it. The fade has
    // used T of its duration since Stop: a 5 s system after a 2 s fade gets 3 s more.
    smoke->SetParent(match ? match->MatchNode() : nullptr, true);
    smoke->SetLocalScale({1, 1, 1});
    Destroy(smoke, std::max(0.f, vehicle->blackSmoke->duration - T));
  }
  if (vehicle->driverRagdoll) Destroy(vehicle->driverRagdoll.Get());
  Destroy(vehicle->GetNode());
}

// ---------------------------------------------------------------- health

void VehicleDestruction::GivePlayerHealth(Vehicle* player, float percentage) {
  if (!player || !instance) return;
  // The amount is a share of full health, not of what is missing: 0.2 of 200 gives 40, whatever
  // the tank has left.
  instance->StartRoutine(instance->GiveHealthToPlayer(player, player->GetStats().health * percentage));
  AudioMap::PlayClipAt("revive", player->GetNode()->Position(), AudioMap::Effects());
  if (Node* sparkle = CombatTemplates::Instantiate(instance->sparkleParticleTemplate, player->GetNode())) {
    sparkle->SetLocalPosition({0, -2, 0});
    float duration = 1;
    for (auto* p : sparkle->GetComponentsInChildren<ParticleSystem>()) {
      p->Play();
      // The sparkle stays for its longest particle system, and for at least one second.
      duration = std::max(duration, p->duration);
    }
    Destroy(sparkle, duration);
  }
}

Routine VehicleDestruction::GiveHealthToPlayer(Ref<Vehicle> player, float health) {
  const float dt = Time::fixedDeltaTime;
  // Counted in steps, so the total is exactly one second of physics time whatever rounding says.
  int steps = static_cast<int>(std::lround(1.0 / dt));
  for (int i = 0; i < steps; ++i) {
    if (!player) co_return;
    // Capped at full health on each step; what does not fit is lost. With steps of 0.02 s there
    // are 50 of them, so healing 40 adds 0.8 a step. Damage taken meanwhile still counts, since
    // the current value is what is raised.
    player->CurrentHealth = std::min(player->GetStats().health, player->CurrentHealth + health * dt);
    co_await Wait::ForFixedUpdate();
  }
}

Routine VehicleDestruction::PlayerInvincible(float seconds) {
  if (!match) co_return;
  match->State().playerInvincible = true;
  co_await Wait::Seconds(seconds);
  // The match is tested again because it may have been unset during the wait.
  if (match) match->State().playerInvincible = false;
}

}  // namespace vt
