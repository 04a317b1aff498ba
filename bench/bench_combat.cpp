// One busy match frame of combat: 12 enemy tanks, 40 shells in flight (relaunched as they
// burst, so pools, explosions and radius rings keep turning over), 3 machine guns holding
// their triggers and 60 loose scrap pieces, on flat ground in a real physics world.
// Counters: "allocsPerFrame" (global operator new calls per frame in steady state, counted by
// the shared allocation counter), "ratio", the combat frame's cost over the same world with every
// weapon idle, and "frameOverWorldStep", the combat frame over the time Box2D's own step of
// that same world took inside it, both measured in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/platform/paths.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/bullet_system.h"
#include "game/combat/combat_match.h"
#include "game/combat/pickups.h"
#include "game/combat/vehicle_destruction.h"
#include "game/combat/weapon.h"
#include "game/data/variables.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/allocation_counter.h"


namespace {

using namespace vt;

// The smallest match the combat code can run against: Scene fills the fields and the overrides
// hand them back. All enemies share the one EnemyTank. EnemyVehicle does not check its index, so
// callers must stay below EnemyCount. The camera, score and coin hooks do nothing, which keeps
// their cost out of the figures.
struct BenchMatch : CombatMatch {
  Level level;
  Vehicle* player = nullptr;
  std::vector<Vehicle*> enemies;
  EnemyTank type;
  Node* node = nullptr;
  MatchState state;
  MatchContext context;
  GameMode Mode() const override { return GameMode::Adventure; }
  const Level& CurrentLevel() const override { return level; }
  Vehicle* PlayerVehicle() const override { return player; }
  int EnemyCount() const override { return static_cast<int>(enemies.size()); }
  Vehicle* EnemyVehicle(int i) const override { return enemies[static_cast<size_t>(i)]; }
  const EnemyTank* EnemySettings(int) const override { return &type; }
  Node* MatchNode() override { return node; }
  void AddCameraShake(Vec2) override {}
  void AddCameraOffset(Vec2) override {}
  void FollowWithCamera(Node*) override {}
  MatchState& State() override { return state; }
  const MatchState& State() const override { return state; }
  const MatchContext& Context() const override { return context; }
  void ScoreAdded(int) override {}
  void AnimateGameCoins(int, Node*) override {}
};

// Builds a tank of one body and one box. Health of 1e9 against hits of 10 or 20 means tens of
// millions of hits to kill one, so the number of tanks holds for the whole run. The muzzle sits
// 1.2 ahead of the centre while the box ends at 0.8, so it lies 0.4 clear of the tank's own
// collider.
Vehicle* Box(const char* name, float x, float y, const char* layer) {
  Node* n = Node::Create(name);
  n->SetLayer(LayerMask::NameToLayer(layer));
  n->SetPosition({x, y, 0});
  auto* body = n->AddComponent<Rigidbody2D>();
  body->SetMass(2);
  auto* c = n->AddComponent<BoxCollider2D>();
  c->SetSize({1.6f, 1});
  auto* v = n->AddComponent<Vehicle>();
  v->rigidbodies.push_back(body);
  v->collider2Ds.push_back(c);
  Stats s;
  s.health = 1e9f;
  s.damage = 20;
  s.reloadTime = 1;
  v->SetStats(s);
  Node* m = n->CreateChild("Muzzle");
  m->SetLayer(n->Layer());
  m->SetLocalPosition({1.2f, 0.3f, 0});
  return v;
}

// Member order matters: physics is built from app, so app must be declared first and is destroyed
// last. The two bullet definitions live here because the bullet system and the shell records are
// given their addresses.
struct Scene {
  Application app;
  Physics2D physics{app};
  BenchMatch match;
  BulletSystem* bullets = nullptr;
  std::shared_ptr<Variables> vars;
  std::vector<Weapon*> guns;
  BulletDefinition shell, gun;
  Vehicle* player = nullptr;

  // The fixed seed restarts the same random sequence for each Scene, so runs with different parts
  // switched on draw their launches from the same numbers.
  Scene() {
    Random::Seed(3);
    Paths::SetPersistent(std::filesystem::temp_directory_path() / "vt_bench_combat");
    app.GetWorld().CreateScene("Bench");
    physics.SetGravity({0, -6.93f});
    // The match context below takes a raw pointer to these variables; this shared pointer keeps
    // them alive as long as the Scene.
    vars = std::make_shared<Variables>(Variables::LoadFromAssets());
    Variables::SetInstance(vars);
    Node* g = Node::Create("Ground");
    g->SetLayer(LayerMask::NameToLayer("Ground"));
    // Centre at -1 and height 2 put the surface at y = 0, spanning x from -150 to 250. Tanks one
    // unit high placed at 0.5 therefore start resting on it.
    g->SetPosition({50, -1, 0});
    g->AddComponent<BoxCollider2D>()->SetSize({400, 2});
    match.node = Node::Create("Match");
    bullets = match.node->AddComponent<BulletSystem>();
    match.context = {vars.get(), &physics, bullets, nullptr};
    match.node->AddComponent<VehicleDestruction>()->match = &match;
    shell.type = BulletType::Cannon;
    shell.bulletTemplate = "bullets/cannonShell";
    shell.damageRange = 3;
    gun.type = BulletType::Small;
    gun.warmupTime = 0.35f;
    gun.shootTime = 0.08f;
    gun.maxDistance = 24;
    gun.damageRange = 0;
    gun.recoil = 30;
    // The shell is listed first, and KeepShellsFlying relies on that when it uses index 0.
    // Changing the order here means changing the index there.
    bullets->Setup(&match, {&shell, &gun}, match.node, 50);
    player = Box("Player", 0, 0.5f, "PlayerTank");
    match.player = player;
    for (int i = 0; i < 12; ++i) match.enemies.push_back(Box("Enemy", 10.f + 4.f * static_cast<float>(i), 0.5f, "EnemyTankMain"));
    for (int i = 0; i < 3; ++i) {
      Vehicle* v = i == 0 ? player : Box("Gunner", -4.f - 4.f * static_cast<float>(i), 0.5f, "PlayerTank");
      guns.push_back(Weapon::Equip(*v, gun, 1, bullets, &match));
      // Run sets the trigger itself through Shoot on each frame, so the gun must not take it from
      // its vehicle.
      guns.back()->followVehicleTrigger = false;
    }
    for (int i = 0; i < 60; ++i) {
      Node* s = Node::Create("Scrap");
      s->SetLayer(LayerMask::NameToLayer("Scrap"));
      // Two rows of 30: piece 0 is at (5, 0.3), piece 29 at x = 54.3, and piece 30 starts the
      // upper row at (5, 0.8).
      s->SetPosition({5.f + static_cast<float>(i % 30) * 1.7f, 0.3f + static_cast<float>(i / 30) * 0.5f, 0});
      s->AddComponent<Rigidbody2D>()->SetMass(0.3f);
      s->AddComponent<BoxCollider2D>()->SetSize({0.4f, 0.2f});
      s->AddComponent<SpriteRenderer>();
      s->AddComponent<Scrap>()->SetActive(ScrapMode::FadeOnCollision);
    }
  }

