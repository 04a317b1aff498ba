/*
 * Drives the enemy side of a match from one call per frame. UpdateEnemies first collects the dead,
 * then lets KeepEnemiesInPlay deal with strays, and only then spawns through SpawnCheck or starts
 * a boss arrival. Every vehicle put on the road runs its own EnemyLogic coroutine, and the shared
 * state sits in match->State(): the enemy list, the boss record, the counts by type, and the kill
 * and spawn totals. A record must be stored there before its routine looks it up with FindRecord,
 * or the routine ends. Coroutines live across frames, so they check or fetch vehicles and records
 * again after waiting.
 */
#include "game/enemies/enemy_director.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/rigidbody2d.h"
#include "game/data/variables.h"
#include "game/combat/enemy.h"
#include "game/enemies/enemy_match.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/enemy_templates.h"
#include "game/save/player_account.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_world.h"

namespace vt {

namespace {

// A null vehicle counts as dead, so callers can pass a freshly fetched player pointer without a
// test of their own.
bool Alive(const Vehicle* v) { return v && v->CurrentHealth > 0; }

float X(const Vehicle& v) { return v.GetNode()->Position().x; }

Node* FindTurret(Vehicle& v) {
  // The reference held by EnemyParts wins; a vehicle without one falls back to a child node named
  // "Turret". The result can be null when neither exists, so callers test it.
  if (auto* parts = v.GetComponent<EnemyParts>(); parts && parts->turret) return parts->turret.Get();
  return v.GetNode()->Find("Turret");
}

Node* FindMuzzle(Vehicle& v, Node* turret) {
  // Without a muzzle of its own the vehicle shoots from the turret node, which may itself be null.
  if (auto* parts = v.GetComponent<EnemyParts>(); parts && parts->muzzle) return parts->muzzle.Get();
  return turret;
}

AudioSource* AimSound(Vehicle& v) {
  auto* parts = v.GetComponent<EnemyParts>();
  return parts ? parts->audioSourceAimSound.Get() : nullptr;
}

// The direction a turret at world angle `degrees` shoots: its −x axis.
Vec3 ShotDirection(float degrees) {
  // At 0 degrees this gives (-1, 0), and at -90 degrees (0, 1): lowering the angle raises the
  // barrel, which is why the aim search subtracts its angles from the hull's rotation.
  const float r = degrees * Mathf::Deg2Rad;
  return {-std::cos(r), -std::sin(r), 0};
}

// Direct-fire weapons (lasers, machine guns, lightning) shoot straight along the turret, so the
// turret turns towards the player's hull, at most `maxStep` degrees this call and never more
// than kDirectAimLimit from its rest (the player is always ahead when such a weapon fires).
constexpr float kDirectAimLimit = 60;
// At 60 frames per second this allows a step of 3 degrees per frame.
constexpr float kDirectAimSpeed = 180;  // degrees per second

// Compares the world angle the barrel shoots along with the angle from the turret to the player,
// then applies the shortest difference to the turret's local rotation. Both limits hold on each
// call: the step first, the distance from rest second.
void TurnTurretTowards(Vehicle& v, const Vehicle& player, float maxStep) {
  Node* turret = FindTurret(v);
  if (!turret) return;
  Node* muzzle = FindMuzzle(v, turret);
  const Vec3 from = turret->Position(), to = player.GetNode()->Position();
  const Vec3 shot = muzzle ? muzzle->Right() * -1.f : turret->Right() * -1.f;
  const float have = std::atan2(shot.y, shot.x) * Mathf::Rad2Deg;
  const float want = std::atan2(to.y - from.y, to.x - from.x) * Mathf::Rad2Deg;
  Vec3 r = turret->LocalEulerAngles();
  const float turn = Mathf::Clamp(Mathf::DeltaAngle(have, want), -maxStep, maxStep);
  // DeltaAngle(0, ...) brings the angle into the signed range before the clamp. A local angle of
  // 350 with a turn of 3 becomes -7 and is kept; clamped as 353 it would jump to 60.
  r.z = Mathf::Clamp(Mathf::DeltaAngle(0, r.z + turn), -kDirectAimLimit, kDirectAimLimit);
  turret->SetLocalEulerAngles(r);
}

}  // namespace

// ---- Boss kill counts ----

int EnemyDirector::GetBossKillCount(GameMode mode, int stage) {
  // Stages count from 0. Classic grows with the square: 10, 25, 50 kills for stages 0, 1, 2. The
  // other modes start at 5 and add 2 per stage until the cap of 35 at stage 15.
  if (stage < 0) return 0;
  if (mode == GameMode::Classic) return 5 * (stage + 1) * (stage + 1) + 5;
  return std::min(2 * stage + 5, 35);
}

int EnemyDirector::GetBossKillCount(int stage) const { return GetBossKillCount(match->Mode(), stage); }

void EnemyDirector::SetNextBossKillCount() {
  // With a count of 0 the kill test in UpdateEnemies passes at once, so in BossRush a running
  // match waits only for an empty enemy list.
  match->State().nextBossKillCount = match->Mode() == GameMode::BossRush ? 0 : GetBossKillCount(match->State().stagesCleared);
}

// ---- Records ----

Enemy* EnemyDirector::FindRecord(EnemyMatch& match, const Vehicle* vehicle) {
  // This guard matters: a record whose vehicle is gone, or a boss still on its way, holds a null
  // vehicle and would otherwise match a null argument. The pointer returned goes stale when the
  // enemy list grows or shrinks, so don't keep it across a wait.
  if (!vehicle) return nullptr;
  for (Enemy& e : match.State().enemies)
    if (e.vehicleContainer.Get() == vehicle) return &e;
  auto& boss = match.State().boss;
  if (boss && boss->vehicleContainer.Get() == vehicle) return &*boss;
  return nullptr;
}

Stats EnemyDirector::ScaledStats(const EnemyTank& type, float difficulty) {
  // Works on a copy, so the type's base stats stay as configured. At difficulty 1.5 a health of
  // 200 becomes 300.
  Stats s = type.stats;
  s.damage *= difficulty;
  s.health *= difficulty;
  return s;
}

// ---- Every frame ----

void EnemyDirector::UpdateEnemies() {
  if (!match) return;
  const Variables& vars = *match->Context().config;
  // Killed enemies leave the list; the kill counts towards the boss.
  auto& enemies = match->State().enemies;
  auto& counts = match->State().enemyCountByType;
  // Runs from the back so that erasing an entry doesn't shift the ones still to be visited.
  for (int i = static_cast<int>(enemies.size()) - 1; i >= 0; --i) {
    Vehicle* v = enemies[static_cast<size_t>(i)].vehicleContainer.Get();
    const int type = enemies[static_cast<size_t>(i)].typeIndex;
    if (!v) {
      // Gone without being killed (removed behind the back wall): its place is free, no kill.
      if (type >= 0 && type < static_cast<int>(counts.size())) counts[static_cast<size_t>(type)] -= 1;
      enemies.erase(enemies.begin() + i);
      continue;
    }
    if (v->CurrentHealth > 0) continue;
    // Ends the vehicle's EnemyLogic before the vehicle is destroyed. Health is zero or below here
    // and is passed on as it is, so the depth of the overkill feeds the death force.
    v->StopAllRoutines();
    match->DestroyVehicle(*v, vars.EvaluateDeathForceFactor(v->CurrentHealth), true);
    match->State().enemiesKilled += 1;
    if (type >= 0 && type < static_cast<int>(counts.size())) counts[static_cast<size_t>(type)] -= 1;
    enemies.erase(enemies.begin() + i);
  }
  // Comes after the loop above, so an enemy whose health is set to 0 in here stays listed until
  // the next call. Until then the list isn't empty and no boss can arrive.
  KeepEnemiesInPlay();
  Vehicle* player = match->PlayerVehicle();
  // Dead and stray enemies are cleared even while the match isn't running; only spawning stops
  // here.
  if (!match->Running() || !player) return;
  // Spawn until the boss count is reached; the boss comes once the road is clear.
  if (match->State().enemiesKilled < match->State().nextBossKillCount || match->State().boss) {
    // Also taken while a boss record exists, which keeps BossArrival from running a second time.
    SpawnCheck(X(*player));
  } else if (enemies.empty()) {
    BossArrival();
  }
}

bool EnemyDirector::OutOfPlay(Vec3 position) const {
  const float ground = match->GetGroundHeight(position.x, true) + match->GroundNodeY();
  // With the ground line at 0, a height of -2.6 or 120.1 is out of play, while -2.5 and 120 still
  // count as on the road.
  return position.y < ground - kSunkDepth || position.y > ground + kFlownHeight || position.x < match->BackWallX();
}

void EnemyDirector::KeepEnemiesInPlay() {
  Vehicle* player = match->PlayerVehicle();
  auto& enemies = match->State().enemies;
  auto& counts = match->State().enemyCountByType;
  for (int i = static_cast<int>(enemies.size()) - 1; i >= 0; --i) {
    Vehicle* v = enemies[static_cast<size_t>(i)].vehicleContainer.Get();
    // Enemies with no health left are skipped, because the kill loop in UpdateEnemies must count
    // them.
    if (!v || v->CurrentHealth <= 0 || !OutOfPlay(v->GetNode()->Position())) continue;
    if (player && v->LastDamageDealer.Get() == player) {
      // Knocked off the road by the player: a kill, paid and counted next frame as any other.
      v->CurrentHealth = 0;
      continue;
    }
    const int type = enemies[static_cast<size_t>(i)].typeIndex;
    // Removal without a kill gives the type its place back but leaves enemiesKilled alone, so the
    // boss comes no closer.
    if (type >= 0 && type < static_cast<int>(counts.size())) counts[static_cast<size_t>(type)] -= 1;
    v->StopAllRoutines();
    Destroy(v->GetNode());
    enemies.erase(enemies.begin() + i);
  }
  auto& boss = match->State().boss;
  Vehicle* b = boss ? boss->vehicleContainer.Get() : nullptr;
  if (!b || b->CurrentHealth <= 0 || !player) return;
  const Vec3 bp = b->GetNode()->Position();
  const float playerX = X(*player);
  // The boss may trail the player by one screen width plus the camera offset: with 20 and 5, a
  // player at 100 leaves it behind once it is below 75.
  const float leftBehind = playerX - match->Context().config->screenWidth - match->Context().config->cameraOffset;
  if (OutOfPlay(bp) || bp.x < leftBehind) BringBossBack(*b, playerX);
}

void EnemyDirector::BringBossBack(Vehicle& boss, float playerX) {
  // Where it arrived: ahead of the player, on the ground, upright and at rest.
  const float x = playerX + kBossDistance;
  const Vec3 from = boss.GetNode()->Position();
  // One shared offset for all bodies keeps the vehicle's parts in their places relative to each
  // other. With the player at 150 and the boss at 100, the target is 180 and every body moves by
  // 80. The height is 2 above the ground line, as at a normal spawn.
  const Vec2 by{x - from.x, match->GetGroundHeight(x, false) + match->GroundNodeY() + 2 - from.y};
  Rigidbody2D* root = boss.GetNode()->GetComponent<Rigidbody2D>();
  for (auto& body : boss.rigidbodies)
    if (body && body.Get() != root) {
      body->SetPosition(body->Position() + by);
      body->SetVelocity({});
      body->SetAngularVelocity(0);
    }
  if (root) {
    root->SetPosition(root->Position() + by);
    root->SetRotation(0);
    root->SetVelocity({});
    root->SetAngularVelocity(0);
  } else {
    boss.GetNode()->SetPosition({from.x + by.x, from.y + by.y, from.z});
  }
}

Vehicle* EnemyDirector::PlaceEnemy(int typeIndex, Vec3 position, float rotation) {
  const Variables& vars = *match->Context().config;
  if (typeIndex < 0 || typeIndex >= static_cast<int>(vars.enemies.size())) return nullptr;
  auto& counts = match->State().enemyCountByType;
  if (typeIndex >= static_cast<int>(counts.size())) counts.resize(static_cast<size_t>(typeIndex) + 1, 0);
  Enemy record;
  // Points into the config instead of copying, so vars.enemies must stay in place as long as the
  // record lives.
  record.settings = &vars.enemies[static_cast<size_t>(typeIndex)];
  record.typeIndex = typeIndex;
  Vehicle* v = SpawnEnemyVehicle(record, position);
  if (!v) return nullptr;
  // Counted only once the vehicle exists, so a failed spawn leaves nothing to undo.
  counts[static_cast<size_t>(typeIndex)] += 1;
  if (rotation != 0) {
    // Turn the whole vehicle about its root, parts and all.
    Rigidbody2D* root = v->GetNode()->GetComponent<Rigidbody2D>();
    // The root sits on the pivot and therefore only needs its rotation changed. Other bodies also
    // move around it: one 2 units to the right ends up 2 units above after a turn of 90 degrees.
    const Vec2 pivot{position.x, position.y};
    const float r = rotation * Mathf::Deg2Rad;
    auto turn = [&](Vec2 p) {
      const Vec2 d = p - pivot;
      return pivot + Vec2{d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r)};
    };
    for (auto& body : v->rigidbodies)
      if (body && body.Get() != root) {
        body->SetPosition(turn(body->Position()));
        body->SetRotation(body->Rotation() + rotation);
      }
    if (root) root->SetRotation(root->Rotation() + rotation);
    else v->GetNode()->SetEulerAngles({0, 0, rotation});
  }
  StartEnemy(record, *v, 0);
  return v;
}

