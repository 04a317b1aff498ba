/*
 * Builds UI trees from JSON under the fixture's canvas and checks both what comes out and how bad
 * input is refused. The valid screen goes through one frame, after which placement, style and
 * template merging, texts and clicks are read back by node path. The failing cases expect a
 * LayoutError whose text leads to the fault, and a canvas with no nodes added.
 */
#include "engine/ui/layout.h"

#include <string>

#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace vt {
namespace {

using test::UITest;

// Styles and templates shared by name, overridden key by key where a node says so.
constexpr const char* kScreen = R"({
  "styles": {"card": {"color": "#102030", "cornerRadius": 12}},
  "templates": {
    "tile": {"name": "Tile", "size": [200, 100], "image": {"style": "card"},
             "children": [{"name": "Caption", "stretch": true, "text": {"term": "Play", "fontSize": 20}}]}
  },
  "root": {
    "name": "Screen", "stretch": true,
    "children": [
      {"use": "tile", "name": "Left", "position": [-300, 0], "button": {}},
      {"use": "tile", "name": "Right", "anchor": [1, 0], "pivot": [1, 0], "position": [-10, 10],
       "image": {"style": "card", "color": "#ff0000"}},
      {"name": "Hidden", "active": false, "size": [50, 50], "image": {"color": "#00ff0080", "raycast": false}}
    ]
  }
})";

TEST_F(UITest, ALayoutBuildsItsTreeWithStylesTemplatesAndTerms) {
  // Set before building, so that the caption and the lookup it is compared with use the same
  // language.
  Localisation::SetLanguage("en");
  const Layout layout = Layout::BuildFromText("screen.json", kScreen, canvas_->GetNode());
  Frame();
  // Placement: the right tile hangs from the bottom-right corner by its own bottom-right.
  const Rect right = layout.Get<RectTransform>("Right")->CanvasRect();
  // Anchor and pivot are both (1, 0), so the offset (-10, 10) puts the right edge at 1280 - 10 =
  // 1270 and the lower edge at 10. The width comes from the template's size.
  EXPECT_NEAR(right.x + right.width, 1270, 0.5f);
  EXPECT_NEAR(right.y, 10, 0.5f);
  EXPECT_NEAR(right.width, 200, 0.5f);
  // The style's corner radius stays where the node only changes the colour.
  const Image* rightImage = layout.Get<Image>("Right");
  EXPECT_FLOAT_EQ(rightImage->cornerRadius, 12);
  EXPECT_NEAR(rightImage->color.r, 1, 1e-3f);
  // The left tile sets no colour of its own, so it keeps the style's #102030, whose blue 0x30 is
  // 48.
  EXPECT_NEAR(layout.Get<Image>("Left")->color.b, 48 / 255.f, 1e-3f);
  // Texts come from the term tables; the caption stretches over its tile.
  EXPECT_EQ(layout.Get<Text>("Left/Caption")->text, Localisation::Get("Play"));
  // Paths start below the layout's root: "Left/Caption", without "Screen". The caption itself
  // comes from the template.
  EXPECT_EQ(layout.Get<Text>("Left/Caption")->fontSize, 20);
  EXPECT_NEAR(layout.Get<RectTransform>("Left/Caption")->Size().x, 200, 0.5f);
  // Inactive nodes are built inactive, with their colour's alpha.
  EXPECT_FALSE(layout.Find("Hidden")->ActiveSelf());
  // The last two digits of #00ff0080 are the alpha: 0x80 is 128 of 255.
  EXPECT_NEAR(layout.Get<Image>("Hidden")->color.a, 128 / 255.f, 1e-2f);
  // The button is pressed where it is drawn.
  int clicks = 0;
  layout.Get<Button>("Left")->onClick.Subscribe([&] { ++clicks; });
  // The left tile covers x -400 to -200 from the centre, so this tap hits it; the next one, at the
  // centre, falls between the tiles and must not count.
  Tap(Screen({-300, 0}));
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, CodeAskingForANodeTheLayoutLacksIsToldWhich) {
  const Layout layout = Layout::BuildFromText("screen.json", kScreen, canvas_->GetNode());
  try {
    layout.Find("Left/Icon");
    // Reached only if Find did not throw; FAIL also leaves the test at once.
    FAIL() << "no error";
  } catch (const LayoutError& e) {
    EXPECT_NE(std::string(e.what()).find("screen.json: no node \"Left/Icon\""), std::string::npos) << e.what();
  }
  // The node "Right" exists but has no button, so Get also throws for a missing component, not
  // just for a missing node.
  EXPECT_THROW(layout.Get<Button>("Right"), LayoutError);
}

