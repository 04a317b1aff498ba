#include <algorithm>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/animated_currency_controller.h"
#include "game/ui/count_text.h"

namespace vt {
namespace {

// A controller with a small pool on a canvas, a counter, and the frame stepped by hand.
class FlyingCurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    app.GetWorld().CreateScene("Test");
    Node* root = Node::Create("Canvas");
    root->AddComponent<RectTransform>()->Stretch();
    root->AddComponent<Canvas>();
    Node* n = Node::Create("Flying", root);
    n->AddComponent<RectTransform>()->Stretch();
    controller = n->AddComponent<AnimatedCurrencyController>();
    Node* counterNode = Node::Create("Counter", root);
    counterNode->AddComponent<RectTransform>();
    counterNode->AddComponent<Text>();
    counter = counterNode->AddComponent<CountText>();
    counter->Init(100, 0);
  }
  void Fly(int pool, int count, int perSprite) {
    controller->BuildPool(pool);
    controller->AnimateCurrencies({nullptr, [this](int v) {
                                     arrivals.push_back(v);
                                     counter->Tick(v);
                                   },
                                   count, perSprite, nullptr, nullptr, {0.2f, 0.2f, 0}, {0.9f, 0.9f, 0}});
  }
  void Land() {
    for (int i = 0; i < 200 && controller->InFlight() > 0; ++i) controller->Step(1.f / 60.f);
  }
  Application app;
  AnimatedCurrencyController* controller = nullptr;
  CountText* counter = nullptr;
  std::vector<int> arrivals;
};

TEST_F(FlyingCurrency, TheCounterEndsOnTheExactTotal) {
  struct Case {
    int pool, count, perSprite;
    std::vector<int> pictures;  // what each picture carries, in landing order
  };
  const Case cases[] = {
      {8, 23, 5, {5, 5, 5, 8}},     // the last picture carries the rest
      {8, 3, 5, {3}},               // less than one picture's worth still flies
      {2, 10, 1, {1, 9}},           // a full pool: the last free picture carries the rest
      {64, 60, 1, std::vector<int>(60, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " at " << c.perSprite << " with " << c.pool);
    SetUp();
    arrivals.clear();
    Fly(c.pool, c.count, c.perSprite);
    // Nothing has landed yet: the counter waits for the pictures.
    controller->Step(0.5f);
    EXPECT_EQ(counter->Value(), 100);
    Land();
    std::vector<int> sorted = arrivals, expected = c.pictures;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(counter->Value(), 100 + c.count);
    EXPECT_EQ(controller->FreeCount(), c.pool);
  }
}

TEST_F(FlyingCurrency, CancellingMidFlightReportsNoArrival) {
  Fly(8, 20, 5);
  controller->Step(0.6f);
  ASSERT_EQ(controller->InFlight(), 4);
  AnimatedCurrencyController::CancelAllAnimations();
  Land();
  EXPECT_TRUE(arrivals.empty());
  EXPECT_EQ(counter->Value(), 100);
  EXPECT_EQ(controller->FreeCount(), 8);
}

TEST_F(FlyingCurrency, PicturesLeaveOneAfterAnotherAndArriveAfterTheirFlight) {
  controller->BuildPool(8);
  std::vector<int> departures;
  controller->AnimateCurrencies({[&](int v) { departures.push_back(v); },
                                 [this](int v) { arrivals.push_back(v); },
                                 3, 1, nullptr, nullptr, {0.2f, 0.2f, 0}, {0.9f, 0.9f, 0}});
  // They leave 0.01 s apart and fly 1.25 s each.
  controller->Step(AnimatedCurrencyController::kFlightSeconds + 0.005f);
  EXPECT_TRUE(arrivals.empty());
  controller->Step(0.001f);
  EXPECT_EQ(arrivals.size(), 1u);  // the first left first
  Land();
  EXPECT_EQ(arrivals.size(), 3u);
  // Each picture left once, however many frames it flew.
  EXPECT_EQ(departures, (std::vector<int>{1, 1, 1}));
}

}  // namespace
}  // namespace vt