void EnemyDirector::StartEnemy(Enemy record, Vehicle& vehicle, int group) {
  const Variables& vars = *match->Context().config;
  // The record is copied into the list, so its vehicleContainer must already be set: that is the
  // field EnemyLogic finds it by.
  match->State().enemies.push_back(record);
  vehicle.StartRoutine(EnemyLogic(match, Ref<Vehicle>(&vehicle), group));
  match->State().enemiesSpawned += 1;
  // Set from the spawn total instead of added to, and only after this vehicle got its stats, so it
  // counts from the next enemy on. An addition of 0.01 gives 1.2 after 20 spawns.
  if (match->Mode() == GameMode::Classic)
    match->State().stageDifficultyMultiplier =
        1 + vars.classicPerKillDifficultyAddition * static_cast<float>(match->State().enemiesSpawned);
}

void EnemyDirector::SpawnCheck(float playerX) {
  const Variables& vars = *match->Context().config;
  float& next = match->State().nextSpawnPosition;
  // Waits until the player is within the spawn radius of the next point: with a point at 100 and a
  // radius of 40, nothing happens until the player passes 60. Each call handles one point at most.
  if (!(next - vars.spawnRadius() < playerX)) return;
  const float p = vars.GetRandomEnemySpawnOffset(next);
  next = p;
  // Never more enemies than the boss still needs.
  const int alive = static_cast<int>(match->State().enemies.size());
  // If the boss needs 10 kills, 6 are done and 3 enemies are alive, the limit passed is 1. While a
  // boss is on, it is zero or negative.
  const int n = vars.GetRandomGroupSize(p, match->State().nextBossKillCount - match->State().enemiesKilled - alive);
  // Now and then a row of coins instead, never two in a row.
  bool& justCoins = match->State().justSpawnedCoins;
  // SpawnEnemies clears the flag, so another coin row has to wait until a group has started. The
  // row replaces the group drawn above.
  if (!justCoins && Random::Value() < vars.coinsInsteadOfEnemiesChance) {
    justCoins = true;
    const float g = match->GroundNodeY();
    for (int i = 0; i < vars.coinGroupSize; ++i) {
      const float x = p + vars.coinExtraSpacing * static_cast<float>(i);
      match->SpawnCoin({x, match->GetGroundHeight(x, true) + g + 0.5f, 0});
    }
    return;
  }
  if (n > 0) StartRoutine(SpawnEnemies(n, p));
}

