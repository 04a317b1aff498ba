// Ten tanks built from their templates drive along flat ground. Each iteration is one frame:
// every tank's throttle and health refresh (the vehicle logic the match runs per frame), then
// the application frame (one physics step, track mesh rebuilds, bar routines). The same
// world's physics step is also timed on its own. Counters are ratios measured in this run:
// "logicOverPhysics" = vehicle logic / physics step, "frameOverPhysics" = whole frame / step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/data/variables.h"
#include "game/vehicles/rigidbody_rotation_constraint.h"
#include "game/vehicles/tank_container.h"
#include "game/vehicles/vehicle_template.h"

namespace {

using namespace vt;
using Clock = std::chrono::steady_clock;

void BM_TenTanksDriving(benchmark::State& state) {
  Application app;
  Physics2D physics(app);
  physics.SetGravity({0, -6.93f});
  app.GetWorld().CreateScene("Bench");
  Node* g = Node::Create("Ground");
  g->SetLayer(LayerMask::NameToLayer("Ground"));
  g->SetPosition({2000, -1, 0});
  g->AddComponent<BoxCollider2D>()->SetSize({5000, 2});
  std::vector<TankContainer*> tanks;
  Stats stats;
  stats.health = 100;
  stats.acceleration = 900;
  stats.maxSpeed = 900;
  stats.brake = 1300;
  for (int i = 0; i < 10; ++i) {
    auto* t = VehicleTemplates::Instantiate("tank" + std::to_string(i % 9), {i * 5.f, 1});
    t->GetNode()->AddComponent<RigidbodyRotationConstraint>();
    t->SetStats(stats);
    tanks.push_back(t);
  }
  for (int i = 0; i < 30; ++i) app.Tick(0.02f);
  double logic = 0, frame = 0, step = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (auto* t : tanks) {
      t->SetMovement(-1);
      t->SetHealth();
    }
    auto t1 = Clock::now();
    app.Tick(0.02f);
    auto t2 = Clock::now();
    physics.StepPhysics(0.02f);
    auto t3 = Clock::now();
    logic += std::chrono::duration<double>(t1 - t0).count();
    frame += std::chrono::duration<double>(t2 - t0).count();
    step += std::chrono::duration<double>(t3 - t2).count();
  }
  state.counters["logicOverPhysics"] = step > 0 ? logic / step : 0;
  state.counters["frameOverPhysics"] = step > 0 ? frame / step : 0;
}
BENCHMARK(BM_TenTanksDriving)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
