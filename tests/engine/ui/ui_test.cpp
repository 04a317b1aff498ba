/*
 * Exercises the UI on the offscreen surface: rectangle layout, canvas scaling, click routing,
 * scrolling, image fill, text and grids. Tests build a small tree under the fixture's canvas, run
 * frames so that layout and injected input take effect, and then compare rectangles, counters or
 * pixels with values worked out by hand. ScrollTest extends the fixture with a masked view over
 * wider content. Screen size is static state, so the test that changes it puts it back.
 */
#include "engine/render/screen.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace vt {
namespace {

using test::UITest;

// Alpha is not compared; the tolerance applies to each colour channel on its own.
bool Near(Color a, Color b, float tol = 0.08f) {
  return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

TEST_F(UITest, RectanglesFollowAnchorsPivotAndScale) {
  // Where the anchors coincide, the size is the size itself; where they are apart, it is added to
  // the span between them. In the fourth case -40 and -20 on a full stretch give 1280 - 40 = 1240
  // by 720 - 20 = 700, centred at (20, 10). In the third, the top-right corner sits at (1270,
  // 710), so the lower-left is (1170, 670).
  struct Case {
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Rect expect;  // canvas units, origin bottom-left
  } cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310, 200, 100}},
      {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 50}, {10, 20, 50, 50}},
      {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, {1170, 670, 100, 40}},
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1240, 700}},
      {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 640, 1280, 80}},
  };
  for (const auto& c : cases) {
    auto* rt = Panel(canvas_->GetNode(), "P", {}, {});
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->sizeDelta = c.size;
    rt->SetAnchoredPosition(c.pos);
    // Computes the rectangles at once, without running a frame.
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(rt->CanvasRect(), c.expect);
    Destroy(rt->GetNode());
    Frame();
  }
  // A parent's scale scales its children about the parent's pivot.
  auto* parent = Panel(canvas_->GetNode(), "Parent", {0, 0}, {200, 200});
  auto* child = Panel(parent->GetNode(), "Child", {50, 0}, {20, 20});
  parent->GetNode()->SetLocalScale({2, 2, 1});
  Canvas::ForceUpdateCanvases();
  // Doubling moves the child's centre from 50 to 100 right of the parent's pivot at (640, 360) and
  // its size from 20 to 40; subtracting half of that gives the lower-left corner.
  EXPECT_EQ(child->CanvasRect(), (Rect{640 + 100 - 20, 360 - 20, 40, 40}));
}

TEST_F(UITest, CanvasScalesWithTheShorterSide) {
  struct Case {
    int w, h;
    float scale;
  } cases[] = {{1280, 720, 1}, {1920, 1080, 1.5f}, {2560, 1080, 1.5f}, {1024, 768, 768.f / 720}, {640, 360, 0.5f}};
  for (const auto& c : cases) {
    // Before "::" only types and namespaces are looked up, so this names the engine's Screen class
    // and not the fixture's method of the same name.
    Screen::width = c.w;
    Screen::height = c.h;
    // The scale is the shorter side divided by 720: 2560 × 1080 gives 1080 / 720 = 1.5, the same
    // as 1920 × 1080, and the extra width becomes more canvas units.
    EXPECT_FLOAT_EQ(canvas_->ScaleFactor(), c.scale);
    EXPECT_FLOAT_EQ(canvas_->Size().y, c.h / c.scale);
  }
  // Put back because these are static and the fixture's pixel positions assume 1280 × 720.
  Screen::width = 1280;
  Screen::height = 720;
}

TEST_F(UITest, ClickReachesOnlyTheTopMostInteractableButton) {
  // Two overlapping buttons on one canvas (the later sibling is on top) and one on a canvas
  // with a higher sorting order.
  int lower = 0, upper = 0, overlay = 0;
  // This button covers x -100 to 100 from the centre and the next one 0 to 200, so they overlap
  // between 0 and 100.
  auto* a = Panel(canvas_->GetNode(), "Lower", {0, 0}, {200, 200});
  a->GetNode()->AddComponent<Button>()->onClick.Subscribe([&] { ++lower; });
  auto* b = Panel(canvas_->GetNode(), "Upper", {100, 0}, {200, 200});
  b->GetNode()->AddComponent<Button>()->onClick.Subscribe([&] { ++upper; });
  Canvas* top = MakeCanvas("Popup", 10);
  auto* c = Panel(top->GetNode(), "Overlay", {-150, 0}, {100, 100});
  auto* overlayButton = c->GetNode()->AddComponent<Button>();
  overlayButton->onClick.Subscribe([&] { ++overlay; });
  Frame();

  Tap(test::UITest::Screen({50, 0}));  // under both siblings
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 1);
  Tap(test::UITest::Screen({-80, 0}));  // the lower sibling only
  EXPECT_EQ(lower, 1);
  Tap(test::UITest::Screen({-120, 0}));  // lower sibling under the popup canvas
  EXPECT_EQ(overlay, 1);
  EXPECT_EQ(lower, 1);
  // A popup button that is not interactable swallows the click: nothing under it fires.
  overlayButton->interactable = false;
  Tap(test::UITest::Screen({-120, 0}));
  EXPECT_EQ(overlay, 1);
  EXPECT_EQ(lower, 1);
  Tap(test::UITest::Screen({400, 0}));  // nothing there
  // Each button has fired once by now; the tap on empty space adds nothing.
  EXPECT_EQ(lower + upper + overlay, 3);
}