  // Tops the live count back up to 40 by launching shells by hand, without a cannon. The loop ends
  // because each AddBullet raises the count; an empty result from the pool ends it early, and the
  // next frame tries again.
  void KeepShellsFlying() {
    while (bullets->LiveCount() < 40) {
      BulletObject o = bullets->GetBullet(0);
      if (!o) return;
      Node* b = o.bullet.Get();
      b->SetLayer(LayerMask::NameToLayer("Bullet"));
      // Dropping from 6 to 12 up at speed 2 under gravity 6.93 takes about 1.1 to 1.6 seconds to
      // reach the ground, so launches stay spread over time instead of bursting together.
      b->SetPosition({Random::Range(5.f, 45.f), Random::Range(6.f, 12.f), 0});
      if (auto* s = b->GetComponentInChildren<SpriteRenderer>(true)) s->SetEnabled(true);
      b->SetActive(true);
      auto* body = b->GetComponent<Rigidbody2D>();
      body->SetSimulated(true);
      body->SetPosition(b->Position().xy());
      body->SetVelocity({Random::Range(-3.f, 3.f), -2});
      // The record is filled in completely before AddBullet hands it to the system, and only then
      // attached to the node's container.
      Bullet* r = bullets->NewRecord();
      r->transform = b;
      r->definition = &shell;
      r->owner = player->GetNode();
      r->damage = 10;
      r->startX = b->Position().x;
      r->bulletObject = o;
      r->cacheIndex = 0;
      r->hitMask = LayerMask::GetMask("PlayerTankRight", "EnemyTankPassable");
      bullets->AddBullet(r);
      b->GetComponent<BulletContainer>()->Attach(r);
    }
  }

};

// What a frame costs and allocates in steady state with the given parts of the fight on.
struct Measure {
  double seconds = 0;
  double stepSeconds = 0;  // of those, inside b2World::Step
  double allocs = 0;
};
// Each call builds its own Scene, so nothing carries over from another configuration. Launching
// shells and setting triggers count towards the frame time; idle runs still call Shoot, with
// false.
Measure Run(bool shells, bool guns, int frames) {
  Scene scene;
  auto frame = [&] {
    for (Weapon* w : scene.guns) w->Shoot(guns);
    if (shells) scene.KeepShellsFlying();
    scene.app.Tick(1.f / 60.f);
  };
  for (int i = 0; i < 600; ++i) frame();  // pools, routines and scratch lists reach their peak
  long before = vt::test::AllocationCount();
  // The step time is a running total, so only its growth over the measured frames is used.
  const double stepBefore = scene.physics.WorldStepSeconds();
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame();
  Measure m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
  m.stepSeconds = (scene.physics.WorldStepSeconds() - stepBefore) / frames;
  m.allocs = static_cast<double>(vt::test::AllocationCount() - before) / frames;
  return m;
}

// Shells and guns are also run apart, so a rise in allocations can be traced to one of them. A
// combat frame of 0.9 ms over an idle one of 0.6 ms gives a ratio of 1.5.
void BM_CombatFrame(benchmark::State& state) {
  Measure idle{}, combat{}, shellsOnly{}, gunsOnly{};
  for (auto _ : state) {
    idle = Run(false, false, 600);
    shellsOnly = Run(true, false, 600);
    gunsOnly = Run(false, true, 600);
    combat = Run(true, true, 600);
  }
  state.counters["frameMs"] = combat.seconds * 1e3;
  state.counters["idleFrameMs"] = idle.seconds * 1e3;
  state.counters["ratio"] = idle.seconds > 0 ? combat.seconds / idle.seconds : 0;
  state.counters["frameOverWorldStep"] = combat.stepSeconds > 0 ? combat.seconds / combat.stepSeconds : 0;
  state.counters["allocsPerFrame"] = combat.allocs;
  state.counters["allocsIdle"] = idle.allocs;
  state.counters["allocsShells"] = shellsOnly.allocs;
  state.counters["allocsGuns"] = gunsOnly.allocs;
}
// One iteration already ticks 4 × 1200 = 4800 frames, half of them warm-up. The benchmark's own
// time covers all of that, so read the counters for the cost of a frame.
BENCHMARK(BM_CombatFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
