// The small scene components: turning while paused, scaling in on every enable, breathing.
#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "game/match/scene_utilities.h"

namespace vt {
namespace {

// The tween system has to be added to the application, so that ticking the application also
// advances the tweens.
struct Rig {
  Application app;
  TweenSystem tweens;
  Rig() {
    app.AddSystem(&tweens);
    app.GetWorld().CreateScene("Test");
  }
};

TEST(SceneUtilities, ConstantRotationTurnsWhilePausedOnlyOnUnscaledTime) {
  for (bool unscaled : {true, false}) {
    Rig rig;
    Node* n = Node::Create("Spinner");
    auto* spin = n->AddComponent<ConstantRotation>();
    spin->rotation = {0, 0, 90};
    spin->useUnscaled = unscaled;
    // Time scale 0 stands for the pause. It is static and outlives the rig, so it is put back to 1
    // at the end of each pass. On unscaled time, 30 ticks of 1/60 s are half a second, and 90
    // degrees a second gives 45.
    Time::timeScale = 0;
    for (int i = 0; i < 30; ++i) rig.app.Tick(1.f / 60.f);
    EXPECT_NEAR(n->LocalEulerAngles().z, unscaled ? 45.f : 0.f, 0.5f) << unscaled;
    Time::timeScale = 1;
  }
}

TEST(SceneUtilities, ScaleOnEnableRestartsFromItsStartEveryTime) {
  Rig rig;
  Node* n = Node::Create("Badge");
  auto* s = n->AddComponent<ScaleOnEnable>();
  s->time = 0.5f;
  for (int i = 0; i < 60; ++i) rig.app.Tick(1.f / 60.f);
  EXPECT_NEAR(n->LocalScale().x, 1, 1e-3f);
  // No tick runs between enabling and the check, so the scale must drop to its start inside the
  // enable itself.
  n->SetActive(false);
  n->SetActive(true);
  EXPECT_NEAR(n->LocalScale().x, 0, 1e-6f);
  for (int i = 0; i < 60; ++i) rig.app.Tick(1.f / 60.f);
  EXPECT_NEAR(n->LocalScale().x, 1, 1e-3f);
}

TEST(SceneUtilities, ConstantScaleAtSpeedTwoBreathesOncePerSecond) {
  Rig rig;
  Node* n = Node::Create("Glow");
  auto* s = n->AddComponent<ConstantScale>();
  s->min = {1, 1, 1};
  s->max = {2, 2, 2};
  // Time × speed is 0.5, 1 and 2 at the three checks: half-way up, at max, and back at min.
  s->speed = 2;
  rig.app.Tick(0.25f);
  EXPECT_NEAR(n->LocalScale().x, 1.5f, 1e-3f);  // half-way up after a quarter second
  rig.app.Tick(0.25f);
  EXPECT_NEAR(n->LocalScale().x, 2.f, 1e-3f);
  rig.app.Tick(0.5f);
  EXPECT_NEAR(n->LocalScale().x, 1.f, 1e-3f);  // back at min after one second
}

}  // namespace
}  // namespace vt
