/*
 * Draws red panels with rounded corners in wide, tall and square sizes and samples pixels to see
 * that the fill reaches the edges and the corners are cut.
 */
#include "engine/ui/image.h"
#include "ui_fixture.h"

namespace vt {
namespace {

using test::UITest;

// A wide rounded panel covers its whole rectangle but its very corners.
TEST_F(UITest, RoundedPanelsFillWideAndTallRectangles) {
  struct Case {
    Vec2 size;
  };
  for (Case c : {Case{{600, 200}}, Case{{200, 500}}, Case{{300, 300}}}) {
    SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y);
    auto* rt = Panel(canvas_->GetNode(), "Rounded", {0, 0}, c.size, Color::Red());
    rt->GetNode()->GetComponent<Image>()->cornerRadius = 30;
    Frame();
    const float hx = c.size.x / 2, hy = c.size.y / 2;
    // Points 5 units inside each edge, the centre, and two just inward of where the corner arcs
    // begin.
    for (Vec2 inside : {Vec2{0, 0}, Vec2{hx - 5, 0}, Vec2{-hx + 5, 0}, Vec2{0, hy - 5}, Vec2{0, -hy + 5},
                        Vec2{hx - 35, hy - 35}, Vec2{-hx + 35, -hy + 35}}) {
      const Vec2 p = Screen(inside);
      const Color px = render_.ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
      EXPECT_GT(px.r, 0.9f) << "inside at " << inside.x << "," << inside.y;
      EXPECT_LT(px.g, 0.1f);
    }
    // With radius 30 this point is 28 units from the arc's centre on both axes, about 39.6 away,
    // hence outside it.
    const Vec2 corner = Screen({hx - 2, hy - 2});
    EXPECT_LT(render_.ReadPixel(static_cast<int>(corner.x), static_cast<int>(corner.y)).r, 0.5f) << "corner cut";
    render_.SaveScreenshot(ShotDir() / "rounded_panel.png");
    // Removed before the next size, which would otherwise be drawn over it.
    Destroy(rt->GetNode());
    Frame();
  }
}

}  // namespace
}  // namespace vt
