/*
 * Plays a whole first stage without a screen, using real bullets, weapons and vehicle destruction
 * on top of the fake match. StageMatch joins the enemy side and the combat side over one shared
 * state, and StagePlayer drives and fires in place of a person. StageRun::Play builds this world,
 * steps it frame by frame, starts the end routine once the player or the boss is dead, and returns
 * the figures as a StageResult. A normal run makes one short check that the pieces work together,
 * while an environment variable turns the test into a balance table.
 */
#include <algorithm>
#include <cfloat>
#include <cstdlib>

#include "engine/core/time.h"
#include "game/combat/bullet_system.h"
#include "game/combat/combat_match.h"
#include "game/combat/scripted_gunner.h"
#include "game/combat/vehicle_destruction.h"
#include "game/combat/weapon.h"
#include "game/save/player_data_manager.h"
#include "game/vehicles/rigidbody_rotation_constraint.h"
#include "game/vehicles/vehicle_template.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace vt::test {
namespace {

/// The fake match with the combat side real: bullets, weapons, destruction and payouts.
class StageMatch : public FakeMatch, public CombatMatch {
 public:
  BulletSystem* bullets = nullptr;
  VehicleDestruction* destruction = nullptr;

  GameMode Mode() const override { return FakeMatch::Mode(); }
  bool LowEndDevice() const override { return false; }
  const Level& CurrentLevel() const override { return Variables::instance().CurrentLevel(); }
  Vehicle* PlayerVehicle() const override { return FakeMatch::PlayerVehicle(); }
  MatchState& State() override { return state; }
  const MatchState& State() const override { return state; }
  const MatchContext& Context() const override { return context; }
  // The boss counts as one more enemy after the regular ones. With three enemies and a boss the
  // count is 4 and the boss has index 3. EnemyVehicle and EnemySettings must keep the same order.
  int EnemyCount() const override { return static_cast<int>(state.enemies.size()) + (state.boss ? 1 : 0); }
  Vehicle* EnemyVehicle(int i) const override {
    if (i < static_cast<int>(state.enemies.size())) return state.enemies[static_cast<size_t>(i)].vehicleContainer.Get();
    // Null is a normal answer here, since the boss record may exist before its vehicle. Callers
    // have to check.
    return state.boss ? state.boss->vehicleContainer.Get() : nullptr;
  }
  const EnemyTank* EnemySettings(int i) const override {
    if (i < static_cast<int>(state.enemies.size())) return state.enemies[static_cast<size_t>(i)].settings;
    return state.boss ? state.boss->settings : nullptr;
  }
  Node* MatchNode() override { return root; }
  void AddCameraShake(Vec2) override {}
  void AddCameraOffset(Vec2) override {}
  void FollowWithCamera(Node*) override {}
  void ScoreAdded(int) override {}
  void AnimateGameCoins(int, Node*) override {}
  // Naming the base class makes this a direct call, so it runs the EnemyMatch code and does not
  // come back to this override.
  void ArmEnemy(Vehicle& v, Enemy& record, int index) override { EnemyMatch::ArmEnemy(v, record, index); }
  bool IsFiring(const Vehicle& v) const override { return EnemyMatch::IsFiring(v); }
  float PredictMiss(const BulletDefinition& d, Vec3 s, Vec3 dir, int mask, Vehicle* t) override {
    return bullets->PredictTrajectory(d, s, dir, mask, t);
  }
  void DestroyVehicle(Vehicle& v, float f, bool fade) override { destruction->DestroyVehicle(v, f, fade); }
};

/// The scripted test player on the starter tank. Its barrel is fixed, so it aims by moving:
/// towards +x while the road is clear or its shell would fall short of the nearest enemy ahead,
/// back when the shell would fly over it, and the trigger held while the shell lands on it.
class StagePlayer : public Component {
 public:
  ScriptedGunner* gunner = nullptr;
  BulletSystem* bullets = nullptr;
  CombatMatch* match = nullptr;
  // Only ever grows, so backing off does not move the limit that is measured from it.
  float furthest = 0;
  void Update() override {
    auto* v = GetComponent<Vehicle>();
    auto* w = GetComponent<Weapon>();
    // The player may be dead or without a weapon for some frames, so the pieces are looked up and
    // checked anew on each update.
    if (!v || v->CurrentHealth <= 0 || !w || !w->turretMarker) return;
    const float x = v->GetNode()->Position().x;
    Vehicle* target = nullptr;
    for (int i = 0, n = match->EnemyCount(); i < n; ++i) {
      Vehicle* e = match->EnemyVehicle(i);
      if (!e || e->CurrentHealth <= 0) continue;
      const float d = e->GetNode()->Position().x - x;
      // Looks from 3 units behind to 30 ahead and keeps the nearest. With enemies at -5, 8 and 20
      // the one at 8 is taken.
      if (d > -3 && d < 30 && (!target || d < target->GetNode()->Position().x - x)) target = e;
    }
    // Negative movement drives towards +x, so without a target, or with a shot that falls short,
    // the player advances.
    float movement = -1;
    if (target) {
      Node* m = w->turretMarker.Get();
      const int mask = LayerMask::GetMask("Ground", "EnemyTankMain") | w->hitMask;
      // The result is a signed distance from the target, and FLT_MAX means there is no usable
      // value. The checks below must rule that out first, or it would read as a huge overshoot.
      const float miss = bullets->PredictTrajectory(*w->BulletDef, m->Position(), m->Right(), mask, target);
      if (miss != FLT_MAX && miss > 1) movement = 1;           // over it: back off
      else if (miss != FLT_MAX && miss > -1) movement = 0;    // on it: hold
    }
    // The back wall follows 50 units behind the furthest point reached.
    furthest = std::max(furthest, x);
    // Stops the retreat 2 units before the wall. With a furthest point of 100 the wall is at 50
    // and backing off ends below 52.
    if (movement > 0 && x < furthest - 48) movement = 0;
    v->SetMovement(movement);
    v->Shoot(gunner->OnTarget());
  }
};

// When neither bossDefeated nor died is set, the time ran out first.
struct StageResult {
  float seconds = 0;
  bool bossDefeated = false, died = false;
  int kills = 0, spawned = 0, shells = 0;
  float distance = 0;
};

class StageRun : public ::testing::Test {
 protected:
  Application app;
  Physics2D physics{app};
  // Fixed steps of 1/60 second, which is why Play turns seconds into frames with a factor of 60.
  HeadlessDriver driver{app, 1.f / 60.f};
  Variables shipped = Variables::LoadFromAssets();

