#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/platform/paths.h"
#include "game/data/variables.h"
#include "game/save/player_account.h"
#include "game/enemies/enemy_director.h"
#include "game/enemies/enemy_match.h"
#include "game/enemies/level_end.h"
#include "game/save/tank_prefs.h"
#include "game/services/services.h"
#include "game/vehicles/tank_container.h"
#include "game/vehicles/vehicle_world.h"

namespace vt::test {

/// A tank that only counts trigger pulls and stays where it is put.
class ProbeVehicle : public TankContainer {
 public:
  // Counts calls with the trigger pressed, not bullets, so a trigger held over several calls
  // counts each time.
  int shots = 0;
  // Hold only the latest call, so a test reads them right after the frames it is interested in.
  float lastSpeed = 0, lastMovement = 0;
  void SetSpeed(float speed, float movement) override {
    lastSpeed = speed;
    lastMovement = movement;
    TankContainer::SetSpeed(speed, movement);
  }
  void Shoot(bool pressed) override {
    if (pressed) ++shots;
    TankContainer::Shoot(pressed);
  }
};

/// The match as the enemies see it, on flat ground at y = 0, recording what it is asked to do.
class FakeMatch : public EnemyMatch, public VehicleWorld {
 public:
  GameMode mode = GameMode::Adventure;
  bool lowEnd = false;
  bool running = true;
  // Handed out by reference, so the enemy code and the test read and change the same state.
  MatchState state;
  MatchContext context;
  // Far behind a player at the origin, so the wall stays out of the way unless a test moves it.
  float backWall = -1000;
  Node* root = nullptr;
  Ref<Vehicle> player;
  /// Miss distance per shot direction (default: every shot hits).
  std::function<float(Vec3 direction)> miss = [](Vec3) { return 0.f; };

  // What was asked.
  int coinsSpawned = 0, destroyed = 0, gameEnds = 0, gameBegins = 0, bossIntros = 0, respawns = 0;
  std::vector<std::string> sounds;
  // ShowResults fills this by position, so the fields must keep the order of its arguments;
  // swapping two of the ints would still compile.
  struct Results {
    int highscore, oldXp, score, coins;
    bool bossDefeated;
  };
  // Empty until ShowResults is called, which lets a test tell no results from results of zero. A
  // second call replaces the first.
  std::optional<Results> results;
  /// What the HUD's revive offer answers at each death.
  std::function<void()> onGameEnd;
  // When unset, RespawnPlayer still counts the request but returns null.
  std::function<Vehicle*(Vec3)> respawn;

  FakeMatch() { state.nextBossKillCount = 5; }

