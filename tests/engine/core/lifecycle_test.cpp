/*
 * Checks when components receive their callbacks and when nodes, components and references go
 * away. Recorder components append "name:callback" to a log that the tests compare as a whole or
 * filter with Only. Activation acts at once, while Start waits for the next frame and Destroy for
 * the end of one, so the tests look at the state both before and after running frames.
 */
#include <algorithm>

#include "engine/core/time.h"
#include "test_support.h"

namespace vt {
namespace {

using test::Recorder;
using Log = std::vector<std::string>;

// Returns the names that logged the given callback, in log order. The colon is part of the match,
// so "Update" does not also pick up "FixedUpdate" or "LateUpdate".
std::vector<std::string> Only(const Log& log, const std::string& callback) {
  std::vector<std::string> out;
  for (auto& l : log)
    if (l.ends_with(":" + callback)) out.push_back(l.substr(0, l.find(':')));
  return out;
}

TEST(Lifecycle, CallOrderThroughOneFrame) {
  Log log;  // outlives the application, whose teardown still logs
  Application app;
  HeadlessDriver driver(app, 0.02f);
  Node* root = Node::Create("root");
  root->AddComponent<Recorder>(&log, "root");
  Node* child = root->CreateChild("child");
  child->AddComponent<Recorder>(&log, "child");
  // Awake and OnEnable run inside AddComponent on an active node, before any frame.
  EXPECT_EQ(log, (Log{"root:Awake", "root:OnEnable", "child:Awake", "child:OnEnable"}));

  log.clear();
  driver.RunFrames(1);
  // Start before the first step; one fixed step at 0.02 s frames.
  EXPECT_EQ(log, (Log{"root:Start", "child:Start", "root:FixedUpdate", "child:FixedUpdate", "root:Update",
                      "child:Update", "root:LateUpdate", "child:LateUpdate"}));

  log.clear();
  Destroy(root);
  EXPECT_TRUE(log.empty()) << "destroy is deferred to the end of the frame";
  driver.RunFrames(1);
  EXPECT_EQ(Only(log, "OnDisable").size(), 2u);
  EXPECT_EQ(Only(log, "OnDestroy").size(), 2u);
  // Only the last entry is pinned: the order between the two nodes during teardown is left open.
  EXPECT_EQ(log.back().substr(log.back().find(':')), ":OnDestroy");
}

TEST(Lifecycle, InactiveNodeAwakesOnFirstActivation) {
  Log log;  // outlives the application, whose teardown still logs
  Application app;
  HeadlessDriver driver(app);
  Node* n = Node::Create("n");
  // The node must be inactive before the component is added, otherwise Awake would run inside
  // AddComponent.
  n->SetActive(false);
  n->AddComponent<Recorder>(&log, "n");
  driver.RunFrames(2);
  EXPECT_TRUE(log.empty());
  n->SetActive(true);
  // Activation runs Awake and OnEnable immediately, but Start is still missing until the next
  // frame.
  EXPECT_EQ(log, (Log{"n:Awake", "n:OnEnable"}));
  driver.RunFrames(1);
  EXPECT_EQ(Only(log, "Start").size(), 1u);
  n->SetActive(false);
  n->SetActive(true);
  EXPECT_EQ(Only(log, "Awake").size(), 1u) << "Awake runs once";
  EXPECT_EQ(Only(log, "OnEnable").size(), 2u);
  EXPECT_EQ(Only(log, "Start").size(), 1u) << "Start runs once";
}

TEST(Lifecycle, DisablingParentDisablesChildrenAndStopsTheirRoutines) {
  Log log;  // outlives the application, whose teardown still logs
  Application app;
  HeadlessDriver driver(app);
  Node* parent = Node::Create("parent");
  Node* child = parent->CreateChild("child");
  child->AddComponent<Recorder>(&log, "child");
  auto* host = child->AddComponent<test::Host>();
  int ticks = 0;
  // The counter comes in as a parameter because parameters are copied into the coroutine frame.
  // The captures of a lambda would stay in the lambda object, which may be gone when the routine
  // resumes.
  struct R {
    static Routine Count(int* t) {
      while (true) {
        ++*t;
        co_await Wait::NextFrame();
      }
    }
  };
  RoutineHandle h = host->StartRoutine(R::Count(&ticks));
  driver.RunFrames(3);
  // The routine runs up to its first wait inside StartRoutine, which gives one tick, and three
  // frames add three.
  EXPECT_EQ(ticks, 4);
  log.clear();
  parent->SetActive(false);
  // The child keeps its own flag and is inactive only through its parent.
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_EQ(Only(log, "OnDisable"), (std::vector<std::string>{"child"}));
  EXPECT_FALSE(host->IsRoutineRunning(h));
  driver.RunFrames(3);
  // The handle no longer runs and the count stays at 4, so the routine was stopped and not merely
  // left waiting.
  EXPECT_EQ(ticks, 4);
  EXPECT_TRUE(Only(log, "Update").empty());
  EXPECT_FALSE(host->StartRoutine(R::Count(&ticks)).Valid()) << "an inactive component starts nothing";
}

TEST(Lifecycle, DisabledComponentGetsNoUpdatesButNodeStaysActive) {
  Log log;  // outlives the application, whose teardown still logs
  Application app;
  HeadlessDriver driver(app);
  Node* n = Node::Create("n");
  auto* r = n->AddComponent<Recorder>(&log, "n");
  driver.RunFrames(1);
  r->SetEnabled(false);
  // Drops the update of the first frame, so that what follows shows only the time spent disabled.
  log.clear();
  driver.RunFrames(2);
  EXPECT_TRUE(Only(log, "Update").empty());
  r->SetEnabled(true);
  driver.RunFrames(1);
  EXPECT_EQ(Only(log, "Update").size(), 1u);
}

TEST(Lifecycle, RefTurnsNullAtEndOfFrameOfDestroy) {
  Application app;
  HeadlessDriver driver(app);
  Node* n = Node::Create("n");
  Node* c = n->CreateChild("c");
  auto* comp = c->AddComponent<test::Host>();
  // Holds the node, its child and the child's component, to show that destroying the top node
  // clears references to everything below it.
  Ref<Node> rn(n), rc(c);
  Ref<test::Host> rcomp(comp);
  Destroy(n);
  EXPECT_TRUE(rn) << "still there until the frame ends";
  EXPECT_TRUE(rn->IsDestroyRequested());
  driver.RunFrames(1);
  EXPECT_FALSE(rn);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rcomp);
  EXPECT_TRUE(rn == nullptr);
}

TEST(Lifecycle, DelayedDestroyUsesGameTime) {
  Application app;
  HeadlessDriver driver(app, 0.1f);
  Ref<Node> n(Node::Create("n"));
  Destroy(n.Get(), 0.5f);
  // Four frames of 0.1 s reach 0.4 s, short of the 0.5 s delay. The paused frames add nothing, so
  // a single frame after them completes it.
  driver.RunFrames(4);
  EXPECT_TRUE(n);
  Time::timeScale = 0;
  driver.RunFrames(20);
  EXPECT_TRUE(n) << "paused game time does not run the delay";
  Time::timeScale = 1;
  driver.RunFrames(1);
  EXPECT_FALSE(n);
}

TEST(Lifecycle, DestroyComponentAloneKeepsNode) {
  Log log;  // outlives the application, whose teardown still logs
  Application app;
  HeadlessDriver driver(app);
  Node* n = Node::Create("n");
  auto* r = n->AddComponent<Recorder>(&log, "r");
  Destroy(r);
  driver.RunFrames(1);
  EXPECT_EQ(n->ComponentCount(), 0u);
  EXPECT_EQ(Only(log, "OnDestroy").size(), 1u);
  EXPECT_TRUE(Ref<Node>(n));
}

TEST(Lifecycle, PauseAndQuitReachActiveComponents) {
  Log log;  // outlives the application, whose teardown still logs
  Application app;
  HeadlessDriver driver(app);
  Node::Create("a")->AddComponent<Recorder>(&log, "a");
  driver.RunFrames(1);
  log.clear();
  app.SetPaused(true);
  // Repeating the same state sends nothing, which is why the log holds one Pause.
  app.SetPaused(true);
  app.SetPaused(false);
  app.Quit();
  EXPECT_EQ(log, (Log{"a:Pause", "a:Resume", "a:Quit"}));
  EXPECT_TRUE(app.QuitRequested());
}

TEST(Lifecycle, GetComponentLookups) {
  Application app;
  Node* root = Node::Create("root");
  auto* host = root->AddComponent<test::Host>();
  Node* a = root->CreateChild("a");
  Node* b = a->CreateChild("b");
  auto* deep = b->AddComponent<test::Host>();
  EXPECT_EQ(b->GetComponentInParent<test::Host>(), deep);
  // The search starts at the node itself and then climbs: b finds its own component, while a has
  // none and gets the root's.
  EXPECT_EQ(a->GetComponentInParent<test::Host>(), host);
  EXPECT_EQ(root->GetComponentsInChildren<test::Host>().size(), 2u);
  a->SetActive(false);
  // The root's own component counts as well. The one on b is skipped because its parent a is
  // inactive, unless inactive nodes are asked for.
  EXPECT_EQ(root->GetComponentsInChildren<test::Host>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<test::Host>(true).size(), 2u);
  // The path is relative to the root, and a step that matches no child gives null.
  EXPECT_EQ(root->Find("a/b"), b);
  EXPECT_EQ(root->Find("a/x"), nullptr);
}

}  // namespace
}  // namespace vt
