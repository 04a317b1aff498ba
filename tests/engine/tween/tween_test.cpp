/*
 * Drives the tween engine by hand: tests start tweens, advance the clock in fixed steps and
 * compare the animated values with those worked out for the same moments. The plain cases read and
 * write a local through a getter and a setter. Others tie tweens to nodes, chain them in a
 * sequence or let an application's frames advance them. Active tweens are static state that
 * outlives a test, so the fixture clears them.
 */
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"

namespace vt {
namespace {

class TweenTest : public ::testing::Test {
 protected:
  // Setters and callbacks capture locals of the test body by reference; a tween left running would
  // write to them after they are gone, in the next test's Step.
  void TearDown() override { Tween::KillAll(); }
  // Both clocks get the same dt, so scaled and unscaled tweens advance alike here.
  static void Step(float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) Tween::Update(dt, dt);
  }
};

// With no target, neither a kill by target nor a destroyed node ends this tween. It holds a
// reference to v, so v must outlive it.
TweenHandle FloatTo(float& v, float end, float seconds, EaseCurve ease = Ease::Linear) {
  return Tween::To(nullptr, [&v] { return v; }, [&v](float x) { v = x; }, end, seconds, ease);
}

TEST_F(TweenTest, AFloatEasesFromItsValueAfterTheDelayAndCompletesOnce) {
  float v = 2;
  int completed = 0, updates = 0;
  FloatTo(v, 6, 1).SetDelay(0.5f).OnComplete([&] { ++completed; }).OnUpdate([&] { ++updates; });
  Step(0.25f);
  EXPECT_EQ(v, 2);
  v = 4;  // the start value is read when the delay ends, not when the tween is made
  Step(0.25f);
  EXPECT_FLOAT_EQ(v, 4);
  // Half of the 1 s move from 4 to 6 gives 5.
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 5);
  Step(0.75f);  // overshooting the end lands exactly on it
  EXPECT_EQ(v, 6);
  EXPECT_EQ(completed, 1);
  // Four steps were taken, but the first ended inside the delay and does not count as an update.
  EXPECT_EQ(updates, 3);
  Step(1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, YoyoLoopsRunBackAndRestartLoopsJumpToTheStart) {
  float yoyo = 0, restart = 0;
  int done = 0;
  FloatTo(yoyo, 10, 1).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++done; });
  FloatTo(restart, 10, 1).SetLoops(3, LoopType::Restart);
  struct Expect {
    float yoyo, restart;
  };
  // On a boundary between loops the value already belongs to the next loop: at 1.0 the restarting
  // tween shows 0, not 10, while the yoyo turns round at 10. Only the last loop stays on its end
  // value, as in the 10 at 3.0.
  const Expect at[] = {{5, 5}, {10, 0}, {5, 5}, {0, 0}, {0, 5}, {0, 10}};
  // Times 0.5, 1.0 (second loop begins), 1.5, 2.0 (yoyo done), 2.5, 3.0 (restart done).
  Step(0.5f);
  EXPECT_FLOAT_EQ(yoyo, at[0].yoyo);
  EXPECT_FLOAT_EQ(restart, at[0].restart);
  Step(0.5f);
  EXPECT_FLOAT_EQ(yoyo, at[1].yoyo);
  EXPECT_FLOAT_EQ(restart, at[1].restart);
  Step(0.5f);
  EXPECT_FLOAT_EQ(yoyo, at[2].yoyo);
  EXPECT_FLOAT_EQ(restart, at[2].restart);
  Step(0.5f);
  EXPECT_FLOAT_EQ(yoyo, at[3].yoyo);
  EXPECT_EQ(done, 1);
  Step(0.5f);
  EXPECT_FLOAT_EQ(restart, at[4].restart);
  Step(0.5f);
  EXPECT_FLOAT_EQ(restart, at[5].restart);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
  float v = 0;
  TweenHandle h = FloatTo(v, 1, 0.2f).SetLoops(-1, LoopType::Yoyo);
  // 101 steps are about 50.5 loops of 0.2 s, so v stops mid-loop, where a further step would
  // visibly move it if Kill had not worked.
  Step(0.1f, 101);
  EXPECT_TRUE(h.IsActive());
  h.Kill();
  EXPECT_FALSE(h.IsActive());
  float before = v;
  Step(0.1f);
  EXPECT_EQ(v, before);
}