  // Builds a fresh world for one run and takes it down again, so runs can follow one another in a
  // single test. The seed is set first, before anything draws a random number.
  StageResult Play(int level, unsigned seed, float maxSeconds) {
    Random::Seed(seed);
    std::filesystem::path data = std::filesystem::temp_directory_path() / "vt_stage_run";
    std::filesystem::create_directories(data);
    Paths::SetPersistent(data);
    TankPrefs::Reset();
    Services::ResetToRecording();
    // A copy for each run, so that the chosen level is not written into the loaded configuration.
    auto vars = std::make_shared<Variables>(shipped);
    vars->SelectedLevel = level;
    Variables::SetInstance(vars);
    physics.SetGravity({0, vars->gravity()});
    Node* ground = Node::Create("Ground");
    ground->SetLayer(LayerMask::NameToLayer("Ground"));
    // The collider is 2 high and centred at -1, so its top is at y = 0. It reaches from x = -200
    // to 3000.
    ground->SetPosition({1400, -1, 0});
    ground->AddComponent<BoxCollider2D>()->SetSize({3200, 2});

    StageMatch match;
    match.root = Node::Create("Match");
    match.state.enemyCountByType.assign(vars->enemies.size(), 0);
    match.state.nextBossKillCount = EnemyDirector::GetBossKillCount(GameMode::Adventure, 0);
    match.state.stageDifficultyMultiplier = 1 + vars->stageDifficultyAddition;
    match.state.nextSpawnPosition = vars->GetRandomEnemySpawnOffset(0) + 10;
    match.bullets = match.root->AddComponent<BulletSystem>();
    // The context stores the bullet system pointer, so that component has to be added first.
    match.context = {vars.get(), &physics, match.bullets, &PlayerAccount::Saved()};
    // Tanks come first and enemies after them, so an enemy's definition sits at its own index plus
    // the number of tanks. The pointers lead into vars, which must outlive the bullet system's use
    // of them.
    std::vector<const BulletDefinition*> defs;
    for (const Tank& t : vars->tanks) defs.push_back(&t.bullet);
    for (const EnemyTank& e : vars->enemies) defs.push_back(&e.bullet);
    match.bullets->Setup(&match, defs, match.root, 4);
    match.destruction = match.root->AddComponent<VehicleDestruction>();
    match.destruction->match = &match;
    auto* director = match.root->AddComponent<EnemyDirector>();
    director->match = &match;
    auto* end = match.root->AddComponent<LevelEnd>();
    end->match = &match;
    end->director = director;

    TankContainer* player = VehicleTemplates::Instantiate("vehicles/tank0", {0, 1.5f}, match.root);
    player->world = &match;
    player->GetNode()->AddComponent<RigidbodyRotationConstraint>();
    player->SetStats(vars->tanks[0].progression.GetStep(0, 14));
    Weapon* w = Weapon::Equip(*player, vars->tanks[0].bullet, 0, match.bullets, &match);
    w->followVehicleTrigger = true;
    auto* gunner = player->GetNode()->AddComponent<ScriptedGunner>();
    gunner->match = &match;
    gunner->bullets = match.bullets;
    // Turned off as a component because StagePlayer asks it for OnTarget and pulls the trigger
    // itself.
    gunner->SetEnabled(false);
    auto* driverComponent = player->GetNode()->AddComponent<StagePlayer>();
    driverComponent->gunner = gunner;
    driverComponent->bullets = match.bullets;
    driverComponent->match = &match;
    match.player = player;

    StageResult r;
    const int maxFrames = static_cast<int>(maxSeconds * 60);
    bool ending = false;
    // The results end the loop, not the death itself, so the end routine gets the frames it needs.
    for (int f = 0; f < maxFrames && !match.results; ++f) {
      driver.RunFrames(1);
      director->UpdateEnemies();
      // Once the ending has begun it must not be started again. Skipping the rest also freezes the
      // time at the frame that decided the fight.
      if (ending) continue;
      const bool playerDead = !match.player || match.player->CurrentHealth <= 0;
      // A boss that is announced but has no vehicle yet must not be taken for a dead one.
      const bool bossDead = match.state.boss && match.state.boss->vehicleContainer && match.state.boss->vehicleContainer->CurrentHealth <= 0;
      if (playerDead || bossDead) {
        ending = true;
        end->StartRoutine(end->EndLevel());
      }
      r.seconds = static_cast<float>(f + 1) / 60.f;
    }
    r.bossDefeated = match.results && match.results->bossDefeated;
    r.died = match.results && !match.results->bossDefeated;
    r.kills = match.state.enemiesKilled;
    r.spawned = match.state.enemiesSpawned;
    // If the player is gone, distance and shells keep their value of 0.
    if (match.player) {
      r.distance = match.player->GetNode()->Position().x;
      if (auto* pw = match.player->GetNode()->GetComponent<Weapon>()) r.shells = pw->projectilesLaunched;
    }
    if (std::getenv("VT_STAGE_DEBUG"))
      std::printf("  shells %d, player x %.1f health %.0f spawned %d next spawn %.1f boss %d\n",
                  match.player && match.player->GetNode()->GetComponent<Weapon>()
                      ? match.player->GetNode()->GetComponent<Weapon>()->projectilesLaunched : -1,
                  match.player ? match.player->GetNode()->Position().x : -1.f,
                  match.player ? match.player->CurrentHealth : -1.f, match.state.enemiesSpawned, match.state.nextSpawnPosition, match.state.boss ? 1 : 0);
    Destroy(match.root);
    Destroy(ground);
    // One more frame while match still exists, because the components hold pointers to this local
    // object.
    driver.RunFrames(1);
    TankPrefs::Reset();
    return r;
  }
};

// The first balance reading: the starter tank at level 0 plays the first stage of a level on
// flat ground. VT_STAGE_RUNS=N plays every level N times and prints the table.
TEST_F(StageRun, TheStarterTankPlaysAStage) {
  const char* env = std::getenv("VT_STAGE_RUNS");
  // Text that is not a number gives 0 and so leads to the short check.
  const int runs = env ? std::atoi(env) : 0;
  if (runs <= 0) {
    // The pieces work together: the road fills, the player drives and fires, enemies fight back.
    const StageResult r = Play(0, 1, 40);
    EXPECT_GT(r.distance, 50);
    EXPECT_GE(r.spawned, 2);
    EXPECT_GE(r.shells, 1);
    return;
  }
  // The table has no expectations, so a lost stage shows in the figures and does not fail the
  // test.
  for (int level = 0; level < static_cast<int>(shipped.levels.size()); ++level) {
    int wins = 0, deaths = 0;
    float winSeconds = 0;
    for (int i = 0; i < runs; ++i) {
      // Every level gets the same seeds, 100 and up, and at most 300 seconds or 18000 frames a
      // run.
      const StageResult r = Play(level, static_cast<unsigned>(100 + i), 300);
      wins += r.bossDefeated;
      deaths += r.died;
      // Times of lost runs stay out of the mean, which is divided by the wins alone and guarded
      // against zero wins.
      if (r.bossDefeated) winSeconds += r.seconds;
      std::printf("level %d run %d: %s after %.0f s, %d kills, %d spawned, %d shells, %.0f units\n", level, i,
                  r.bossDefeated ? "boss defeated" : r.died ? "died" : "timeout", r.seconds, r.kills, r.spawned,
                  r.shells, r.distance);
    }
    std::printf("level %d: %d/%d boss defeated (mean %.0f s), %d died\n", level, wins, runs,
                wins ? winSeconds / static_cast<float>(wins) : 0.f, deaths);
  }
}

}  // namespace
}  // namespace vt::test
