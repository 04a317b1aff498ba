/*
 * Checks coroutine routines run by a host component: when each kind of wait resumes, what stopping
 * or throwing does to a chain of routines, and how events treat changes made while they are being
 * raised. A started routine runs at once to its first wait, and later frames resume it. Most
 * routine tests share a fixture with frames of 0.1 s, which makes five fixed steps a frame.
 * Results leave the routines through pointers to variables of the test.
 */
#include <memory>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "test_support.h"

namespace vt {
namespace {

// Written by WaitOnce: stage 0 means not started, 1 waiting and 2 resumed. The value -1 marks a
// frame or step that was never recorded.
struct Probe {
  int stage = 0;
  int64_t resumedFrame = -1;
  int64_t resumedStep = -1;
  bool sawPhysicsStep = false;
};

/// Tells whether a physics step ran since the routine suspended (StepPhysics sets it).
struct StepMarker : EngineSystem {
  bool stepped = false;
  bool rendered = false;
  void StepPhysics(float) override { stepped = true; }
  void Render() override { rendered = true; }
};

// Takes the awaiter by value, so it lives in the coroutine frame for as long as the wait lasts.
// One body can then try out every kind of wait.
Routine WaitOnce(Probe* p, WaitAwaiter w) {
  p->stage = 1;
  co_await std::move(w);
  p->stage = 2;
  p->resumedFrame = Time::frameCount;
  p->resumedStep = Time::fixedStepCount;
}

// Members are built in the order of their declaration: the driver needs the application, and the
// host node is created when both exist.
struct Fixture : ::testing::Test {
  Application app;
  HeadlessDriver driver{app, 0.1f};
  test::Host* host = Node::Create("host")->AddComponent<test::Host>();
};

using RoutineWaits = Fixture;

TEST_F(RoutineWaits, SecondsStopsAtTimeScaleZeroRealtimeDoesNot) {
  Probe game, real;
  host->StartRoutine(WaitOnce(&game, Wait::Seconds(0.25f)));
  host->StartRoutine(WaitOnce(&real, Wait::SecondsRealtime(0.25f)));
  Time::timeScale = 0;
  // Five frames give 0.5 s of real time, enough for the realtime wait, while game time stands
  // still. Afterwards two frames reach 0.2 s and the third passes 0.25 s.
  driver.RunFrames(5);
  EXPECT_EQ(game.stage, 1);
  EXPECT_EQ(real.stage, 2);
  Time::timeScale = 1;
  driver.RunFrames(2);
  EXPECT_EQ(game.stage, 1) << "0.2 s of game time is not yet 0.25";
  driver.RunFrames(1);
  EXPECT_EQ(game.stage, 2);
}

TEST_F(RoutineWaits, NextFrameResumesInTheFollowingFrame) {
  Probe p;
  host->StartRoutine(WaitOnce(&p, Wait::NextFrame()));
  EXPECT_EQ(p.stage, 1) << "a started routine runs at once up to its first wait";
  int64_t started = Time::frameCount;
  driver.RunFrames(1);
  EXPECT_EQ(p.stage, 2);
  EXPECT_EQ(p.resumedFrame, started + 1);
}

TEST_F(RoutineWaits, ForFixedUpdateResumesRightAfterAPhysicsStep) {
  StepMarker marker;
  app.AddSystem(&marker);
  Probe p;
  host->StartRoutine(WaitOnce(&p, Wait::ForFixedUpdate()));
  Time::timeScale = 0;
  driver.RunFrames(3);
  EXPECT_EQ(p.stage, 1) << "no physics step at time scale 0";
  Time::timeScale = 1;
  driver.RunFrames(1);  // 0.1 s = five steps; resumes after the first
  EXPECT_EQ(p.stage, 2);
  EXPECT_TRUE(marker.stepped);
  // The wait ends after the first of five steps, so four more have been counted by the time the
  // frame is over.
  EXPECT_EQ(p.resumedStep, Time::fixedStepCount - 4);
}

TEST_F(RoutineWaits, ForEndOfFrameResumesAfterRendering) {
  StepMarker marker;
  app.AddSystem(&marker);
  struct Watch : Component {
    StepMarker* m;
    bool renderedWhenResumed = false;
    Routine Run() {
      co_await Wait::ForEndOfFrame();
      renderedWhenResumed = m->rendered;
    }
    void Update() override {
      // Starts the routine in the second frame only, after the test has cleared the flag that the
      // first frame's rendering set.
      if (Time::frameCount == 2) StartRoutine(Run());
    }
  };
  auto* w = host->GetNode()->AddComponent<Watch>();
  // Must be set before the routine resumes, because Run reads through this pointer.
  w->m = &marker;
  driver.RunFrames(1);
  marker.rendered = false;
  driver.RunFrames(1);
  EXPECT_TRUE(w->renderedWhenResumed);
}

TEST_F(RoutineWaits, UntilPollsOncePerFrameFromTheNextFrame) {
  int polls = 0;
  bool open = false;
  Probe p;
  host->StartRoutine(WaitOnce(&p, Wait::Until([&] {
                                ++polls;
                                return open;
                              })));
  EXPECT_EQ(polls, 0);
  driver.RunFrames(3);
  // Nothing is polled at the start, then once in each frame. The fourth poll finds the condition
  // true and ends the wait, so the count stays at 4.
  EXPECT_EQ(polls, 3);
  open = true;
  driver.RunFrames(1);
  EXPECT_EQ(p.stage, 2);
  driver.RunFrames(2);
  EXPECT_EQ(polls, 4);
}

TEST_F(RoutineWaits, StopInTheMiddleOfAWaitDestroysTheWholeChain) {
  // Counts the coroutine frames that are alive: a local of this type is destroyed with its frame,
  // even when the body never reaches its end.
  struct Tracker {
    int* alive;
    explicit Tracker(int* a) : alive(a) { ++*alive; }
    ~Tracker() { --*alive; }
  };
  struct R {
    static Routine Inner(int* alive, bool* after) {
      Tracker t(alive);
      co_await Wait::Seconds(10);
      *after = true;
    }
    static Routine Outer(int* alive, bool* after) {
      Tracker t(alive);
      co_await Inner(alive, after);
      *after = true;
    }
  };
  int alive = 0;
  bool after = false;
  RoutineHandle h = host->StartRoutine(R::Outer(&alive, &after));
  // The inner routine starts inside the co_await of the outer one, so both frames exist before any
  // frame of the application has run.
  EXPECT_EQ(alive, 2);
  driver.RunFrames(2);
  host->StopRoutine(h);
  EXPECT_EQ(alive, 0) << "both frames destroyed";
  EXPECT_FALSE(host->IsRoutineRunning(h));
  // 200 frames are 20 s, well past the 10 s wait, so a routine that had survived would have set
  // the flag.
  driver.RunFrames(200);
  EXPECT_FALSE(after);
  host->StopRoutine(h);  // a stale handle is harmless
}

TEST_F(RoutineWaits, AwaitingAChildContinuesWhenItFinishes) {
  struct R {
    static Routine Child(std::vector<int>* out) {
      out->push_back(2);
      co_await Wait::NextFrame();
      out->push_back(3);
    }
    static Routine Parent(std::vector<int>* out) {
      out->push_back(1);
      co_await Child(out);
      out->push_back(4);
      co_await Child(out);
      out->push_back(5);
    }
  };
  std::vector<int> out;
  host->StartRoutine(R::Parent(&out));
  // Starting gives 1, 2. The first frame gives 3, 4 and 2, since the second child starts in the
  // same pass, and the second frame gives 3, 5. The third frame has nothing left to resume.
  driver.RunFrames(3);
  EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 4, 2, 3, 5}));
}

