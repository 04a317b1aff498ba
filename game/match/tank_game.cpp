// TankGame: state, the frame / physics-step / after-frame work, walls, wheel corrections,
// frame-rate measurement, spawning the player's tank and routing its input controllers.
#include "game/match/tank_game.h"
#include "game/match/arena_match.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/audio/audio_map.h"
#include "game/combat/boosters.h"
#include "game/combat/bullet_system.h"
#include "game/combat/vehicle_destruction.h"
#include "game/combat/weapon.h"
#include "game/enemies/enemy_director.h"
#include "game/enemies/level_end.h"
#include "game/data/variables.h"
#include "game/match/loading_passes.h"
#include "game/save/player_account.h"
#include "game/match/match_shell.h"
#include "game/match/match_templates.h"
#include "game/match/shell_player_data.h"
#include "game/match/theme.h"
#include "engine/render/renderer.h"
#include "game/vehicles/base_controller.h"
#include "game/vehicles/driver.h"
#include "game/vehicles/rigidbody_rotation_constraint.h"
#include "game/match/edge_indicators.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/vehicles/match_markers.h"
#include "game/vehicles/tank_container.h"

namespace vt {

namespace {
float Health(const Vehicle& v) { return v.CurrentHealth; }
// Goes through the node's transform because the offset is in the wheel's local space, while walls
// and ground are compared in world space.
Vec2 WheelCenter(const CircleCollider2D& wheel) { return wheel.GetNode()->TransformPoint(Vec3(wheel.Offset())); }
// A circle collider grows with the larger of its node's scales.
float WheelRadius(const CircleCollider2D& wheel) {
  // Mirrored nodes have a negative scale, hence the absolute values: scale (-2, 1) with radius 0.3
  // gives 0.6.
  const Vec3 s = wheel.GetNode()->LossyScale();
  return wheel.Radius() * std::max(std::fabs(s.x), std::fabs(s.y));
}
}  // namespace

// Read from the shell's data on each call, not stored at the start, so changing the selected mode
// switches the arena branches of a live match at once.
GameMode TankGame::Mode() const { return ShellPlayerData::Get().SelectedGameMode(); }
bool TankGame::IsArenaMode() const { return IsArena(Mode()); }

// The reference is tested before the health, so a tank that is already destroyed counts as dead
// instead of being dereferenced.
bool TankGame::PlayerAlive() const { return playerTankContainer && Health(*playerTankContainer) > 0; }

bool TankGame::BossIsOn() const { return state_.boss.has_value(); }

int TankGame::ArenaAlliesAliveCount() const {
  // Entries whose vehicle is gone stay in the list as empty references; they are passed over here,
  // so the list's size is not the number alive.
  return static_cast<int>(std::count_if(state_.arenaAllies.begin(), state_.arenaAllies.end(),
                                        [](const Ref<Vehicle>& v) { return v && Health(*v) > 0; }));
}
int TankGame::ArenaEnemiesAliveCount() const {
  return static_cast<int>(std::count_if(state_.arenaEnemies.begin(), state_.arenaEnemies.end(),
                                        [](const Ref<Vehicle>& v) { return v && Health(*v) > 0; }));
}

void TankGame::Awake() {
  // Set before the parts are added, so the static entry points can already find this match. The
  // context gets its bullets, physics and player here, but its config only in Start.
  instance = this;
  // The match's parts live on the match object and reach it through their seams.
  Node* node = GetNode();
  bulletSystem_ = node->AddComponent<BulletSystem>();
  bulletSystem_->match = this;
  bulletSystem_->updateInFixedUpdate = false;  // stepped by the match, before its camera
  destruction_ = node->AddComponent<VehicleDestruction>();
  destruction_->match = this;
  director_ = node->AddComponent<EnemyDirector>();
  director_->match = this;
  levelEnd_ = node->AddComponent<LevelEnd>();
  arena_ = node->AddComponent<ArenaMatch>();
  arena_->match = this;
  node->AddComponent<EdgeIndicators>()->match = this;
  levelEnd_->match = this;
  levelEnd_->director = director_;
  // The match's edge: the process's physics world and saved player reach the parts from here.
  context_.bullets = bulletSystem_;
  context_.physics = Physics2D::Current();
  context_.player = &PlayerAccount::Saved();
  // One-shot sounds of the match live under it and go with the "Game" scene.
  AudioMap::matchNode = GetNode();
}

void TankGame::Start() {
  // A set assigned beforehand wins over the shared one. The pointer must be filled before the
  // set-up routine starts, since spawning the player reads it without a check.
  if (!variables) variables = &Variables::instance();
  context_.config = variables;
  StartRoutine(SetupRoutine());
}

void TankGame::OnDestroy() {
  // Clears the pointer only if it still names this match; if another match has taken it over in
  // its Awake, that one must stay registered.
  if (instance == this) instance = nullptr;
  if (AudioMap::matchNode == GetNode()) AudioMap::matchNode.Reset();
}

// ---- Each frame ----

void TankGame::Update() {
  terrainSecondsThisFrame_ = 0;
  // Move the ground height cache forward.
  {
    UpdateGroundHeightCache();
  }
  // Forget enemies whose vehicle is gone; refresh the others' health display.
  for (size_t i = 0; i < state_.enemies.size();) {
    if (!state_.enemies[i].vehicleContainer) {
      // The type is read before the erase because the record is gone afterwards. A type outside
      // the counter table is removed without touching the counters.
      const int type = state_.enemies[i].typeIndex;
      if (type >= 0 && type < static_cast<int>(state_.enemyCountByType.size())) --state_.enemyCountByType[type];
      // The next record slides into slot i, so the loop continues without advancing; stepping on
      // would skip that record for this frame.
      state_.enemies.erase(state_.enemies.begin() + static_cast<long>(i));
      continue;
    }
    state_.enemies[i].vehicleContainer->SetHealth();
    ++i;
  }
  // The wheels' ground line sits a little under the mesh surface.
  const float groundY = theme ? GroundNodeY() - 0.33f : 0.f;
  // Arena tanks get both corrections.
  if (IsArenaMode()) {
    for (auto* list : {&state_.arenaAllies, &state_.arenaEnemies})
      for (auto& v : *list)
        if (v) {
          ApplyGroundCorrection(*v, groundY);
          ApplyWallCorrection(*v);
        }
  }
  // The player's tank.
  if (PlayerAlive()) {
    // Applied every frame while the player lives, so a change to the configured gravity takes
    // effect during play.
    if (Physics2D* physics = context_.physics) physics->SetGravity({0, variables->gravity()});
    if (Rigidbody2D* body = playerTankContainer->Rigidbody.Get(); body && !body->IsKinematic() && playerTank)
      body->SetMass(playerTank->tankMass);
    if (state_.boss && state_.boss->vehicleContainer) state_.boss->vehicleContainer->SetHealth();
    // The walls move before the player's wall correction below, which then measures against this
    // frame's position. The arena tanks could be corrected earlier because arena walls keep their
    // x.
    UpdateWalls();
    playerTankContainer->SetHealth();
    ApplyGroundCorrection(*playerTankContainer, groundY);
    ApplyWallCorrection(*playerTankContainer);
  } else {
    // Reached on every frame without a living player, so the call has to bear being repeated.
    RemovePlayerControllers();
  }
  // Fade out the destroyed vehicles.
  while (!destroyedVehicles.empty()) {
    Ref<Vehicle> v = destroyedVehicles.front();
    destroyedVehicles.pop_front();
    // Hands the vehicle to the destruction part, which keeps its own list; references that emptied
    // while queued are dropped.
    if (v && destruction_) destruction_->destroyedVehicles.push_back(v);
  }
  // Parallax and ground mesh.
  UpdateEnvironment();
  // The arena flow comes with its own match type; elsewhere the enemies.
  if (!IsArenaMode() && director_ && playBegun_) director_->UpdateEnemies();
  if (IsArenaMode() && arena_ && playBegun_) arena_->UpdateArena();
  if (!IsArenaMode()) {
    if (state_.boss && state_.boss->vehicleContainer) ApplyGroundCorrection(*state_.boss->vehicleContainer, groundY);
    // The number of kills that brings the boss depends on the stages cleared. The division below
    // uses at least 1, so a count of zero cannot divide by zero; 3 kills of 12 report 0.25.
    const int bossKills = director_ ? director_->GetBossKillCount(state_.stagesCleared) : state_.nextBossKillCount;
    OnSetStageProgress.Invoke(static_cast<float>(state_.enemiesKilled) / static_cast<float>(std::max(1, bossKills)));
  }
  // Frame rate, only while the player's tank lives.
  if (!PlayerAlive()) return;
  MeasureFrameRate(Time::unscaledDeltaTime);
}

// Averages the frame rate over blocks of 30 frames and flags a slow device. 30 frames in 1.2 s
// store 25. The sixth block pushes out the first, so the first verdict falls after 180 frames, and
// from then on each new block renews it from the latest five. The flag can therefore also go back
// to false.
void TankGame::MeasureFrameRate(float unscaledDeltaTime) {
  frameCountLast += 1;
  frameTimeFromLast += unscaledDeltaTime;
  if (frameCountLast >= 30) {
    frameTimeHistory.push_back(frameCountLast / frameTimeFromLast);
    frameCountLast = 0;
    frameTimeFromLast = 0;
    if (frameTimeHistory.size() == 6) {
      frameTimeHistory.pop_front();
      float sum = 0;
      for (float f : frameTimeHistory) sum += f;
      isLowEndDevice_ = sum / static_cast<float>(frameTimeHistory.size()) < 27;
    }
  }
}

void TankGame::FixedUpdate() {
  // Bullets first; then the camera follows a physics-driven tank in step with physics.
  if (bulletSystem_) bulletSystem_->UpdateBullets();
  if (playerTankContainer) {
    Rigidbody2D* body = playerTankContainer->Rigidbody.Get();
    // A tank without a body is followed here as well; only kinematic ones are left to LateUpdate.
    if (!body || !body->IsKinematic()) UpdateCamera();
  }
}

// Serves just the tanks FixedUpdate leaves out, so the camera is not updated from both places for
// the same tank.
void TankGame::LateUpdate() {
  if (playerTankContainer) {
    Rigidbody2D* body = playerTankContainer->Rigidbody.Get();
    if (body && body->IsKinematic()) UpdateCamera();
  }
}

// ---- Walls and wheels ----

void TankGame::UpdateWalls() {
  if (!backBlockerContainer || !playerTankContainer) return;
  const float playerX = playerTankContainer->GetNode()->Position().x;
  const float g = GroundNodeY();
  float backX = backBlockerContainer->Position().x;
  const bool arena = IsArenaMode();
  // The back wall trails the player by 50 units and never moves back. With the wall at 60, a
  // player at 120 pulls it to 70; when the player returns to 100, the maximum of 50 and 70 keeps
  // it at 70.
  if (!arena) backX = std::max(playerX - 50, backX);
  const Vec2 start{backX, g + GetGroundHeight(backX, true)};
  const float z = backBlockerContainer->Position().z;
  backBlockerContainer->SetPosition({start.x, start.y, z});
  if (arena) {
    if (frontBlockerContainer) {
      const Vec3 f = frontBlockerContainer->Position();
      // Arena walls hold their x and only take on the ground's height below them.
      frontBlockerContainer->SetPosition({f.x, g + GetGroundHeight(f.x, true), f.z});
    }
    return;
  }
  // Nudge the wall up a steep slope so it never sits inside the hill.
  for (int i = 1; i <= 9; ++i) {
    // Probes from 0.5 to 4.5 units ahead of the wall, stopping once a probe comes within 35 units
    // of the player.
    const float e = backX + 0.5f * static_cast<float>(i);
    if (e > playerX - 35) break;
    const Vec2 point{e, g + GetGroundHeight(e, true)};
    // The slope is measured from the wall's starting point, not between neighbouring probes: 1
    // unit ahead and 0.4 up is about 21.8 degrees, enough to move the wall. The furthest steep
    // probe wins, and the next frame starts from there.
    const float angle = std::fabs(Vec2::SignedAngle(Vec2::Right(), point - start));
    if (angle > 20) backBlockerContainer->SetPosition({point.x, point.y, z});
  }
}

// Rescues vehicles whose wheels have sunk into the ground. `groundY` is the height offset added to
// the sampled terrain to get a world height.
void TankGame::ApplyGroundCorrection(Vehicle& vehicle, float groundY) {
  for (const Ref<CircleCollider2D>& wheel : vehicle.wheelColliders) {
    if (!wheel) continue;
    const Vec2 c = WheelCenter(*wheel);
    const float ground = GetGroundHeight(c.x, true) + groundY;
    // Acts only once the wheel's centre is below the ground line; shallower overlap is left to the
    // physics. With ground 2, centre 1.8 and radius 0.5 the body rises 0.8, which puts the centre
    // at 2.6, one radius plus 0.1 above the ground.
    if (ground <= c.y) continue;
    Rigidbody2D* body = wheel->AttachedRigidbody();
    if (!body) continue;
    const float radius = WheelRadius(*wheel);
    const Vec2 p = body->Position();
    // Lift the body by as much as the wheel's centre must rise, keeping x.
    body->SetPosition({p.x, p.y + (ground + radius + 0.1f - c.y)});
  }
}

void TankGame::ApplyWallCorrection(Vehicle& vehicle) {
  if (!backBlockerContainer) return;
  const float back = backBlockerContainer->Position().x;
  const bool arena = IsArenaMode();
  // The 0 is a filler; the front wall's position is used only after the container is checked again
  // below.
  const float front = frontBlockerContainer ? frontBlockerContainer->Position().x : 0.f;
  for (const Ref<CircleCollider2D>& wheel : vehicle.wheelColliders) {
    if (!wheel) continue;
    Rigidbody2D* body = wheel->AttachedRigidbody();
    if (!body) continue;
    const Vec2 c = WheelCenter(*wheel);
    const float radius = WheelRadius(*wheel);
    const Vec2 p = body->Position();
    if (c.x < back) {
      // Shifts the body so that the wheel's centre ends one radius plus 0.1 inside the wall: wall
      // 10, centre 9.8, radius 0.5 moves it by 0.8 to 10.6.
      body->SetPosition({p.x + (back + radius + 0.1f - c.x), p.y});
    } else if (arena && frontBlockerContainer && c.x > front) {
      // The mirror case, for arenas only: wall 50, centre 50.2, radius 0.5 moves the body back by
      // 0.8, to 49.4.
      body->SetPosition({p.x - (c.x - (front - (radius + 0.1f))), p.y});
    }
  }
}

// ---- Player tank and controllers ----

void TankGame::AddPlayerController(BaseController* controller) {
  // With no match alive the controller is not remembered, so it has to be added again once one
  // exists.
  if (!instance || !controller) return;
  auto& list = instance->playerControllers;
  // Controllers belong to the HUD and may vanish while listed, so emptied references are swept out
  // before the search for a duplicate.
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  if (std::find(list.begin(), list.end(), controller) == list.end()) list.push_back(controller);
  // Does nothing while there is no tank; SpawnLocalPlayer then connects the controllers kept in
  // the list.
  instance->RegisterWithPlayerTank(*controller);
}

void TankGame::RegisterWithPlayerTank(BaseController& controller) {
  if (!playerTankContainer) return;
  const Booster* booster = playerTank && context_.player ? context_.player->SelectedBooster(*playerTank) : nullptr;
  playerTankContainer->RegisterController(controller, booster);
  if (Weapon* weapon = playerTankContainer->GetNode()->GetComponent<Weapon>()) {
    // The handler holds a reference that empties with the weapon, not a raw pointer, because the
    // controller can outlive the tank and still raise its event.
    Ref<Weapon> w = weapon;
    controller.OnShoot.Subscribe([w](bool pressed) {
      if (w) w->Shoot(pressed);
    });
  }
}

// Disconnects the controllers but keeps them in the list, so the next spawned tank can be hooked
// up to the same ones. The trigger and speed are then reset by hand, since a held button would
// otherwise leave the tank firing or driving.
void TankGame::RemovePlayerControllers() {
  for (const Ref<BaseController>& c : playerControllers)
    if (c) c->Unregister();
  if (playerTankContainer) {
    playerTankContainer->Shoot(false);
    playerTankContainer->SetSpeed(0, 0);
  }
}

TankContainer* TankGame::SpawnPlayer(Vec3 spawnPos, const Tank& tank, int skin, int level, const Uniform* uniform) {
  Node* node = MatchTemplates::Instantiate(tank.vehicleTemplate, GetNode(), spawnPos);
  if (!node) {
    Log::Error("no vehicle template \"{}\" for {}", tank.vehicleTemplate, tank.id);
    return nullptr;
  }
  auto* container = node->GetComponent<TankContainer>();
  if (!container) {
    Log::Error("vehicle template \"{}\" has no tank", tank.vehicleTemplate);
    return nullptr;
  }
  container->world = this;
  // Only a body driven by physics gets the rotation constraint.
  if (container->Rigidbody && !container->Rigidbody->IsKinematic()) node->AddComponent<RigidbodyRotationConstraint>();
  container->SetHat(static_cast<int>(variables->CurrentLevel().hat));
  ArmPlayer(*container, tank);
  // An index outside the tank's skins leaves the look the template came with.
  if (skin >= 0 && skin < static_cast<int>(tank.tankSkins.size())) container->SetSkin(tank.tankSkins[skin]);
  container->SetDustColors(variables->dustColors());
  container->BlinkHealth = true;
  Stats stats = tank.progression.GetStep(level, 14);
  // Arena tanks fight with a quarter of their health, 200 becoming 50. The cut must come before
  // SetStats, which hands the values to the tank.
  if (IsArenaMode()) stats.health *= 0.25f;
  container->SetStats(stats);
  if (uniform)
    if (auto* driver = node->GetComponentInChildren<Driver>(true)) driver->SetUniform(*uniform);
  return container;
}

// Builds the tank from the shell's selection and makes it the player's. Needs `playerTank` to be
// set; on failure it returns null and leaves the previous container reference as it was.
TankContainer* TankGame::SpawnLocalPlayer(Vec3 spawnPos) {
  if (!playerTank) return nullptr;
  auto& data = ShellPlayerData::Get();
  const int tankIndex = data.GetSelectedTank();
  TankContainer* tank = SpawnPlayer(spawnPos, *playerTank, data.GetSelectedSkin(tankIndex), data.GetTankLevel(tankIndex),
                                    &variables->vipUniform);
  if (!tank) return nullptr;
  // Must be stored before the controllers are registered below, because RegisterWithPlayerTank
  // works on this member and returns early when it is empty.
  playerTankContainer = tank;
  // In front of every other tank.
  for (auto& r : tank->spriteRenderers)
    if (r) r->sortingOrder += 100;
  AddPlayerMarker(*tank);
  // Connects controllers that were added before the tank existed as well as those left from an
  // earlier tank.
  for (const Ref<BaseController>& c : playerControllers)
    if (c) RegisterWithPlayerTank(*c);
  return tank;
}

void TankGame::AddPlayerMarker(TankContainer& tank) {
  // Over the health bar, so the player's side reads at once whatever the paint (a blue tank on
  // the Moon looks like its enemies).
  Node* bar = tank.healthBarBase ? tank.healthBarBase->Parent() : nullptr;
  // A tank without a health bar simply gets no marker, as the marker hangs on the bar's parent.
  if (!bar) return;
  const MatchMarkers& look = MatchMarkers::Get();
  Node* marker = bar->CreateChild("Player Marker");
  const float barTop = look.healthBar.height / 2 + look.healthBar.border;
  // Stacks half the bar, its border, the gap and half the marker: height 0.4, border 0.05, gap 0.1
  // and marker height 0.6 give 0.65.
  marker->SetLocalPosition({0, barTop + look.playerMarker.above + look.playerMarker.size.y / 2, 0});
  auto* r = marker->AddComponent<SpriteRenderer>();
  r->sprite = Sprite::Load(look.playerMarker.art);
  r->size = look.playerMarker.size;
  r->color = look.playerMarker.color;
  r->SetSortingLayerName("WorldUI");
  r->sortingOrder = 40;
}

void TankGame::SetPlayerBooster() {
  TankContainer* tank = playerTankContainer.Get();
  if (!tank) return;
  const Booster* booster = ShellPlayerData::Get().SelectedBooster();
  // The shell's booster comes first and the saved account's choice for this tank is the fallback.
  // If neither has one, tank and buttons stay untouched.
  if (!booster && playerTank && context_.player) booster = context_.player->SelectedBooster(*playerTank);
  if (!booster) return;
  tank->SetTankBooster(*booster);
  // A fresh spawn brings the booster button back: one use per spawn.
  for (auto& c : playerControllers)
    if (c) c->SetBooster(tank->FittedBooster());
}

void TankGame::DoBooster(Vehicle* vehicle) {
  if (!instance) return;
  if (!vehicle) vehicle = instance->playerTankContainer.Get();
  // A fitted booster of type None counts as having none.
  if (!vehicle || !vehicle->FittedBooster() || vehicle->FittedBooster()->type == BoosterGameplayType::None) return;
  Routine r = vehicle->UseBooster();
  // Runs on the match, not on the vehicle, and only when the vehicle returned a routine to run.
  if (r.Valid()) instance->StartRoutine(std::move(r));
}

void TankGame::FitBooster(Vehicle& vehicle) { Boosters::Fit(vehicle); }

Routine TankGame::UseBooster(Ref<Vehicle> vehicle) { return Boosters::Use(std::move(vehicle), this, bulletSystem_); }

// Returns true as soon as the vehicle has an active field, whatever the size of the hit, and false
// when there is none to take it.
bool TankGame::AbsorbByForceField(Vehicle& vehicle, float damage, Vec2 point) {
  ForceField* field = Boosters::ActiveForceFieldOf(vehicle);
  if (!field) return false;
  field->Absorb(point, damage);
  return true;
}

// ---- Utilities ----

void TankGame::Delay(float t, std::function<void()> action) { StartRoutine(DelayRoutine(t, std::move(action))); }

// The action is taken by value, so the routine keeps it across the wait after the caller has
// returned. An empty action just lets the time pass.
Routine TankGame::DelayRoutine(float t, std::function<void()> action) {
  co_await Wait::Seconds(t);
  if (action) action();
}

void TankGame::SetLayerRecursive(Node* node, int layer) {
  if (!node) return;
  node->SetLayer(layer);
  for (size_t i = 0; i < node->ChildCount(); ++i) SetLayerRecursive(node->Child(i), layer);
}

void TankGame::SetTheme(Theme* t) {
  // Without a live match the theme is dropped, not kept for the next one.
  if (instance) instance->theme = t;
}

double TankGame::RealSeconds() {
  if (realClock) return realClock();
  // A steady clock does not jump when the system time is changed; only differences between two
  // readings mean anything.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void TankGame::OnApplicationPause(bool paused) {
  if (paused) {
    pausedAt_ = RealSeconds();
    return;
  }
  // `pausedAt_` is -1 until the first pause, so a resume without one is ignored.
  if (!running || !IsArenaMode() || pausedAt_ < 0) return;
  // Up to 20 seconds away the match carries on: 12 is forgiven, 25 is not.
  if (RealSeconds() - pausedAt_ <= 20) return;
  // A long pause in an arena match abandons it: the opponents did not wait.
  running = false;
  MatchShell::Get().ShowGameMenu(false);
  // Switched before the reload so that the game coming up reads Adventure as its mode. The arena
  // check above has to run first.
  ShellPlayerData::Get().SetSelectedGameMode(GameMode::Adventure);
  LoadingPasses::Get().ReloadGame([] { MatchShell::Get().ShowMainMenu(true); });
}

void TankGame::OnDisable() {
  // Levels count from 0 but their scenes from 1, so level 0 is "Level 1".
  const std::string scene = "Level " + std::to_string(SelectedLevel + 1);
  if (World* w = World::Current(); w && w->IsLoaded(scene)) w->UnloadScene(scene);
  RemovePlayerControllers();
}

void TankGame::AddStarsFromGameMode(GameMode mode, int stars) { MatchShell::Get().AddStarsFromGameMode(mode, stars); }

}  // namespace vt