// Builds, arms and scales the vehicle and links it to the record, but touches neither the list nor
// the counts; that is left to the callers, as the boss is stored elsewhere.
Vehicle* EnemyDirector::SpawnEnemyVehicle(Enemy& record, Vec3 position) {
  const Variables& vars = *match->Context().config;
  const EnemyTank& type = *record.settings;
  Vehicle* v = vehicleFactory ? vehicleFactory(type.vehicleTemplate, match->MatchNode(), position)
                              : EnemyTemplates::Instantiate(type.vehicleTemplate, match->MatchNode(), position);
  if (!v) {
    Log::Error("enemy \"{}\" has no vehicle (template \"{}\")", type.name, type.vehicleTemplate);
    return nullptr;
  }
  if (auto* world = dynamic_cast<VehicleWorld*>(match)) v->world = world;
  v->SetHat(static_cast<int>(vars.CurrentLevel().hat));
  record.vehicleContainer = v;
  // Enemy types are numbered after the entries of vars.tanks so the two ranges don't overlap: with
  // 12 tanks, enemy type 3 gets 15.
  match->ArmEnemy(*v, record, record.typeIndex + static_cast<int>(vars.tanks.size()));
  v->SetDustColors(vars.dustColors());
  v->SetStats(ScaledStats(type, match->State().stageDifficultyMultiplier));
  return v;
}

