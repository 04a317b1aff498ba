// Every front-end screen at 16:9, 4:3 and 21:9, and after the window changes shape mid-run:
// nothing a player reads or presses leaves the screen, and no button overlaps another button or
// a text that is not its own. The shots are written as layout_<screen>_<aspect>.png.
#include <string>
#include <vector>

#include "app_harness.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/scenario/test_levers.h"
#include "game/shell/loading_screen.h"

namespace vt {
namespace {

using test::AppHarness;

struct Aspect {
  const char* name;
  int width, height;
};
constexpr Aspect kAspects[] = {{"16x9", 1280, 720}, {"4x3", 960, 720}, {"21x9", 1680, 720}};

bool IsAncestor(const Node* a, const Node* b) {
  for (const Node* n = b; n; n = n->Parent())
    if (n == a) return true;
  return false;
}

// A text inside a button, or beside it in the same group (its caption, or a counter the button
// covers whole as its hit area), is the button's own.
bool OwnText(const RectTransform* button, const RectTransform* text) {
  const Node* b = button->GetNode();
  const Node* t = text->GetNode();
  return IsAncestor(b, t) || IsAncestor(t, b) || b->Parent() == t->Parent();
}

// What a player reads or presses on the screen now: active buttons, and texts with something to say.
struct Seen {
  std::vector<RectTransform*> buttons, texts;
};
void Collect(Node* n, Seen& seen) {
  if (!n->ActiveSelf()) return;
  auto* rt = n->GetComponent<RectTransform>();
  if (rt && n->GetComponent<Button>()) seen.buttons.push_back(rt);
  if (auto* t = n->GetComponent<Text>(); rt && t && !t->text.empty()) seen.texts.push_back(rt);
  for (size_t i = 0; i < n->ChildCount(); ++i) Collect(n->Child(i), seen);
}

std::string Where(const RectTransform* rt) {
  std::string path;
  for (const Node* n = rt->GetNode(); n && n->Parent(); n = n->Parent()) path = "/" + n->Name() + path;
  return path;
}

// Checks the screen under `root` (the menus and the bars above them), as laid out in the last frame.
void CheckScreen(AppHarness& h, const std::string& screen) {
  SCOPED_TRACE(screen + " at " + std::to_string(Screen::width) + "x" + std::to_string(Screen::height));
  Seen seen;
  for (const char* root : {"Menu"}) {
    Node* n = h.Find(root);
    ASSERT_NE(n, nullptr);
    Collect(n, seen);
  }
  const Rect screenRect{0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
  constexpr float kSlack = 1;
  auto inside = [&](const Rect& r) {
    return r.x >= screenRect.x - kSlack && r.y >= screenRect.y - kSlack && r.x + r.width <= screenRect.width + kSlack &&
           r.y + r.height <= screenRect.height + kSlack;
  };
  auto overlap = [](const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float hgt = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 1 && hgt > 1;
  };
  for (RectTransform* b : seen.buttons) EXPECT_TRUE(inside(b->ScreenRect())) << Where(b) << " leaves the screen";
  for (RectTransform* t : seen.texts) EXPECT_TRUE(inside(t->ScreenRect())) << Where(t) << " leaves the screen";
  for (size_t i = 0; i < seen.buttons.size(); ++i) {
    RectTransform* a = seen.buttons[i];
    for (size_t j = i + 1; j < seen.buttons.size(); ++j) {
      RectTransform* b = seen.buttons[j];
      if (IsAncestor(a->GetNode(), b->GetNode()) || IsAncestor(b->GetNode(), a->GetNode())) continue;
      EXPECT_FALSE(overlap(a->ScreenRect(), b->ScreenRect())) << Where(a) << " overlaps " << Where(b);
    }
    for (RectTransform* t : seen.texts) {
      if (OwnText(a, t)) continue;
      EXPECT_FALSE(overlap(a->ScreenRect(), t->ScreenRect())) << Where(t) << " overlaps " << Where(a);
    }
  }
  h.SaveScreenshot("layout_" + screen + "_" + std::to_string(Screen::width) + "x" + std::to_string(Screen::height) + ".png");
}

void Key(AppHarness& h, vt::Key key) {
  Input::InjectKey(key, true);
  h.Step();
  Input::InjectKey(key, false);
  h.Step();
}

void SetScreen(AppHarness& h, int width, int height) {
  Screen::width = width;
  Screen::height = height;
  h.Step(2);
}

TEST(Layout, EveryScreenHoldsAtEachAspect) {
  for (const Aspect& aspect : kAspects) {
    SCOPED_TRACE(aspect.name);
    AppHarness h(std::make_shared<SessionPlayerData>(true));
    SetScreen(h, aspect.width, aspect.height);
    ASSERT_TRUE(h.StepUntil([&] { return h.IsActive("Main Menu") && !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 60 * 20));
    CheckScreen(h, "main");
    ASSERT_TRUE(h.ClickButton("Classic Button"));
    h.Step(2);
    CheckScreen(h, "classic");
    Key(h, vt::Key::Escape);
    ASSERT_TRUE(h.ClickButton("Play Button"));
    ASSERT_TRUE(h.PlayFromGarage());
    ASSERT_TRUE(h.StepUntilPlaying());
    ASSERT_TRUE(h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 60 * 20));
    h.Step(60);
    CheckScreen(h, "hud");
    Key(h, vt::Key::Escape);
    ASSERT_TRUE(h.IsActive("Pause Menu"));
    CheckScreen(h, "pause");
    Key(h, vt::Key::Escape);
    TankGame& g = *TankGame::instance;
    TestLever::BringBoss(g);
    ASSERT_TRUE(h.StepUntil([&] { TestLever::FillPlayerHealth(g); return h.IsActive("Boss") && h.IsActive("Match Info"); }, 60 * 30));
    h.Step(30);
    CheckScreen(h, "boss");
    TestLever::SetPlayerHealth(g, 1);
    ASSERT_TRUE(h.StepUntil([&] { return h.IsActive("Revive Popup"); }, 60 * 60));
    h.Step(5);
    CheckScreen(h, "revive");
  }
}

TEST(Layout, TheMenusFollowTheWindowWhenItChangesShape) {
  AppHarness h(std::make_shared<SessionPlayerData>(true));
  ASSERT_TRUE(h.StepUntil([&] { return h.IsActive("Main Menu") && !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 60 * 20));
  for (const Aspect& aspect : {kAspects[2], kAspects[1], Aspect{"16x9 large", 1920, 1080}}) {
    SetScreen(h, aspect.width, aspect.height);
    CheckScreen(h, std::string("resized_main"));
    // And the buttons answer where they are drawn now.
    ASSERT_TRUE(h.ClickButton("Classic Button"));
    h.Step(2);
    EXPECT_TRUE(h.IsActive("Classic Mode Menu")) << aspect.name;
    Key(h, vt::Key::Escape);
  }
}

}  // namespace
}  // namespace vt