  GameMode Mode() const override { return mode; }
  bool LowEndDevice() const override { return lowEnd; }
  MatchState& State() override { return state; }
  const MatchState& State() const override { return state; }
  const MatchContext& Context() const override { return context; }
  bool Running() const override { return running; }
  void SetRunning(bool r) override { running = r; }
  Vehicle* PlayerVehicle() const override { return player.Get(); }
  Node* MatchNode() override { return root; }
  float GetGroundHeight(float, bool) override { return 0; }
  float GetGroundHeight(float) override { return 0; }
  float GroundNodeY() const override { return 0; }
  float BackWallX() const override { return backWall; }
  // Only the direction matters here; weapon, position and target are ignored, so a test shapes the
  // aim search with one function.
  float PredictMiss(const BulletDefinition&, Vec3, Vec3 direction, int, Vehicle*) override { return miss(direction); }
  void ArmEnemy(Vehicle&, Enemy&, int) override {}  // probes count trigger pulls themselves
  Node* SpawnCoin(Vec3) override {
    ++coinsSpawned;
    return nullptr;
  }
  // The node is really destroyed, so code that follows the vehicle sees it go; the other arguments
  // are ignored.
  void DestroyVehicle(Vehicle& v, float, bool) override {
    ++destroyed;
    Destroy(v.GetNode());
  }
  void RemovePlayerControllers() override {}
  Vehicle* RespawnPlayer(Vec3 p) override {
    ++respawns;
    return respawn ? respawn(p) : nullptr;
  }
  void StartBossIntro(Enemy&) override { ++bossIntros; }
  Routine GameEnd() override {
    ++gameEnds;
    // Runs before the routine finishes, so whatever the callback changes is in place when a
    // waiting caller continues.
    if (onGameEnd) onGameEnd();
    co_return;
  }
  Routine GameBegin() override {
    ++gameBegins;
    co_return;
  }
  // Copies the text, because a string_view may not outlive the call.
  void PlayEffectAt(std::string_view s, Vec3) override { sounds.emplace_back(s); }
  void ShowResults(int h, int xp, int s, int c, bool b) override { results = Results{h, xp, s, c, b}; }
  void AddScrap(int) override {}
  void ShakeCamera(float) override {}
};

/// A small configuration: three enemy types (a cannon tank, a machine-gun jeep, a boss), one level.
inline std::shared_ptr<Variables> EnemyVariables() {
  auto v = std::make_shared<Variables>();
  // With the camera offset the view reaches 16 + 6 = 22 units, the distance around which the view
  // tests place their enemies.
  v->screenWidth = 16;
  v->cameraOffset = 6;
  v->coinsInsteadOfEnemiesChance = 0;
  v->coinGroupSize = 5;
  v->coinExtraSpacing = 2;
  v->reviveHealthRestore = 0.5f;
  v->tankDeathForceHpFactorCurve = Curve::Constant(1);
  auto type = [](const char* name, BulletType bullet) {
    EnemyTank t;
    t.name = name;
    t.vehicleTemplate = std::string("vehicles/enemies/") + name;
    t.stats.health = 50;
    t.stats.damage = 10;
    t.stats.acceleration = 300;
    t.stats.maxSpeed = 300;
    t.bullet.type = bullet;
    t.minAngle = 0;
    t.maxAngle = 40;
    // Each entry holds aim, shoot and move seconds. The two differ only in the move time, 0.1 s
    // against 0.3 s.
    t.shots = {{0.4f, 0.2f, 0.1f}, {0.4f, 0.2f, 0.3f}};
    // A predicted miss beyond this holds fire, so a miss of 5 at every angle means no shot.
    t.maxAimDistance = 2;
    t.hasToBeSeenBeforeAttacks = false;
    return t;
  };
  // The order fixes the type numbers 0 to 3 that the tests, the boss lists and the reward lines
  // below use.
  v->enemies = {type("lightTank", BulletType::Cannon), type("gunJeep", BulletType::Small),
                type("goliath", BulletType::Cannon), type("inferno", BulletType::Flame)};
  v->enemies[2].scoreReward = 150;
  v->enemies[3].scoreReward = 200;
  Level level;
  level.name = "Test";
  level.minSpawnDistance = 20;
  level.minSpawnDistanceCurve = Curve::Constant(1);
  level.maxSpawnDistance = 0;
  level.maxSpawnDistanceCurve = Curve::Constant(1);
  level.spawnDistanceCurveCap = 600;
  level.spawnRadius = 28;
  level.maxGroupSize = 0;
  level.extraTankProbabilityCurve = Curve::Constant(0);
  level.extraTankProbabilityDistanceCap = 800;
  level.extraTankSpacing = 4;
  level.spawnRegions = {SpawnRegion{0, {{0, 1}}}};
  level.bosses = {2, 3};
  // Stores two copies, so the level has to be complete by now; later edits to the local variable
  // would not reach them.
  v->levels = {level, level};
  // The reverse of the level's own list, so the first boss is 3 here and 2 there, which shows the
  // list it came from.
  v->bossSpawnOrder = {3, 2};
  v->bossRushDifficultyIncrease = 0.2f;
  for (int i = 0; i < 7; ++i) v->leaderboardTable.leaderboardIds[static_cast<size_t>(i)] = "LB" + std::to_string(i);
  return v;
}

/// A real application (routines, physics) with the director and the level end on a match object.
class EnemyTest : public ::testing::Test {
 protected:
  // Declared first because physics and the driver take it by reference; members are destroyed in
  // reverse order, so it outlives them.
  Application app;
  Physics2D physics{app};
  // Frames last 0.02 s, so Run(0.2f) covers about ten of them.
  HeadlessDriver driver{app, 1.f / 50.f};
  std::shared_ptr<Variables> vars = EnemyVariables();
  FakeMatch match;
  EnemyDirector* director = nullptr;
  LevelEnd* levelEnd = nullptr;

  EnemyTest() {
    // A fixed seed makes random choices repeat from run to run.
    Random::Seed(11);
    std::filesystem::path data = std::filesystem::temp_directory_path() / "vt_enemies_test";
    std::filesystem::create_directories(data);
    // Redirects saved data to a temporary folder before the preferences are reset, so the tests
    // keep away from a real player's saves.
    Paths::SetPersistent(data);
    TankPrefs::Reset();
    Services::ResetToRecording();
    app.GetWorld().CreateScene("Test");
    physics.SetGravity({0, -6.93f});
    Variables::SetInstance(vars);
    match.context = {vars.get(), &physics, nullptr, &PlayerAccount::Saved()};
    // One counter per enemy type, indexed by type number; a test that adds a type must enlarge
    // this too.
    match.state.enemyCountByType.assign(vars->enemies.size(), 0);
    match.root = Node::Create("Match");
    director = match.root->AddComponent<EnemyDirector>();
    director->match = &match;
    // Ignores the requested template, so whatever the director spawns is a probe whose shots can
    // be counted.
    director->vehicleFactory = [this](const std::string&, Node* parent, Vec3 at) -> Vehicle* {
      return Probe(at, parent);
    };
    levelEnd = match.root->AddComponent<LevelEnd>();
    levelEnd->match = &match;
    levelEnd->director = director;
    // The player is parented to the match node, so the node must exist first.
    match.player = Probe({0, 0, 0}, match.root);
  }
  ~EnemyTest() override { TankPrefs::Reset(); }

  /// A probe tank with a turret, full of health, placed at `at`.
  ProbeVehicle* Probe(Vec3 at, Node* parent = nullptr) {
    Node* n = Node::Create("Probe", parent);
    n->SetPosition(at);
    // The enemy logic tests find this child by name to read the aiming angle.
    Node* turret = n->CreateChild("Turret");
    (void)turret;
    auto* v = n->AddComponent<ProbeVehicle>();
    Stats s;
    s.health = 100;
    s.maxSpeed = 2;
    v->SetStats(s);
    return v;
  }

  void RunFrames(int n) { driver.RunFrames(n); }
  void Run(float seconds) { driver.RunSeconds(seconds); }
  void MovePlayerTo(float x) { match.player->GetNode()->SetPosition({x, 0, 0}); }
};

}  // namespace vt::test