TEST_F(RoutineWaits, ARoutineMayStopItselfOrDestroyItsOwner) {
  // Both routines act on themselves while they are running: one stops its own handle, the other
  // destroys the node that owns it.
  struct Self : Component {
    RoutineHandle me;
    int after = 0;
    Routine Run() {
      co_await Wait::NextFrame();
      StopRoutine(me);
      co_await Wait::NextFrame();
      ++after;
    }
    Routine KillOwner() {
      co_await Wait::NextFrame();
      Destroy(GetNode());
      co_await Wait::NextFrame();
      ++after;
    }
  };
  auto* s = Node::Create("s")->AddComponent<Self>();
  // The handle exists only once StartRoutine has returned. Run first waits for a frame, so it does
  // not read the handle before it is set.
  s->me = s->StartRoutine(s->Run());
  s->StartRoutine(s->KillOwner());
  Ref<Self> ref(s);
  driver.RunFrames(5);
  EXPECT_FALSE(ref);
  // Neither the stopped routine nor the one whose owner died may remain in the world's list.
  EXPECT_EQ(World::Current()->Routines().Count(), 0u);
}

TEST_F(RoutineWaits, WaitsResumeInStartOrder) {
  struct R {
    static Routine Tag(std::vector<int>* out, int id) {
      co_await Wait::NextFrame();
      out->push_back(id);
    }
  };
  std::vector<int> out;
  for (int i = 0; i < 5; ++i) host->StartRoutine(R::Tag(&out, i));
  driver.RunFrames(1);
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(RoutineWaits, AnExceptionStopsOnlyThatRoutine) {
  struct R {
    static Routine Throws() {
      co_await Wait::NextFrame();
      throw std::runtime_error("boom");
    }
  };
  LogCapture capture;
  Probe p;
  host->StartRoutine(R::Throws());
  // Started after the throwing routine and still waiting when that one fails, so it shows that the
  // pass goes on for the others.
  host->StartRoutine(WaitOnce(&p, Wait::Seconds(0.15f)));
  driver.RunFrames(3);
  EXPECT_TRUE(capture.Contains("boom"));
  EXPECT_EQ(p.stage, 2);
}

TEST_F(RoutineWaits, ForRoutineWaitsForAStartedRoutine) {
  Probe a;
  RoutineHandle h = host->StartRoutine(WaitOnce(&a, Wait::Seconds(0.3f)));
  struct R {
    static Routine After(RoutineHandle h, int64_t* at) {
      co_await Wait::ForRoutine(h);
      *at = Time::frameCount;
    }
  };
  int64_t at = -1;
  host->StartRoutine(R::After(h, &at));
  driver.RunFrames(6);
  EXPECT_EQ(a.stage, 2);
  // Equality depends on the start order: the waited-for routine was started first, so it has
  // already finished when the other is polled in that frame.
  EXPECT_EQ(at, a.resumedFrame) << "polled in the same pass, after the routine it waits for";
}

TEST(RoutineEvents, ListenersAreAwaitedOneByOne) {
  Application app;
  HeadlessDriver driver(app, 0.1f);
  auto* host = Node::Create("h")->AddComponent<test::Host>();
  RoutineEvent<int> ev;
  std::vector<std::string> out;
  struct R {
    // The name is taken by value, so the coroutine frame owns the string across the wait.
    static Routine Listener(std::vector<std::string>* out, std::string name, float wait, int v) {
      out->push_back(name + " start " + std::to_string(v));
      co_await Wait::Seconds(wait);
      out->push_back(name + " end");
    }
    static Routine Raise(RoutineEvent<int>* ev, std::vector<std::string>* out) {
      co_await ev->Invoke(7);
      out->push_back("raiser continues");
    }
  };
  ev.Subscribe([&](int v) { return R::Listener(&out, "a", 0.3f, v); });
  ev.Subscribe([&](int v) { return R::Listener(&out, "b", 0.1f, v); });
  host->StartRoutine(R::Raise(&ev, &out));
  // The second listener has not started yet: it has to wait until the first has run to its end.
  EXPECT_EQ(out, (std::vector<std::string>{"a start 7"}));
  // The waits add up to 0.4 s, and ten frames give 1 s.
  driver.RunFrames(10);
  EXPECT_EQ(out, (std::vector<std::string>{"a start 7", "a end", "b start 7", "b end", "raiser continues"}));
}

TEST(Events, MulticastAndUnsubscribeDuringRaise) {
  Event<int> ev;
  ev.Invoke(1);  // no listener: nothing happens
  int sum = 0;
  Event<int>::Id second = 0;
  // Captures the id by reference, because it is assigned only after this listener has been
  // subscribed.
  ev.Subscribe([&](int v) {
    sum += v;
    ev.Unsubscribe(second);
  });
  second = ev.Subscribe([&](int v) { sum += 10 * v; });
  // The second listener is removed during this raise but still hears it, giving 2 + 20 = 22. The
  // next raise adds only 1.
  ev.Invoke(2);
  EXPECT_EQ(sum, 22) << "removal applies from the next raise";
  ev.Invoke(1);
  EXPECT_EQ(sum, 23);
}

// Listeners that add others, remove themselves, raise the event again from inside or clear
// it: each raise hears exactly the listeners there when it began.
TEST(Events, ChangesDuringARaiseApplyFromTheNextOne) {
  Event<> ev;
  std::vector<std::string> heard;
  Event<>::Id self = 0, nested = 0;
  bool raisedInside = false;
  ev.Subscribe([&] {
    heard.push_back("a");
    // Lets the nested raise happen once. Without the flag the listener would call itself without
    // end.
    if (!raisedInside) {
      raisedInside = true;
      ev.Unsubscribe(self);
      ev.Subscribe([&] { heard.push_back("late"); });
      ev.Invoke();  // began after the changes: no "b", no "late" yet
    }
  });
  self = ev.Subscribe([&] { heard.push_back("b"); });
  nested = ev.Subscribe([&] { heard.push_back("c"); });
  ev.Invoke();
  // The outer raise logs "a", the nested one "a" and "c", then the outer one goes on with "b" and
  // "c". A listener added in the middle of a raise stays silent in the nested raise as well.
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "a", "c", "b", "c"}));
  // Left are "a", "c" and "late".
  EXPECT_EQ(ev.Count(), 3u);
  heard.clear();
  ev.Invoke();
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "c", "late"}));

  // Cleared from inside: the raise finishes, the next one hears nobody.
  heard.clear();
  ev.Unsubscribe(nested);
  ev.Subscribe([&] { ev.Clear(); });
  ev.Invoke();
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "late"}));
  EXPECT_TRUE(ev.Empty());
  heard.clear();
  ev.Invoke();
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// Stopping a routine must free what its wait owns exactly once, wherever it waits.
TEST_F(RoutineWaits, StoppingFreesWhatTheWaitOwnsOnce) {
  struct R {
    // The parameter keeps a share in the coroutine frame, while the predicate holds just the raw
    // pointer. The value stays 0, so this wait never ends by itself.
    static Routine Until(std::shared_ptr<int> p) {
      int* value = p.get();
      co_await Wait::Until([value] { return *value > 100; });
    }
    // The predicate refers to the parameter in this coroutine's frame, so the frame must outlive
    // the wait. The pointer is never null, so only stopping ends it.
    static Routine Child(std::shared_ptr<int> p) {
      co_await Wait::Until([&p] { return !p; });
      ++*p;
    }
    static Routine Nested(std::shared_ptr<int> p) {
      co_await Child(p);
      ++*p;
    }
  };
  auto owned = std::make_shared<int>(0);
  std::weak_ptr<int> watch = owned;
  RoutineHandle a = host->StartRoutine(R::Until(owned));
  RoutineHandle b = host->StartRoutine(R::Nested(owned));
  // From here on only the coroutine frames keep the integer alive.
  owned.reset();
  driver.RunFrames(2);
  EXPECT_FALSE(watch.expired());
  host->StopRoutine(a);
  host->StopRoutine(b);
  // Expires only when each frame has given up its share, including the child awaited inside the
  // nested routine.
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(World::Current()->Routines().Count(), 0u);
}

TEST_F(RoutineWaits, AChildExceptionReachesTheAwaitingRoutine) {
  struct R {
    static Routine Child() {
      co_await Wait::NextFrame();
      throw std::runtime_error("child failed");
    }
    // The child throws after its wait, in a later frame, yet the exception surfaces at the
    // co_await and the surrounding catch handles it. The text is copied out because the exception
    // object does not outlive the handler.
    static Routine Parent(std::string* out) {
      try {
        co_await Child();
      } catch (const std::exception& e) {
        *out = e.what();
      }
    }
  };
  std::string caught;
  host->StartRoutine(R::Parent(&caught));
  driver.RunFrames(2);
  EXPECT_EQ(caught, "child failed");
}

}  // namespace
}  // namespace vt