TEST_F(UITest, CanvasGroupsGateAndPassClicks) {
  int under = 0, inside = 0;
  auto* below = Panel(canvas_->GetNode(), "Below", {0, 0}, {300, 300});
  below->GetNode()->AddComponent<Button>()->onClick.Subscribe([&] { ++under; });
  // Created after "Below", the menu lies on top of it, and its button shares the same centre. A
  // tap there is over both buttons, so only the group's flags decide who gets it.
  Node* menu = canvas_->GetNode()->CreateChild("Menu");
  auto* menuRt = menu->AddComponent<RectTransform>();
  menuRt->Stretch();
  auto* group = menu->AddComponent<CanvasGroup>();
  auto* btn = Panel(menu, "Inside", {0, 0}, {100, 100});
  btn->GetNode()->AddComponent<Button>()->onClick.Subscribe([&] { ++inside; });
  Frame();
  struct Case {
    bool interactable, blocks;
    int inside, under;
  } cases[] = {
      {true, true, 1, 0},    // the menu's button takes it
      {false, true, 0, 0},   // a disabled menu blocks what is below it
      {false, false, 0, 1},  // a group that lets pointers through reaches the button below
  };
  for (const auto& c : cases) {
    // Reset per case, because the expected numbers are clicks for one tap and not running totals.
    inside = under = 0;
    group->interactable = c.interactable;
    group->blocksRaycasts = c.blocks;
    Tap(test::UITest::Screen({0, 0}));
    EXPECT_EQ(inside, c.inside) << c.interactable << c.blocks;
    EXPECT_EQ(under, c.under) << c.interactable << c.blocks;
  }
}

TEST_F(UITest, PressedLookAndReleaseOutsideDoesNotClick) {
  int clicks = 0;
  auto* rt = Panel(canvas_->GetNode(), "Fire", {0, 0}, {100, 100});
  auto* button = rt->GetNode()->AddComponent<Button>();
  button->onClick.Subscribe([&] { ++clicks; });
  Frame();
  // Press, move and release each get their own frame, so the button sees them as separate steps.
  Input::InjectPointer(3, test::UITest::Screen({0, 0}), true);  // a finger
  Frame();
  EXPECT_TRUE(button->IsPressed());
  // The pressed look goes into stateTint, apart from the image's own colour.
  EXPECT_EQ(rt->GetNode()->GetComponent<Image>()->stateTint, button->pressedColor);
  Input::InjectPointer(3, test::UITest::Screen({300, 0}), true);
  Frame();
  // The finger is lifted 300 units from the centre, outside the 100-unit button, so the press ends
  // without a click.
  Input::InjectPointer(3, test::UITest::Screen({300, 0}), false);
  Frame();
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(rt->GetNode()->GetComponent<Image>()->stateTint, button->normalColor);
  // Click fires onClick directly, with no pointer involved.
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(clicks, 1);
}

// A view 400 wide masks content 1200 wide, which leaves 800 units to scroll.
class ScrollTest : public UITest {
 protected:
  void SetUp() override {
    // Must come first: it creates the canvas that everything below hangs from.
    UITest::SetUp();
    view_ = Panel(canvas_->GetNode(), "Scroll", {0, 0}, {400, 300}, Color(0.2f, 0.2f, 0.2f));
    view_->GetNode()->AddComponent<RectMask>();
    scroll_ = view_->GetNode()->AddComponent<ScrollRect>();
    scroll_->vertical = false;
    content_ = Panel(view_->GetNode(), "Content", {0, 0}, {1200, 300}, Color(0.3f, 0.6f, 0.9f));
    // Anchor and pivot on the left edge line the content up with the view's left side at position
    // 0; scrolling moves it left from there.
    content_->anchorMin = content_->anchorMax = {0, 0.5f};
    content_->pivot = {0, 0.5f};
    scroll_->content = content_;
    auto* item = Panel(content_->GetNode(), "Item", {-400, 0}, {100, 100}, Color(1, 0.8f, 0));
    item->GetNode()->AddComponent<Button>()->onClick.Subscribe([this] { ++itemClicks_; });
    // Lays everything out once, so that the tests start from settled rectangles.
    Frame();
  }
  RectTransform* view_ = nullptr;
  RectTransform* content_ = nullptr;
  ScrollRect* scroll_ = nullptr;
  int itemClicks_ = 0;
};