Routine EnemyDirector::SpawnEnemies(int count, float position) {
  const Variables& vars = *match->Context().config;
  for (int i = 0; i < count; ++i) {
    // The first enemy appears without a wait, the others one frame apart. Because of the waits,
    // state is read again in each pass.
    if (i > 0) co_await Wait::NextFrame();
    match->State().justSpawnedCoins = false;
    EnemyDraw draw = vars.GetRandomEnemy(match->State().enemiesSpawned, match->State().enemyCountByType);
    // An empty draw ends the whole group, while a vehicle that can't be built only skips its own
    // place.
    if (!draw.enemy) co_return;
    auto& counts = match->State().enemyCountByType;
    if (draw.index >= static_cast<int>(counts.size())) counts.resize(static_cast<size_t>(draw.index) + 1, 0);
    counts[static_cast<size_t>(draw.index)] += 1;
    Enemy record;
    record.settings = draw.enemy;
    record.typeIndex = draw.index;
    const float x = position + vars.extraTankSpacing() * static_cast<float>(i);
    Vehicle* v = SpawnEnemyVehicle(record, {x, match->GetGroundHeight(x, true) + match->GroundNodeY() + 2, 0});
    if (!v) {
      counts[static_cast<size_t>(draw.index)] -= 1;
      continue;
    }
    // The group number runs from 0 to 3 to match the frame count modulo 4 that EnemyLogic tests on
    // low-end devices.
    StartEnemy(record, *v, i % 4);
  }
}

