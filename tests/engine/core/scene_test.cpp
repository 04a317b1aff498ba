/*
 * Checks that additive scene loads and unloads are queued work that finishes as frames run. One
 * test awaits both from a component routine that logs what it sees at each stage, while the other
 * polls the returned operations after single frames. Scene builders are registered first, because
 * a load finds its builder by name.
 */
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "test_support.h"

namespace vt {
namespace {

struct Loader : Component {
  std::vector<std::string> log;
  Routine Run() {
    World* w = World::Current();
    AsyncOperation op = w->LoadSceneAdditive("Level 1");
    // The request only queues the load. The builder has not run yet, so the name is not loaded
    // until the routine resumes after the co_await.
    log.push_back(w->IsLoaded("Level 1") ? "loaded early" : "queued");
    co_await op;
    log.push_back(w->IsLoaded("Level 1") ? "loaded" : "missing");
    Node* marker = w->GetScene("Level 1")->Find("Terrain/Marker");
    log.push_back(marker ? "found marker" : "no marker");
    co_await w->UnloadScene("Level 1");
    log.push_back(w->IsLoaded("Level 1") ? "still loaded" : "unloaded");
  }
};

TEST(Scenes, AdditiveLoadAndUnloadAreAwaitable) {
  Application app;
  HeadlessDriver driver(app);
  World& w = app.GetWorld();
  std::vector<std::string> built;
  w.RegisterScene("Level 1", [&](Scene& s) {
    built.push_back(s.Name());
    Node* terrain = Node::Create("Terrain");  // goes to the scene being built
    terrain->CreateChild("Marker");
  });
  w.CreateScene("Game");
  auto* loader = Node::Create("loader")->AddComponent<Loader>();
  loader->StartRoutine(loader->Run());
  driver.RunFrames(5);
  EXPECT_EQ(loader->log, (std::vector<std::string>{"queued", "loaded", "found marker", "unloaded"}));
  EXPECT_EQ(built, (std::vector<std::string>{"Level 1"}));
  EXPECT_TRUE(w.IsLoaded("Game"));
  EXPECT_EQ(w.GetScene("Game")->RootCount(), 1u) << "the loader stayed in the Game scene";
}

TEST(Scenes, UnloadDestroysItsNodesAndUnknownScenesFailSoftly) {
  Application app;
  HeadlessDriver driver(app);
  World& w = app.GetWorld();
  // Reads false once its node is destroyed, so the same handle proves both that the builder ran
  // and that the unload removed the node.
  Ref<Node> inside;
  w.RegisterScene("Menu", [&](Scene&) { inside = Node::Create("Panel"); });
  AsyncOperation load = w.LoadSceneAdditive("Menu");
  driver.RunFrames(1);
  EXPECT_TRUE(load.IsDone());
  EXPECT_TRUE(inside);
  EXPECT_EQ(inside->GetScene()->Name(), "Menu");
  AsyncOperation unload = w.UnloadScene("Menu");
  driver.RunFrames(1);
  EXPECT_TRUE(unload.IsDone());
  EXPECT_FALSE(inside);

  LogCapture capture;
  // No builder has this name, so the operation completes with a log entry and no scene, and a
  // routine awaiting it would resume.
  AsyncOperation missing = w.LoadSceneAdditive("Nowhere");
  driver.RunFrames(1);
  EXPECT_TRUE(missing.IsDone()) << "a waiting pass must not hang";
  EXPECT_TRUE(capture.Contains("Nowhere"));
  EXPECT_FALSE(w.IsLoaded("Nowhere"));
}

}  // namespace
}  // namespace vt
