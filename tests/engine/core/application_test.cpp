/*
 * Checks how frame time becomes fixed steps, how seeded random draws behave, and how node
 * transforms combine. The step tests drive an Application either through HeadlessDriver or by
 * calling Tick, and read the result from a counting component. Time and Random are used through
 * static members, so each test sets the scale or seed it depends on.
 */
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "test_support.h"

namespace vt {
namespace {

// Counts both callbacks separately, since a frame may run no fixed step or several.
struct StepCounter : Component {
  int steps = 0;
  int frames = 0;
  void FixedUpdate() override { ++steps; }
  void Update() override { ++frames; }
};

TEST(FixedStep, AccumulatorFollowsTheTimeScale) {
  // One second of real time at 0.02 s a step gives 50 steps at scale 1 and 25 at scale 0.5. Frames
  // are counted alike at every scale.
  struct Case {
    float timeScale;
    int frames;
    int expectedSteps;
  };
  // 60 frames of 1/60 s = one second of real time.
  for (Case c : {Case{0.f, 60, 0}, Case{0.5f, 60, 25}, Case{1.f, 60, 50}}) {
    Application app;
    HeadlessDriver driver(app, 1.f / 60.f);
    auto* counter = Node::Create("c")->AddComponent<StepCounter>();
    Time::timeScale = c.timeScale;
    driver.RunFrames(c.frames);
    // One step of tolerance allows for rounding when 1/60 s is added up 60 times.
    EXPECT_NEAR(counter->steps, c.expectedSteps, 1) << "time scale " << c.timeScale;
    EXPECT_EQ(counter->frames, c.frames);
    EXPECT_NEAR(Time::time, c.timeScale, 1e-3);
    EXPECT_NEAR(Time::unscaledTime, 1.0, 1e-3);
  }
}

TEST(FixedStep, CatchUpIsCappedAtEightSteps) {
  Application app;
  auto* counter = Node::Create("c")->AddComponent<StepCounter>();
  app.Tick(1.0f);  // a one-second hitch would be 50 steps
  EXPECT_EQ(counter->steps, Application::kMaxFixedStepsPerFrame);
  app.Tick(0.02f);
  // If the 42 steps left over were kept, this tick would run eight more and reach 16, past the
  // limit of 10.
  EXPECT_LE(counter->steps, Application::kMaxFixedStepsPerFrame + 2) << "the backlog is dropped";
}

TEST(RandomDraws, IntegerRangesExcludeTheMaximum) {
  Random::Seed(42);
  // Indexed by the drawn value itself, so slot 0 stays unused. The range assertions come before
  // the increment and keep the index inside the array.
  int seen[4] = {};
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(1, 4);
    ASSERT_GE(v, 1);
    ASSERT_LT(v, 4);
    ++seen[v];
  }
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
  EXPECT_GT(seen[3], 0);
  // An empty range returns its bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
  for (int i = 0; i < 1000; ++i) {
    float f = Random::Range(-1.f, 1.f);
    ASSERT_GE(f, -1.f);
    // Unlike the integer form, the float form may return its maximum.
    ASSERT_LE(f, 1.f);
  }
}

TEST(RandomDraws, SameSeedSameSequence) {
  Random::Seed(7);
  std::vector<int> a, b;
  for (int i = 0; i < 20; ++i) a.push_back(Random::Range(0, 1000));
  Random::Seed(7);
  for (int i = 0; i < 20; ++i) b.push_back(Random::Range(0, 1000));
  EXPECT_EQ(a, b);
  std::vector<int> two{1, 2};
  int swapped = 0;
  for (int i = 0; i < 200; ++i) {
    // Each round shuffles a fresh copy, so about 100 of 200 swaps are expected. The seed above
    // makes the count repeatable.
    std::vector<int> t = two;
    Random::Shuffle(t);
    swapped += t[0] == 2;
  }
  EXPECT_GT(swapped, 50);
  EXPECT_LT(swapped, 150);
}

TEST(Transforms, HierarchyMirrorAndReparenting) {
  Application app;
  Node* parent = Node::Create("parent");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalEulerAngles({0, 0, 90});
  Node* child = parent->CreateChild("child");
  child->SetLocalPosition({1, 0, 0});
  // The parent's quarter turn takes (1, 0) to (0, 1), and its position then moves that to (10, 1).
  EXPECT_NEAR(child->Position().x, 10, 1e-5);
  EXPECT_NEAR(child->Position().y, 1, 1e-5);
  EXPECT_NEAR(child->Rotation2D(), 90, 1e-3);

  // y = 180 mirrors: a point ahead of the parent lands behind it.
  parent->SetLocalEulerAngles({0, 180, 0});
  EXPECT_NEAR(child->Position().x, 9, 1e-5);
  parent->SetLocalEulerAngles({0, 0, 0});

  Node* other = Node::Create("other");
  other->SetLocalPosition({-5, 2, 0});
  other->SetLocalScale({2, 2, 1});
  child->SetParent(other, true);
  // With true the world position (11, 0) is kept, so the local x becomes (11 - (-5)) / 2 = 8 under
  // the doubled scale.
  EXPECT_NEAR(child->Position().x, 11, 1e-4);
  EXPECT_NEAR(child->Position().y, 0, 1e-4);
  EXPECT_NEAR(child->LocalPosition().x, 8, 1e-4);
  EXPECT_NEAR(child->LossyScale().x, 1, 1e-5);
  Vec3 back = child->InverseTransformPoint(child->TransformPoint({0.5f, 0.25f, 0}));
  EXPECT_NEAR(back.x, 0.5f, 1e-5);
  EXPECT_NEAR(back.y, 0.25f, 1e-5);
}

}  // namespace
}  // namespace vt