TEST_F(TweenTest, VectorsAndColoursTweenPerComponent) {
  Vec2 p{0, 0};
  Color c = Color::Clear();
  Tween::To(nullptr, [&] { return p; }, [&](Vec2 v) { p = v; }, Vec2{4, -8}, 1, Ease::Linear);
  Tween::To(nullptr, [&] { return c; }, [&](Color v) { c = v; }, Color::White(), 1, Ease::Linear);
  // A quarter of the way: (4, -8) × 0.25 = (1, -2), and alpha rises from 0 with the other
  // channels.
  Step(0.25f);
  EXPECT_EQ(p, (Vec2{1, -2}));
  EXPECT_EQ(c, (Color{0.25f, 0.25f, 0.25f, 0.25f}));
}

TEST_F(TweenTest, ASequenceChainsAppendsJoinsIntervalsAndCallbacks) {
  float a = 0, b = 0;
  std::vector<std::string> log;
  TweenHandle seq = Tween::Sequence();
  // Timeline: a moves from 0 to 1 s with b beside it until 0.5, the interval lasts until 1.5, the
  // callback runs there, and the second move takes 1.5 to 2.5.
  seq.Append(FloatTo(a, 1, 1))
      .Join(FloatTo(b, 2, 0.5f))
      .AppendInterval(0.5f)
      .AppendCallback([&] { log.push_back("mid@" + std::to_string(a)); })
      .Append(FloatTo(a, 3, 1).OnComplete([&] { log.push_back("second"); }))
      .OnComplete([&] { log.push_back("done"); });
  EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(b, 2);
  Step(1.0f);  // 1.5: first move done, interval over, callback ran
  EXPECT_FLOAT_EQ(a, 1);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "mid@1.000000");
  Step(0.5f);  // the second move starts from where the first ended
  EXPECT_FLOAT_EQ(a, 2);
  Step(0.5f);
  EXPECT_FLOAT_EQ(a, 3);
  // The last child and the sequence end in the same step; the child's callback comes first.
  EXPECT_EQ(log, (std::vector<std::string>{"mid@1.000000", "second", "done"}));
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, JoinStartsWithTheLastItemAndChildDelaysShiftTheirPlace) {
  float a = 0, b = 0, c = 0;
  TweenHandle seq = Tween::Sequence();
  // The interval and a fill 0 to 1, c runs from 0 to 0.5, and b is placed at 1 but moves from 1.5
  // to 2.5, so its delay counts towards the duration.
  seq.AppendInterval(1).Join(FloatTo(a, 1, 1)).Append(FloatTo(b, 1, 1).SetDelay(0.5f)).Insert(0, FloatTo(c, 1, 0.5f));
  EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(a, 0.5f);  // joined the interval at 0, not placed after it
  EXPECT_FLOAT_EQ(c, 1);
  Step(1.25f);  // 1.75: b waits out its delay until 1.5
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_FLOAT_EQ(b, 0.25f);
}

TEST_F(TweenTest, KillByTargetStopsOrCompletesOnlyThatTargetsTweens) {
  Application app;
  Node* n1 = Node::Create("n1");
  Node* n2 = Node::Create("n2");
  int done1 = 0, done2 = 0;
  Tween::Scale(n1, {2, 2, 2}, 1, Ease::Linear).OnComplete([&] { ++done1; });
  Tween::LocalMove(n2, {10, 0, 0}, 1, Ease::Linear).OnComplete([&] { ++done2; });
  Step(0.5f);
  EXPECT_TRUE(Tween::IsTweening(n1));
  // Killing without completing leaves the scale halfway between 1 and 2 and skips OnComplete;
  // passing true, as below for n2, jumps to the end value and calls it. The result is the number
  // of tweens killed.
  EXPECT_EQ(Tween::Kill(n1, false), 1);
  EXPECT_EQ(n1->LocalScale(), (Vec3{1.5f, 1.5f, 1.5f}));
  EXPECT_EQ(done1, 0);
  EXPECT_FALSE(Tween::IsTweening(n1));
  EXPECT_TRUE(Tween::IsTweening(n2));
  EXPECT_EQ(Tween::Kill(n2, true), 1);
  EXPECT_EQ(n2->LocalPosition(), (Vec3{10, 0, 0}));
  EXPECT_EQ(done2, 1);
}