// ---- Bosses ----

void EnemyDirector::BossArrival() {
  // The record exists at once, so the boss arrives only once.
  auto& boss = match->State().boss;
  // The record has no vehicle yet, so FindRecord can't return it and KeepEnemiesInPlay passes over
  // it until BossArrivalRoutine fills it in.
  boss.emplace();
  bossArriving_ = true;
  match->ShowNonBossContainer(false);
  if (Vehicle* player = match->PlayerVehicle()) {
    player->SetSpeed(0, 0);
    player->Shoot(false);
  }
  StartRoutine(BossArrivalRoutine());
}

// Changes state as well as choosing, so call it once per arrival: in BossRush each call moves the
// counter on and raises the difficulty.
int EnemyDirector::NextBossType() {
  const Variables& vars = *match->Context().config;
  if (match->Mode() == GameMode::BossRush) {
    int& counter = match->State().bossRushCounter;
    if (vars.bossSpawnOrder.empty()) return -1;
    // Wraps here before use, since the counter is raised after it is read below. An order of three
    // bosses gives entries 0, 1, 2 and then 0 again.
    if (counter >= static_cast<int>(vars.bossSpawnOrder.size())) counter = 0;
    if (!match->State().bossRushStarted) {
      match->AddTouchController();
      match->State().bossRushStarted = true;
      if (PlayerAccount* player = match->Context().player) player->SetNextBossRushFree(false);
      match->SetToBossMusic();
    }
    // Raised before the vehicle is built, so the boss about to arrive already gets it. Starting at
    // 1 with an increase of 0.25, the first two bosses get 1.25 and 1.5.
    match->State().stageDifficultyMultiplier += vars.bossRushDifficultyIncrease;
    return vars.bossSpawnOrder[static_cast<size_t>(counter++)];
  }
  const int type = vars.GetRandomBoss(match->State().lastBoss).index;
  match->SetToBossMusic();
  return type;
}