// Every fault names the file and the node, and nothing is built.
TEST_F(UITest, AFaultyLayoutIsRefusedNamingFileAndNode) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each message is a fragment that must occur somewhere in the error. Node paths in errors
  // include the root, as in "A/B". Among the numbers, 1e300 fits a double but not an int, and
  // -1e39 is beyond the largest float, about 3.4e38.
  const Case cases[] = {
      {R"({"root": {"name": "A", "children": [{"name": "B", "colour": "#fff"}]}})", "node \"A/B\": unknown key \"colour\""},
      {R"({"root": {"name": "A", "image": {"color": "red"}}})", "node \"A\": \"color\" is not #rrggbb"},
      {R"({"root": {"name": "A", "image": {"color": "#12345g"}}})", "node \"A\": \"color\" \"#12345g\""},
      {R"({"root": {"name": "A", "text": {"term": "NoSuchTermAnywhere"}}})", "term \"NoSuchTermAnywhere\" is not in assets/i18n"},
      {R"({"root": {"name": "A", "children": [{"use": "nothing"}]}})", "node \"A\": unknown template \"nothing\""},
      {R"({"root": {"name": "A", "image": {"style": "nothing"}}})", "node \"A\": unknown style \"nothing\""},
      {R"({"root": {"name": "A", "position": [1]}})", "\"position\" is not a pair of numbers"},
      {R"({"root": {"name": "A", "children": [{"size": [1, 2]}]}})", "node \"A\": a node without a \"name\""},
      {R"({"root": {"name": "A", "image": {}, "text": {}}})", "an image and a text on one node"},
      {R"({"root": {"name": "A", "image": {"sprite": "ui/not-drawn-yet"}}})", "no art \"ui/not-drawn-yet\""},
      {R"({"templates": {"t": {"use": "t"}}, "root": {"name": "A", "children": [{"use": "t"}]}})", "in a circle"},
      {R"({"root": {"name": "A", "stretch": true, "anchor": [0, 0]}})", "\"stretch\" and anchors together"},
      {R"({"roots": {}})", "unknown key \"roots\""},
      {R"({"root": )", "not valid JSON"},
      {R"({"styles": 8888.88e888888888, "root": {"name": "A"}})", "not valid JSON"},  // overflows a double
      // Numbers too big for the float or int they become (found by fuzzing).
      {R"({"root": {"name": "A", "text": {"fontSize": 1e300}}})", "node \"A\": \"fontSize\" is out of range"},
      {R"({"root": {"name": "A", "canvas": {"sortingOrder": 3.4e34}}})", "\"sortingOrder\" is out of range"},
      {R"({"root": {"name": "A", "position": [0, -1e39]}})", "\"position\" is out of range"},
      {R"({"root": {"name": "A", "text": {"fontSize": 20.5}}})", "\"fontSize\" is not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Counted afresh for each case, so that a tree left behind by a refused layout shows up under
    // the case that caused it.
    const size_t before = canvas_->GetNode()->ChildCount();
    try {
      Layout::BuildFromText("bad.json", c.json, canvas_->GetNode());
      // ADD_FAILURE records the fault and carries on, so one accepted layout does not hide the
      // results of the remaining cases.
      ADD_FAILURE() << "accepted";
    } catch (const LayoutError& e) {
      const std::string what = e.what();
      // rfind with position 0 can match only at the very start, so this checks that the message
      // begins with the file's name.
      EXPECT_EQ(what.rfind("bad.json: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
    EXPECT_EQ(canvas_->GetNode()->ChildCount(), before);
  }
}

TEST_F(UITest, AMissingLayoutFileIsNamed) {
  try {
    // Build takes a bare name and makes the path assets/ui/<name>.json from it, which the message
    // must show in full.
    Layout::Build("no_such_screen", canvas_->GetNode());
    FAIL() << "no error";
  } catch (const LayoutError& e) {
    EXPECT_NE(std::string(e.what()).find("assets/ui/no_such_screen.json: missing"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vt
