/*
 * Checks particles and trails by ticking an application at 60 frames a second and counting what is
 * alive. Most tests create a system with Make, set its values, start it and advance time with Run;
 * where exact numbers matter, Emit and Simulate are called directly without the frame loop. The
 * last test draws offscreen and reads pixels back. The scene is created before the first node in
 * each case.
 */
#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "render_fixture.h"

namespace vt {
namespace {

// No render system is added here, so these tests cover the simulation alone.
class Particles : public ::testing::Test {
 protected:
  void SetUp() override { app_.GetWorld().CreateScene("Test"); }
  ParticleSystem* Make(bool playOnAwake = false) {
    Node* n = Node::Create("Sparks");
    auto* ps = n->AddComponent<ParticleSystem>();
    // Set after AddComponent has returned, which is early enough because the flag takes effect
    // with the first frame.
    ps->playOnAwake = playOnAwake;
    return ps;
  }
  // Adds a half before truncating, so the time is rounded to the nearest frame: 0.1 s gives 6.5,
  // cut to 6 ticks. Without it a product just under a whole number would lose a frame.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) app_.Tick(1.f / 60);
  }
  Application app_;
};

TEST_F(Particles, RateBurstsAndThePoolLimit) {
  auto* ps = Make();
  ps->rateOverTime = 20;
  ps->startLifetime = 10;
  ps->bursts = {{0.5f, 7, 1, 0.1f}};
  ps->Play();
  Run(1);
  // One second gives 20 from the rate and 7 from the burst, and with a lifetime of 10 s none has
  // died. The slack of one covers rounding at the frame edges.
  EXPECT_NEAR(ps->ParticleCount(), 20 + 7, 1);
  // The pool never grows: asking for more than it holds shows what fits.
  ps->maxParticles = 30;
  // About 27 are alive already, so only about 3 of the 100 fit under the limit of 30.
  ps->Emit(100);
  EXPECT_EQ(ps->ParticleCount(), 30);
  // One set to play on its own starts with its first frame.
  auto* ambient = Make(true);
  EXPECT_FALSE(ambient->IsPlaying());
  Run(0.1f);
  EXPECT_TRUE(ambient->IsPlaying());
}

// The pool holds what the effect can keep alive, not its cap; code that emits more grows it.
TEST_F(Particles, ThePoolIsSizedByWhatTheEffectCanEmit) {
  struct Case {
    const char* what;
    float rate, lifetime;
    std::vector<ParticleSystem::Burst> bursts;
    bool looping;
    int minimum, maximum;  // pool size
  };
  // The minimum is what can be alive at once: 200 a second × 0.5 s = 100; a single burst of 40; 3
  // per one-second loop × 100 s = 300. The last would need 5000 × 5 = 25000 and is held at 1000.
  const Case cases[] = {
      {"a steady stream", 200, 0.5f, {}, true, 100, 104},
      {"one burst (within the room a new effect starts with)", 0, 1, {{0, 40, 1, 0.01f}}, false, 40, 51},
      {"a burst again every loop of a long life", 0, 100, {{0.2f, 3, 1, 0.01f}}, true, 300, 320},
      {"more than the cap allows", 5000, 5, {}, true, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* ps = Make();
    ps->rateOverTime = c.rate;
    ps->startLifetime = c.lifetime;
    ps->bursts = c.bursts;
    ps->looping = c.looping;
    ps->duration = 1;
    ps->Play();
    Run(0.5f);
    EXPECT_GE(ps->PoolSize(), c.minimum);
    EXPECT_LE(ps->PoolSize(), c.maximum);
    ps->Stop(true);
    // For the first two cases 300 is more than the pool held, at most 104 and 51, so it has to
    // grow here.
    ps->Emit(300);
    EXPECT_EQ(ps->ParticleCount(), 300);
  }
}

TEST_F(Particles, NonLoopingStopsAfterItsDurationAndItsParticlesDie) {
  auto* ps = Make();
  ps->looping = false;
  ps->duration = 0.5f;
  ps->rateOverTime = 0;
  ps->bursts = {{0, 5}};
  ps->startLifetime = {1, 1};
  ps->Play();
  Run(0.1f);
  EXPECT_TRUE(ps->IsPlaying());
  EXPECT_EQ(ps->ParticleCount(), 5);
  // Now at 0.7 s: past the duration of 0.5 s, but short of the 1 s the particles live. The next
  // run reaches 1.2 s, when all have expired.
  Run(0.6f);
  EXPECT_FALSE(ps->IsEmitting());
  EXPECT_TRUE(ps->IsPlaying());  // still showing what it emitted
  Run(0.5f);
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(Particles, LoopingRepeatsBurstsAndStopWithClearEmpties) {
  auto* ps = Make();
  ps->duration = 1;
  ps->rateOverTime = 0;
  ps->startLifetime = 100;
  ps->bursts = {{0.2f, 3}};
  ps->Play();
  // Bursts fall at 0.2, 1.2 and 2.2 s and the next would come at 3.2 s, so 3 × 3 = 9. The long
  // lifetime keeps them all alive to the end.
  Run(3.1f);
  EXPECT_EQ(ps->ParticleCount(), 9);
  ps->Stop();
  EXPECT_FALSE(ps->IsEmitting());
  Run(1);
  EXPECT_EQ(ps->ParticleCount(), 9);
  ps->Stop(true);
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(Particles, GravityVelocityOverLifetimeAndColourOverLifetime) {
  auto* ps = Make();
  ps->startSpeed = 0;
  ps->startLifetime = 2;
  ps->gravityModifier = 1;
  ps->velocityOverLifetimeX = 3;
  ps->colorOverLifetimeEnabled = true;
  ps->colorOverLifetime = Gradient::TwoColors(Color::White(), Color::White().WithAlpha(0));
  ps->GetNode()->SetPosition({5, 5, 0});
  ps->Emit(1);
  ps->Simulate(1);
  ASSERT_EQ(ps->ParticleCount(), 1);
  const auto& p = ps->ParticleAt(0);
  EXPECT_NEAR(p.position.x, 8, 1e-3f);   // 3 units a second sideways
  // The limit is 5 − 8.83 = −3.83. One step of a whole second that updates velocity before
  // position ends at 5 − 9.81 = −4.81 and passes; many small steps would fall only about 4.9 and
  // fail.
  EXPECT_LT(p.position.y, 5 - 9.81f * 0.9f);  // fell about g × 1 s
  EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
  // Age 1 of a lifetime of 2 is the middle of the gradient, where alpha is halfway from 1 to 0.
  EXPECT_NEAR(ps->colorOverLifetime.Evaluate(p.age / p.lifetime).a, 0.5f, 1e-3f);
}

TEST_F(Particles, StartRangesStayInsideTheirBounds) {
  auto* ps = Make();
  ps->startSpeed = {2, 4};
  ps->startSize = {0.1f, 0.3f};
  ps->startLifetime = {1, 2};
  ps->shape = ParticleSystem::Shape::Cone;
  ps->shapeAngle = 20;
  ps->Emit(200);
  for (int i = 0; i < ps->ParticleCount(); ++i) {
    const auto& p = ps->ParticleAt(i);
    const float speed = p.velocity.Magnitude();
    ASSERT_GE(speed, 2 - 1e-4f);
    ASSERT_LE(speed, 4 + 1e-4f);
    ASSERT_GE(p.size, 0.1f - 1e-6f);
    ASSERT_LE(p.size, 0.3f + 1e-6f);
    // Inside ±10° of straight up.
    ASSERT_LE(std::abs(std::atan2(p.velocity.x, p.velocity.y)) * 57.3f, 10.01f);
  }
}

TEST(Trail, DropsPointsAsItMovesAndForgetsOldOnes) {
  Application app;
  app.GetWorld().CreateScene("Test");
  Node* n = Node::Create("Missile");
  auto* trail = n->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.5f;
  // Moves 0.25 units a frame, so the minimum distance of 0.5 is reached about every second frame:
  // some 15 points in half a second, which is also how long a point is kept.
  for (int i = 0; i < 30; ++i) {
    n->SetPosition({static_cast<float>(i) * 0.25f, 0, 0});
    app.Tick(1.f / 60);
  }
  EXPECT_GT(trail->PositionCount(), 10);
  for (int i = 0; i < 60; ++i) app.Tick(1.f / 60);  // standing still for a second
  EXPECT_LE(trail->PositionCount(), 1);
}

using test::OffscreenTest;
TEST_F(OffscreenTest, ParticlesDrawWhereTheyAre) {
  Node* n = Node::Create("Puff");
  auto* ps = n->AddComponent<ParticleSystem>();
  // Off, so that the three emitted below are the only particles in the frame statistics.
  ps->playOnAwake = false;
  ps->startSpeed = 0;
  ps->startSize = 1;
  ps->startLifetime = 5;
  ps->startColor = Color(1, 0.5f, 0);
  n->SetPosition({2, 1, 0});
  ps->Emit(3);
  Frame();
  EXPECT_TRUE(Near(PixelAtWorld({2, 1}), Color(1, 0.5f, 0), 0.1f));
  EXPECT_TRUE(Near(PixelAtWorld({0, 0}), Color::Bytes(20, 20, 20)));
  EXPECT_EQ(render_.LastFrameStats().particles, 3);
}

}  // namespace
}  // namespace vt