TEST_F(ScrollTest, DragMovesTheNormalisedPositionAndReportsVelocity) {
  EXPECT_FLOAT_EQ(scroll_->NormalizedPosition().x, 0);
  // Press on the item inside the content and drag left 200 pixels over five frames.
  Vec2 p = test::UITest::Screen({-150, 0});
  // The press gets a frame of its own before the pointer moves, so the drag has a starting point.
  Input::InjectPointer(Input::kMouseId, p, true);
  Frame();
  for (int i = 0; i < 5; ++i) {
    p.x -= 40;
    Input::InjectPointer(Input::kMouseId, p, true);
    Frame();
  }
  EXPECT_TRUE(scroll_->IsDragging());
  // The press became a drag once past the threshold: the 10-pixel threshold is not lost.
  EXPECT_NEAR(scroll_->NormalizedPosition().x, 200.f / 800.f, 1e-3f);
  // Forty units a frame at 60 frames a second is about 2400 units a second; the sign is negative
  // because the content moves left.
  EXPECT_LT(scroll_->Velocity().x, -100);
  Input::InjectPointer(Input::kMouseId, p, false);
  Frame();
  EXPECT_FALSE(scroll_->IsDragging());
  EXPECT_EQ(itemClicks_, 0);
  // It coasts on, slowing, and stays inside the content.
  const float released = scroll_->NormalizedPosition().x;
  // Four seconds of frames, by the end of which the coasting must have stopped completely.
  for (int i = 0; i < 240; ++i) Frame();
  EXPECT_GT(scroll_->NormalizedPosition().x, released);
  EXPECT_LE(scroll_->NormalizedPosition().x, 1);
  EXPECT_EQ(scroll_->Velocity(), (Vec2{}));
  render_.SaveScreenshot(ShotDir() / "scroll.png");
}

TEST_F(ScrollTest, PositionIsClampedAndSettable) {
  scroll_->SetNormalizedPosition({1, 0});
  Frame();
  EXPECT_FLOAT_EQ(scroll_->NormalizedPosition().x, 1);
  // At position 1 the right edges meet: the view covers x 440 to 840, so the content starts at
  // -360.
  EXPECT_FLOAT_EQ(content_->CanvasRect().x + 1200, view_->CanvasRect().x + 400);
  scroll_->SetHorizontalNormalizedPosition(0.5f);
  Frame();
  EXPECT_NEAR(scroll_->NormalizedPosition().x, 0.5f, 1e-4f);
  // Dragging far past the end stops at the end.
  Vec2 p = test::UITest::Screen({0, 0});
  Input::InjectPointer(Input::kMouseId, p, true);
  Frame();
  // From the middle only 400 units are left to scroll, so a drag of 2000 must be cut off at 1.
  Input::InjectPointer(Input::kMouseId, p + Vec2{-2000, 0}, true);
  Frame();
  EXPECT_FLOAT_EQ(scroll_->NormalizedPosition().x, 1);
  Input::InjectPointer(Input::kMouseId, p + Vec2{-2000, 0}, false);
  Frame();
  // The item outside the mask cannot be clicked where it is hidden.
  scroll_->SetNormalizedPosition({0, 0});
  Frame();
  Tap(test::UITest::Screen({-400 + 50 - 200 - 150, 0}));
  EXPECT_EQ(itemClicks_, 0);
}

TEST_F(UITest, ImageFillHalfDrawsHalf) {
  auto* rt = Panel(canvas_->GetNode(), "Bar", {0, 0}, {400, 100}, Color(0, 1, 0));
  auto* img = rt->GetNode()->GetComponent<Image>();
  // The bar covers x 440 to 840, so half of it ends at 640; the samples at 635 and 645 sit just
  // either side of that edge.
  img->fillAmount = 0.5f;
  Frame();
  EXPECT_TRUE(Near(render_.ReadPixel(640 - 150, 360), Color(0, 1, 0)));
  EXPECT_TRUE(Near(render_.ReadPixel(640 - 5, 360), Color(0, 1, 0)));
  EXPECT_TRUE(Near(render_.ReadPixel(640 + 5, 360), Color::Black()));
  EXPECT_TRUE(Near(render_.ReadPixel(640 + 150, 360), Color::Black()));
  render_.SaveScreenshot(ShotDir() / "image_fill.png");
  img->fillOrigin = Image::FillOrigin::Right;
  // From the right, a quarter is 100 pixels, from 740 to 840: 790 is filled and 690 is not.
  img->fillAmount = 0.25f;
  Frame();
  EXPECT_TRUE(Near(render_.ReadPixel(640 + 150, 360), Color(0, 1, 0)));
  EXPECT_TRUE(Near(render_.ReadPixel(640 + 50, 360), Color::Black()));
  // A sprite image fills the same way, and a canvas group fades it.
  img->sprite = Sprite::Load("test/red_square");
  // White leaves the sprite's own red unchanged; the earlier green would have tinted it.
  img->color = Color::White();
  img->fillAmount = 1;
  Frame();
  const Color full = render_.ReadPixel(640, 360);
  EXPECT_TRUE(Near(full, Color(1, 0, 0))) << full.r << " " << full.g << " " << full.b;
  auto* group = canvas_->GetNode()->AddComponent<CanvasGroup>();
  // Half alpha over the black background halves the red to 0.5.
  group->alpha = 0.5f;
  Frame();
  const Color faded = render_.ReadPixel(640, 360);
  EXPECT_TRUE(Near(faded, Color(0.5f, 0, 0))) << faded.r << " " << faded.g << " " << faded.b;
}

