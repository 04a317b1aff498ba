// One physics step of a busy match-sized world: 50 tanks on two motor-driven wheel joints
// each (150 bodies, 100 joints) and 50 loose crates, 200 dynamic bodies in all. The same
// world is stepped through Physics2D (build queue, step, write-back to nodes, post-step
// hooks, contact delivery) and, as a copy, on a bare b2World. The counter "ratio" is the
// wrapper's time over the bare world's, measured step for step in the same run.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <map>

#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/physics/physics.h"

namespace {

using namespace vt;

void BuildMatch(Physics2D& physics) {
  int ground = LayerMask::NameToLayer("Ground");
  int tank = LayerMask::NameToLayer("PlayerTank");
  Node* g = Node::Create("Ground");
  g->SetLayer(ground);
  g->SetPosition({900, -0.5f, 0});
  auto* floor = g->AddComponent<BoxCollider2D>();
  floor->SetSize({2000, 1});
  floor->SetFriction(1);
  for (int i = 0; i < 50; ++i) {
    Node* chassis = Node::Create("Tank");
    chassis->SetLayer(tank);
    chassis->SetPosition({i * 5.f, 0.9f, 0});
    chassis->AddComponent<Rigidbody2D>()->SetMass(2);
    chassis->AddComponent<BoxCollider2D>()->SetSize({2, 0.4f});
    for (float side : {-0.8f, 0.8f}) {
      Node* w = chassis->CreateChild("Wheel");
      w->SetLayer(tank);
      w->SetLocalPosition({side, -0.45f, 0});
      w->AddComponent<Rigidbody2D>()->SetMass(0.5f);
      auto* c = w->AddComponent<CircleCollider2D>();
      c->SetRadius(0.35f);
      c->SetFriction(1);
      auto* j = chassis->AddComponent<WheelJoint2D>();
      j->SetConnectedBody(w->GetComponent<Rigidbody2D>());
      j->SetAnchor({side, -0.45f});
      j->SetConnectedAnchor({0, 0});
      j->SetSuspension({0.7f, 4, 90});
      j->SetMotor({-360.f - static_cast<float>(i % 5) * 40.f, 40});
    }
    // A crate riding on each tank keeps contacts busy.
    Node* crate = Node::Create("Crate");
    crate->SetPosition({i * 5.f, 1.6f, 0});
    crate->AddComponent<Rigidbody2D>()->SetMass(0.3f);
    crate->AddComponent<BoxCollider2D>()->SetSize({0.6f, 0.6f});
  }
  physics.Flush();
}

// A bare copy of the wrapper's world: same bodies, shapes, masses, filters and joints.
void CopyWorld(b2World& from, b2World& to) {
  // Box2D lists the newest first; copy oldest first so both worlds hold them in one order.
  std::vector<b2Body*> bodies;
  for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) bodies.insert(bodies.begin(), b);
  std::map<b2Body*, b2Body*> map;
  for (b2Body* b : bodies) {
    b2BodyDef def;
    def.type = b->GetType();
    def.position = b->GetPosition();
    def.angle = b->GetAngle();
    def.linearVelocity = b->GetLinearVelocity();
    def.angularVelocity = b->GetAngularVelocity();
    def.gravityScale = b->GetGravityScale();
    def.linearDamping = b->GetLinearDamping();
    def.angularDamping = b->GetAngularDamping();
    def.fixedRotation = b->IsFixedRotation();
    def.bullet = b->IsBullet();
    b2Body* nb = to.CreateBody(&def);
    std::vector<b2Fixture*> fixtures;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) fixtures.insert(fixtures.begin(), f);
    for (b2Fixture* f : fixtures) {
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.density = f->GetDensity();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.isSensor = f->IsSensor();
      // The layers in use are below 16, so Box2D's own bits can carry the same matrix.
      auto* owner = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
      int layer = owner ? owner->Layer() : 0;
      fd.filter.categoryBits = static_cast<uint16>(1u << layer);
      fd.filter.maskBits = static_cast<uint16>(PhysicsLayers::CollisionMask(layer) & 0xFFFFu);
      nb->CreateFixture(&fd);
    }
    b2MassData md;
    b->GetMassData(&md);
    if (def.type == b2_dynamicBody) nb->SetMassData(&md);
    map[b] = nb;
  }
  std::vector<b2Joint*> joints;
  for (b2Joint* j = from.GetJointList(); j; j = j->GetNext()) joints.insert(joints.begin(), j);
  for (b2Joint* j : joints) {
    auto* w = static_cast<b2WheelJoint*>(j);
    b2WheelJointDef def;
    def.bodyA = map[w->GetBodyA()];
    def.bodyB = map[w->GetBodyB()];
    def.localAnchorA = w->GetLocalAnchorA();
    def.localAnchorB = w->GetLocalAnchorB();
    def.localAxisA = w->GetLocalAxisA();
    def.enableMotor = w->IsMotorEnabled();
    def.motorSpeed = w->GetMotorSpeed();
    def.maxMotorTorque = w->GetMaxMotorTorque();
    def.stiffness = w->GetStiffness();
    def.damping = w->GetDamping();
    def.enableLimit = w->IsLimitEnabled();
    def.lowerTranslation = w->GetLowerLimit();
    def.upperTranslation = w->GetUpperLimit();
    def.collideConnected = w->GetCollideConnected();
    to.CreateJoint(&def);
  }
}