TEST_F(TweenTest, ADestroyedTargetIsNeverTouchedAgain) {
  Application app;
  Node* node = Node::Create("wrench");
  int writes = 0, completed = 0;
  bool destroyed = false;
  Tween::To(
      node, [node] { return node->LocalScale().x; },
      [&, node](float x) {
        EXPECT_FALSE(destroyed) << "setter ran on a destroyed node";
        ++writes;
        node->SetLocalScale({x, x, 1});
      },
      2.f, 1, Ease::Linear)
      .OnComplete([&] { ++completed; });
  TweenHandle seq = Tween::Sequence();
  seq.Append(Tween::Scale(node, {3, 3, 3}, 0.5f)).AppendInterval(1);
  Step(0.25f);
  EXPECT_EQ(writes, 1);
  Destroy(node);
  app.Tick(0);  // the destroy takes effect at the end of the frame
  destroyed = true;
  // Two more seconds outlast both the 0.75 s left of the single tween and the 1.25 s left of the
  // sequence.
  Step(0.25f, 8);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(seq.IsActive());  // the sequence ran its course without touching the node
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPausedThroughTheTweenSystem) {
  Application app;
  TweenSystem tweens;
  app.AddSystem(&tweens);
  float scaled = 0, unscaled = 0;
  FloatTo(scaled, 1, 0.5f);
  FloatTo(unscaled, 1, 0.5f).SetUpdate(true);
  Time::timeScale = 0;
  // Fifteen frames are 0.25 s, half of the unscaled tween's 0.5 s.
  for (int i = 0; i < 15; ++i) app.Tick(1.f / 60.f);
  EXPECT_EQ(scaled, 0);
  EXPECT_NEAR(unscaled, 0.5f, 1e-4f);
  // The time scale is static: the rest of this test needs it running, and so do later tests.
  Time::timeScale = 1;
  for (int i = 0; i < 30; ++i) app.Tick(1.f / 60.f);
  EXPECT_NEAR(scaled, 1, 1e-4f);
  EXPECT_EQ(unscaled, 1);
}

TEST_F(TweenTest, ACallbackMayKillItsOwnTweenOrSequence) {
  float v = 0;
  int later = 0;
  // Declared before they are assigned because the lambdas capture them by reference; by the time
  // Update calls the lambdas, they hold the real handles.
  TweenHandle tween, seq;
  tween = FloatTo(v, 1, 1).OnUpdate([&] { tween.Kill(); });
  seq = Tween::Sequence();
  seq.AppendCallback([&] { seq.Kill(); }).AppendCallback([&] { ++later; }).AppendInterval(1);
  Step(0.1f);
  EXPECT_FLOAT_EQ(v, 0.1f);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_FALSE(seq.IsActive());
  // Both callbacks sit at time 0, yet the kill in the first keeps the second from running.
  EXPECT_EQ(later, 0);
  Step(0.1f);
  EXPECT_FLOAT_EQ(v, 0.1f);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, ATweenStartedFromOnCompleteBeginsWithTheNextUpdate) {
  float v = 0;
  int calls = 0;
  Tween::DelayedCall(0.5f, [&] {
    ++calls;
    FloatTo(v, 1, 0.5f);
  });
  Step(0.5f);
  EXPECT_EQ(calls, 1);
  // The new tween gets no share of the step that created it; the next 0.25 s is half its length.
  EXPECT_EQ(v, 0);
  Step(0.25f);
  EXPECT_FLOAT_EQ(v, 0.5f);
}

}  // namespace
}  // namespace vt