TEST_F(UITest, TextDrawsWithBoldAndColourSpans) {
  Node* n = canvas_->GetNode()->CreateChild("Label");
  auto* rt = n->AddComponent<RectTransform>();
  rt->sizeDelta = {800, 200};
  auto* text = n->AddComponent<Text>();
  text->fontSize = 60;
  text->text = "Score <color=#ff2020>1200</color> <b>Boss</b>";
  Frame();
  int red = 0, white = 0;
  // Scans the label's 800 × 200 rectangle around the centre, taking every second pixel in both
  // directions.
  for (int y = 260; y < 460; y += 2)
    for (int x = 240; x < 1040; x += 2) {
      Color c = render_.ReadPixel(x, y);
      // #ff2020 has green and blue at 32 / 255, about 0.13, well under the limit. The strict
      // limits leave out blended edge pixels, so the counts come from solid glyph parts.
      if (c.r > 0.85f && c.g < 0.3f && c.b < 0.3f) ++red;
      if (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) ++white;
    }
  EXPECT_GT(red, 50);
  EXPECT_GT(white, 50);
  render_.SaveScreenshot(ShotDir() / "text.png");
  // Bold runs wider; an unknown tag stays visible text.
  Text plain, heavy;
  plain.fontSize = heavy.fontSize = 40;
  plain.text = heavy.text = "Garage";
  heavy.bold = true;
  // These texts belong to no node; PreferredSize can measure them without one.
  EXPECT_GT(heavy.PreferredSize().x, plain.PreferredSize().x);
  Text tagged;
  tagged.fontSize = 40;
  tagged.text = "<i>Garage</i>";
  // The unknown tag is measured as ordinary characters, which makes the line wider, whereas the
  // colour tag below adds no width.
  EXPECT_GT(tagged.PreferredSize().x, plain.PreferredSize().x);
  Text coloured;
  coloured.fontSize = 40;
  coloured.text = "<color=#00ff00>Garage</color>";
  EXPECT_FLOAT_EQ(coloured.PreferredSize().x, plain.PreferredSize().x);
}

TEST_F(UITest, GridLayoutPlacesCellsAndFitsItsContent) {
  Node* n = canvas_->GetNode()->CreateChild("Grid");
  auto* rt = n->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
  // The 500 by 0 given here is only a start: fitContent replaces both sides with the content's
  // size.
  rt->sizeDelta = {500, 0};
  auto* grid = n->AddComponent<GridLayout>();
  grid->cellSize = {100, 50};
  grid->spacing = {10, 20};
  grid->padding = {5, 5, 5, 5};
  grid->constraint = GridLayout::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  grid->fitContent = true;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(Panel(n, "Cell", {}, {}));
  Frame();
  // Seven cells in three columns need three rows, the last holding one cell.
  EXPECT_EQ(grid->Rows(), 3);
  EXPECT_EQ(cells[0]->CanvasRect(), (Rect{5, 720 - 5 - 50, 100, 50}));
  // Index 4 is the second cell of the second row: one step right is 100 + 10 and one step down is
  // 50 + 20. The canvas origin is at the bottom, so the cell's height is subtracted as well.
  EXPECT_EQ(cells[4]->CanvasRect(), (Rect{5 + 110, 720 - 5 - 70 - 50, 100, 50}));
  EXPECT_EQ(cells[6]->CanvasRect(), (Rect{5, 720 - 5 - 140 - 50, 100, 50}));
  // Padding, three rows and the two gaps between them make 200; the width below adds up to 330 in
  // the same way.
  EXPECT_FLOAT_EQ(rt->Size().y, 5 + 5 + 3 * 50 + 2 * 20);
  EXPECT_FLOAT_EQ(rt->Size().x, 5 + 5 + 3 * 100 + 2 * 10);
}

}  // namespace
}  // namespace vt