void BM_StepWrapperVsRaw(benchmark::State& state) {
  Application app;
  Physics2D physics(app);
  app.GetWorld().CreateScene("Bench");
  BuildMatch(physics);
  b2World raw(physics.B2World()->GetGravity());
  CopyWorld(*physics.B2World(), raw);
  const float dt = 0.02f;
  using Clock = std::chrono::steady_clock;
  Clock::duration wrapped{}, bare{};
  // Let the tanks settle and drive off before measuring.
  for (int i = 0; i < 50; ++i) {
    physics.StepPhysics(dt);
    physics.DispatchContacts();
    raw.Step(dt, physics.VelocityIterations(), physics.PositionIterations());
  }
  for (auto _ : state) {
    auto t0 = Clock::now();
    physics.StepPhysics(dt);
    physics.DispatchContacts();
    auto t1 = Clock::now();
    raw.Step(dt, physics.VelocityIterations(), physics.PositionIterations());
    auto t2 = Clock::now();
    wrapped += t1 - t0;
    bare += t2 - t1;
  }
  double w = std::chrono::duration<double>(wrapped).count(), r = std::chrono::duration<double>(bare).count();
  state.counters["ratio"] = w / r;
  state.counters["wrapper_us"] = benchmark::Counter(w * 1e6 / static_cast<double>(state.iterations()));
  state.counters["raw_us"] = benchmark::Counter(r * 1e6 / static_cast<double>(state.iterations()));
  state.counters["bodies"] = physics.BodyCount();
  state.counters["joints"] = physics.JointCount();
  state.counters["contacts"] = physics.B2World()->GetContactCount();
  state.counters["raw_contacts"] = raw.GetContactCount();
}
BENCHMARK(BM_StepWrapperVsRaw)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The queries a match makes every step: dust rays, flame circle casts, blast circles.
void BM_Queries(benchmark::State& state) {
  Application app;
  Physics2D physics(app);
  app.GetWorld().CreateScene("Bench");
  BuildMatch(physics);
  for (int i = 0; i < 50; ++i) physics.StepPhysics(0.02f);
  std::vector<RaycastHit2D> hits;
  std::vector<Collider2D*> found;
  int ground = LayerMask::GetMask("Ground");
  int x = 0;
  for (auto _ : state) {
    float fx = static_cast<float>(x++ % 250);
    physics.Raycast({fx, 1}, {0, -1}, 2, ground, hits);
    physics.CircleCast({fx, 1}, 1.5f, {1, 0}, 10, LayerMask::kEverything, hits);
    physics.OverlapCircle({fx, 0.5f}, 2, LayerMask::kEverything, found);
    benchmark::DoNotOptimize(hits.size() + found.size());
  }
  state.SetItemsProcessed(state.iterations() * 3);
  state.SetLabel("items = queries (ray, circle cast, overlap)");
}
BENCHMARK(BM_Queries);

}  // namespace

BENCHMARK_MAIN();