Routine EnemyDirector::BossArrivalRoutine() {
  co_await Wait::Seconds(kBossArrivalDelay);
  const Variables& vars = *match->Context().config;
  auto& boss = match->State().boss;
  // Cleared before the early exits, so no failed or cancelled arrival leaves BossArriving() true.
  bossArriving_ = false;
  if (!boss) co_return;  // the match moved on (a revive cleared the road, a level change)
  const int type = NextBossType();
  if (type < 0 || type >= static_cast<int>(vars.enemies.size())) {
    Log::Error("no boss to bring (type {})", type);
    // Dropping the record lets UpdateEnemies begin another arrival if its conditions still hold.
    boss.reset();
    co_return;
  }
  match->State().lastBoss = type;
  auto& counts = match->State().enemyCountByType;
  if (type >= static_cast<int>(counts.size())) counts.resize(static_cast<size_t>(type) + 1, 0);
  counts[static_cast<size_t>(type)] += 1;
  boss->settings = &vars.enemies[static_cast<size_t>(type)];
  boss->typeIndex = type;
  // Thirty units ahead of the player, on the exact ground.
  Vehicle* player = match->PlayerVehicle();
  const float x = (player ? X(*player) : 0.f) + kBossDistance;
  Vehicle* v = SpawnEnemyVehicle(*boss, {x, match->GetGroundHeight(x, false) + match->GroundNodeY() + 2, 0});
  if (!v) {
    counts[static_cast<size_t>(type)] -= 1;
    boss.reset();
    co_return;
  }
  // The boss bypasses StartEnemy: it lives in its own record, not in the enemy list, and doesn't
  // add to enemiesSpawned. Its record is already filled in, so the routine can find it.
  bossLogicRoutine = v->StartRoutine(EnemyLogic(match, Ref<Vehicle>(v), 0));
  match->StartBossIntro(*boss);
}

// ---- The enemy routine ----

Routine EnemyDirector::EnemyLogic(EnemyMatch* match, Ref<Vehicle> vehicle, int group) {
  const Variables& vars = *match->Context().config;
  // Gives the caller a frame to finish setting up before the first lookup.
  co_await Wait::NextFrame();
  while (true) {
    Vehicle* v = vehicle.Get();
    Enemy* e = FindRecord(*match, v);
    if (!v || !e || !e->settings) co_return;
    // Refers to the config entry, not to the record, so it stays usable across waits even when the
    // enemy list moves.
    const EnemyTank& s = *e->settings;
    Vehicle* player = match->PlayerVehicle();
    if (!Alive(player)) {
      co_await Wait::NextFrame();
      continue;
    }
    // Keep the distance the type likes.
    const float ex = X(*v), px = X(*player);
    float movement = 1;
    // With a target of 20, a gap below 19 gives -1, a gap from 19 to just under 21 gives -1 or 0
    // depending on the attack speed, and a larger one keeps 1. A target of 0 or less leaves it at
    // 1.
    if (s.distanceTarget > 0) {
      if (px > ex) movement = s.getBackToPlayerAfterPassing ? -1.f : 1.f;
      else if (ex - px < s.distanceTarget - 1) movement = -1;
      else if (ex - px < s.distanceTarget + 1) movement = s.speedWhileAttacking > 0 ? -1.f : 0.f;
    }
    v->SetSpeed(v->GetStats().acceleration * movement, movement);
    // Only the attack part is thinned out, to one frame in four for each group; the speed above is
    // still set first.
    if (match->LowEndDevice() && group != static_cast<int>(Time::frameCount % 4)) {
      co_await Wait::NextFrame();
      continue;
    }
    // Some types hold fire until the player has seen them.
    if (s.hasToBeSeenBeforeAttacks && !e->hasBeenInView) {
      if (std::fabs(px - ex) < vars.screenWidth + vars.cameraOffset) e->hasBeenInView = true;
      co_await Wait::NextFrame();
      continue;
    }
    co_await Wait::Seconds(e->GetMoveDuration());
    v = vehicle.Get();
    e = FindRecord(*match, v);
    player = match->PlayerVehicle();
    if (!v || !e) co_return;
    // Goes back to the top, where a dead or absent player is waited out frame by frame.
    if (!Alive(player)) continue;

    if (s.bullet.type == BulletType::Cannon || s.bullet.type == BulletType::Grenade) {
      // Out of range: the view's width, so shells never come from off screen.
      const Vec3 ep = v->GetNode()->Position(), pp = player->GetNode()->Position();
      if (Vec2(ep.x - pp.x, ep.y - pp.y).Magnitude() >= vars.screenWidth + vars.cameraOffset) {
        co_await Wait::NextFrame();
        continue;
      }
      // The second argument is capped at 1 while the speed isn't: an attack speed of 3 passes 3
      // and 1, and 0.5 passes 0.5 twice.
      v->SetSpeed(movement * s.speedWhileAttacking, movement * std::min(1.f, s.speedWhileAttacking));
      if (AudioSource* aim = AimSound(*v)) aim->Play();
      // Aim search: four rotations from the lowest towards the highest.
      Node* turret = FindTurret(*v);
      Node* muzzle = FindMuzzle(*v, turret);
      const float base = v->GetNode()->Rotation2D();
      const float lowest = base - s.minAngle, highest = base - s.maxAngle;
      const Vec3 start = muzzle ? muzzle->Position() : ep;
      float bestAngle = lowest, bestMiss = FLT_MAX;
      // The shell's path stops on what it would burst on: the ground and the player's side, never
      // the shooter's own hull, pickups or other bullets.
      const int aimMask = LayerMask::GetMask("Ground", "PlayerTank", "ForceField");
      for (int k = 0; k < 4; ++k) {
        // With a hull at 0, a minAngle of 0 and a maxAngle of 40, this tries 0, -10, -20 and -30.
        // The highest angle itself isn't tried.
        const float angle = Mathf::LerpAngle(lowest, highest, static_cast<float>(k) / 4.f);
        const float miss = std::fabs(match->PredictMiss(s.bullet, start, ShotDirection(angle), aimMask, player));
        // Strictly smaller, so on a tie the lower barrel position found first stays.
        if (miss < bestMiss) {
          bestMiss = miss;
          bestAngle = angle;
        }
      }
      // A type with no angle range, or without a turret, skips the aim time and goes straight to
      // the firing check.
      if (s.maxAngle - s.minAngle != 0 && turret) {
        // Turn over half the aim time, one step a frame, then hold for the other half.
        const float half = e->GetAimDuration() * 0.5f;
        const float from = turret->LocalEulerAngles().z;
        // Turns the world angle back into the turret's local one. With the hull at 10 and a best
        // angle of -10, the turret goes to -20.
        const float to = bestAngle - base;
        float t = 0;
        while (t < half) {
          co_await Wait::NextFrame();
          // Must come before the turret is touched: the raw pointer belongs to the vehicle and
          // isn't fetched again.
          if (!vehicle) co_return;
          t += Time::deltaTime;
          Vec3 r = turret->LocalEulerAngles();
          r.z = Mathf::LerpAngle(from, to, half > 0 ? std::min(1.f, t / half) : 1.f);
          turret->SetLocalEulerAngles(r);
        }
        co_await Wait::Seconds(half);
        v = vehicle.Get();
        e = FindRecord(*match, v);
        if (!v || !e) co_return;
      }
      // Firing.
      if (AudioSource* aim = AimSound(*v)) aim->Stop();
      // A predicted miss that is too wide means no shot; the loop starts over with a new move time
      // and a new search.
      if (bestMiss < s.maxAimDistance) {
        EnemyMatch::Fire(*v);
        co_await Wait::Seconds(e->GetShootDuration());
        // Looked up again because the enemy may have died, or its record moved, during the wait.
        if (Enemy* rec = FindRecord(*match, vehicle.Get())) rec->NextShot();
      }
      continue;
    }
    // Every other weapon fires from near its distance target.
    if (!match->IsFiring(*v) && Alive(player)) {
      const float d = X(*v) - X(*player);
      // With a target of 15 the gap must lie strictly between 10 and 20.
      if (!(d > s.distanceTarget - 5 && d < s.distanceTarget + 5)) {
        co_await Wait::ForEndOfFrame();
        continue;
      }
      const float m = d > 0 ? 1.f : (d < 0 ? -1.f : 0.f);
      v->SetSpeed(s.speedWhileAttacking * m, s.speedWhileAttacking != 0 ? m : 0.f);
      if (!s.bullet.shootStartAudioName.empty()) match->PlayEffectAt(s.bullet.shootStartAudioName, v->GetNode()->Position());
      // A boss aims while its weapon warms up and keeps on the player through the burst; the
      // ordinary enemies fire along their barrel (aimed, the level's gun jeeps alone outgun a
      // new player).
      const bool isBoss = match->State().boss && match->State().boss->vehicleContainer.Get() == v;
      const bool direct = isBoss && (s.bullet.type == BulletType::Laser || s.bullet.type == BulletType::Small ||
                                     s.bullet.type == BulletType::Lightning);
      // The record may move while we wait (the roster changes): the aim time is read once.
      const float aimDuration = e->GetAimDuration();
      for (float t = 0; t < aimDuration; t += Time::deltaTime) {
        co_await Wait::NextFrame();
        player = match->PlayerVehicle();
        if (!vehicle) co_return;
        if (direct && Alive(player)) TurnTurretTowards(*vehicle, *player, kDirectAimSpeed * Time::deltaTime);
      }
      v = vehicle.Get();
      if (!v) co_return;
      EnemyMatch::Fire(*v);
      // Holds the routine until the weapon's own routines end, so a new attack doesn't start over
      // a running burst.
      while (vehicle && match->IsFiring(*vehicle)) {
        co_await Wait::NextFrame();
        player = match->PlayerVehicle();
        if (vehicle && direct && Alive(player)) TurnTurretTowards(*vehicle, *player, kDirectAimSpeed * Time::deltaTime);
      }
      if (!vehicle) co_return;
      continue;
    }
    // Reached when the weapon is still firing from before; yields a frame before the next pass.
    co_await Wait::NextFrame();
  }
}

}  // namespace vt
