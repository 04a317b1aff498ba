/*
 * Verifies drawing by placing sprites, meshes, lines and cameras at known world positions and
 * comparing single pixels with the expected colours. Those tests use the offscreen fixture and
 * draw a frame after each change, because a pixel read shows the last frame. Camera mapping, the
 * sorting table, headless screenshots and sprite loading are tested without the fixture. Several
 * tests provoke the same problem twice and count the log lines, since a repeated problem must be
 * reported once.
 */
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "engine/render/screenshot.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "render_fixture.h"

namespace vt {
namespace {

using test::OffscreenTest;
const Color kRed{1, 0, 0}, kBlue{0, 0, 1}, kGreen{0, 1, 0}, kBackground = Color::Bytes(20, 20, 20);

// Places the sprite at z 0. Sprite::Load gives null for missing art, so the result can carry no
// sprite.
SpriteRenderer* AddSprite(const char* name, const char* art, Vec2 at) {
  Node* n = Node::Create(name);
  n->SetPosition({at, 0});
  auto* sr = n->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Load(art);
  return sr;
}

TEST(CameraMapping, WorldScreenAndViewportRoundTrip) {
  Application app;
  app.GetWorld().CreateScene("Test");
  // The mapping depends on the screen size, and this test has no render system, so the size is set
  // by hand.
  Screen::width = 1280;
  Screen::height = 720;
  auto* cam = Node::Create("Camera")->AddComponent<Camera>();
  cam->GetNode()->SetPosition({10, 5, -10});
  cam->orthographicSize = 5;  // 10 units tall: 72 pixels per unit
  EXPECT_FLOAT_EQ(cam->PixelsPerUnit(), 72.f);
  // Screen y runs upwards from the bottom-left corner. The point (11, 6) is one unit right of and
  // above the camera, which gives 640 + 72 = 712 and 360 + 72 = 432. The last case goes 640/72
  // units left and 5 up, to the top-left corner.
  struct Case {
    Vec2 world, screen;
  } cases[] = {{{10, 5}, {640, 360}}, {{10, 0}, {640, 0}}, {{11, 6}, {712, 432}}, {{10 - 640.f / 72, 10}, {0, 720}}};
  for (const auto& c : cases) {
    const Vec3 s = cam->WorldToScreenPoint(Vec3{c.world, 0});
    EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
    const Vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(back.x, c.world.x, 1e-4f);
    EXPECT_NEAR(back.y, c.world.y, 1e-4f);
  }
  const Vec3 v = cam->WorldToViewportPoint({10, 5, 0});
  EXPECT_NEAR(v.x, 0.5f, 1e-5f);
  EXPECT_NEAR(v.y, 0.5f, 1e-5f);
  // Viewport (1, 1) is the top-right corner: 5 units above the camera gives y 10, and 5 × 16/9 =
  // 8.89 to the right gives x 18.89.
  const Vec3 w = cam->ViewportToWorldPoint({1, 1, 0});
  EXPECT_NEAR(w.y, 10.f, 1e-4f);
  EXPECT_NEAR(w.x, 10 + 5 * 16.f / 9.f, 1e-3f);
}

TEST_F(OffscreenTest, SpriteLandsWhereTheCameraPutsIt) {
  camNode_->SetPosition({10, 5, -10});
  auto* sr = AddSprite("Red", "test/red_square", {12, 6});
  ASSERT_NE(sr->sprite, nullptr);
  EXPECT_EQ(sr->DrawSize(), (Vec2{1, 1}));  // 100 px at 100 px per unit
  Frame();
  EXPECT_TRUE(Near(PixelAtWorld({12, 6}), kRed));
  // The sprite covers x from 11.5 to 12.5, so 12.4 is just inside and 12.6 just outside.
  EXPECT_TRUE(Near(PixelAtWorld({12.4f, 6.4f}), kRed));
  EXPECT_TRUE(Near(PixelAtWorld({12.6f, 6}), kBackground));
  EXPECT_TRUE(Near(PixelAtWorld({10, 5}), kBackground));
  // Moving the camera moves the picture the other way on screen.
  camNode_->SetPosition({12, 6, -10});
  Frame();
  EXPECT_TRUE(Near(render_.ReadPixel(640, 360), kRed));
  // Half a unit is 36 pixels, so 40 to the right of the centre is just past the edge.
  EXPECT_TRUE(Near(render_.ReadPixel(640 + 40, 360), kBackground));
  Save("sprite_camera.png");
}

TEST_F(OffscreenTest, SpritePivotFlipAndScale) {
  auto* sr = AddSprite("Arrow", "test/arrow", {0, 0});  // magenta quarter at the top-left
  // With the pivot in the lower-left corner the sprite spreads right and up from the origin, which
  // puts its top-left quarter around (0.5, 1.5).
  sr->pivot = {0, 0};
  sr->GetNode()->SetLocalScale({2, 2, 1});
  const Color magenta{1, 0, 1}, yellow{1, 0.816f, 0};
  Frame();
  EXPECT_TRUE(Near(PixelAtWorld({0.5f, 1.5f}), magenta));
  EXPECT_TRUE(Near(PixelAtWorld({1.5f, 0.5f}), yellow));
  EXPECT_TRUE(Near(PixelAtWorld({-0.5f, 0.5f}), kBackground));
  sr->flipX = true;  // mirrored about the pivot: now it extends to the left
  Frame();
  EXPECT_TRUE(Near(PixelAtWorld({-0.5f, 1.5f}), magenta));
  EXPECT_TRUE(Near(PixelAtWorld({-1.5f, 0.5f}), yellow));
  EXPECT_TRUE(Near(PixelAtWorld({0.5f, 0.5f}), kBackground));
  sr->flipX = false;
  // Half a turn about y sends x to −x, so the picture matches the flipped one. It also shows that
  // a sprite seen from behind is still drawn.
  sr->GetNode()->SetLocalEulerAngles({0, 180, 0});  // the way vehicles turn round
  Frame();
  EXPECT_TRUE(Near(PixelAtWorld({-0.5f, 1.5f}), magenta));
  EXPECT_TRUE(Near(PixelAtWorld({-1.5f, 0.5f}), yellow));
  // The turn sends (x, y) to (−y, x): the magenta sample moves from (0.5, 1.5) to (−1.5, 0.5) and
  // the yellow one from (1.5, 0.5) to (−0.5, 1.5).
  sr->GetNode()->SetLocalEulerAngles({0, 0, 90});  // a quarter turn counter-clockwise
  Frame();
  EXPECT_TRUE(Near(PixelAtWorld({-1.5f, 0.5f}), magenta));
  EXPECT_TRUE(Near(PixelAtWorld({-0.5f, 1.5f}), yellow));
  Save("sprite_transform.png");
}

TEST_F(OffscreenTest, HigherSortingDrawsOver) {
  // Layer beats order; inside a layer the order decides; with both equal, nearer z wins.
  struct Case {
    const char* layerA;
    int orderA;
    float zA;
    const char* layerB;
    int orderB;
    float zB;
    bool bOnTop;
  } cases[] = {
      {"Default", 0, 0, "Default", 1, 0, true},
      {"Default", 1, 0, "Default", 0, 0, false},
      {"Default", 10, 0, "Foreground", -5, 0, true},
      {"Effects", 0, 0, "Terrain", 50, 0, false},
      {"Default", 0, 1, "Default", 0, 0, true},
      {"Default", 0, -1, "Default", 0, 0, false},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(i++);
    auto* a = AddSprite("A", "test/red_square", {0, 0});
    auto* b = AddSprite("B", "test/blue_square", {0.3f, 0});
    a->SetSortingLayerName(c.layerA);
    a->sortingOrder = c.orderA;
    a->GetNode()->SetPosition({0, 0, c.zA});
    b->SetSortingLayerName(c.layerB);
    b->sortingOrder = c.orderB;
    b->GetNode()->SetPosition({0.3f, 0, c.zB});
    Frame();
    // Halfway between the two centres, where the sprites overlap, so the pixel shows the one drawn
    // last.
    EXPECT_TRUE(Near(PixelAtWorld({0.15f, 0}), c.bOnTop ? kBlue : kRed));
    // The trace line has already raised the counter, so 3 means the third case, Default against
    // Foreground.
    if (i == 3) Save("sorting.png");
    // Both are removed and a frame is run, so that this pair cannot cover the next one at the same
    // spot.
    Destroy(a->GetNode());
    Destroy(b->GetNode());
    Frame();
  }
}

TEST(SortingLayersTable, ComesFromTheConfigAndUnknownNamesFallBack) {
  // Even with nothing given, the table must order the names below. The table is static, so this
  // also clears what another test may have set.
  SortingLayers::Set({});
  EXPECT_LT(SortingLayers::IndexOf("Background"), SortingLayers::IndexOf("Terrain"));
  EXPECT_LT(SortingLayers::IndexOf("Terrain"), SortingLayers::IndexOf("Vehicles"));
  LogCapture log;
  EXPECT_EQ(SortingLayers::IndexOf("NoSuchLayer"), SortingLayers::IndexOf("Default"));
  EXPECT_EQ(SortingLayers::IndexOf("NoSuchLayer"), SortingLayers::IndexOf("Default"));
  EXPECT_EQ(log.Count("NoSuchLayer"), 1);
}

TEST_F(OffscreenTest, MeshUvRepeatTiles) {
  // A 4×1 strip with u running 0…4: the half-black, half-white texture repeats four times.
  Node* n = Node::Create("Ground");
  auto* mesh = n->AddComponent<MeshRenderer>();
  mesh->texture = Sprite::Load("test/half_tile");
  // Four corners, their texture coordinates and two triangles. u grows by 4 over 4 units, so one
  // repeat is one unit wide.
  mesh->SetMesh({{-2, 0, 0}, {2, 0, 0}, {2, -1, 0}, {-2, -1, 0}}, {{0, 1}, {4, 1}, {4, 0}, {0, 0}}, {0, 1, 2, 0, 2, 3});
  Frame();
  // The repeat shows up as more triangles drawn than the two the mesh was given.
  EXPECT_GT(mesh->DrawnTriangleCount(), mesh->TriangleCount());
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // Left edge of repeat k. For k = 1 it is −1, so black is sampled at −0.75 and white at −0.25,
    // the middles of the two halves.
    const float x0 = -2.f + static_cast<float>(k);
    EXPECT_TRUE(Near(PixelAtWorld({x0 + 0.25f, -0.5f}), Color::Black(), 0.15f));
    EXPECT_TRUE(Near(PixelAtWorld({x0 + 0.75f, -0.5f}), Color::White(), 0.15f));
  }
  EXPECT_TRUE(Near(PixelAtWorld({0, 0.5f}), kBackground));
  // The same strip in a single colour with no texture.
  mesh->texture = nullptr;
  mesh->color = kGreen;
  Frame();
  // Both samples fell on black halves while the texture was on, so green here means it is no
  // longer used.
  EXPECT_TRUE(Near(PixelAtWorld({-1.75f, -0.5f}), kGreen));
  EXPECT_TRUE(Near(PixelAtWorld({1.25f, -0.5f}), kGreen));
  mesh->texture = Sprite::Load("test/half_tile");
  mesh->color = Color::White();
  Frame();
  Save("mesh_repeat.png");
}

TEST_F(OffscreenTest, LineBlendsItsEndColours) {
  auto* line = Node::Create("Line")->AddComponent<LineRenderer>();
  line->SetPositions({{-4, 0, 0}, {0, 0, 0}, {4, 0, 0}});
  line->startWidth = line->endWidth = 0.5f;
  line->startColor = kRed;
  line->endColor = kBlue;
  Frame();
  // Sampled 0.1 units from the end of an 8-unit line, where the blend has moved about one percent,
  // hence the slightly wider tolerance.
  EXPECT_TRUE(Near(PixelAtWorld({-3.9f, 0}), kRed, 0.1f));
  EXPECT_TRUE(Near(PixelAtWorld({3.9f, 0}), kBlue, 0.1f));
  // The line is 0.5 wide and reaches 0.25 above its centre, so this point is clear of it.
  EXPECT_TRUE(Near(PixelAtWorld({0, 0.5f}), kBackground));
}

TEST_F(OffscreenTest, CamerasDrawInDepthOrderOnTheirLayers) {
  // A second camera draws only layer 5, over the first, without clearing.
  auto* overlay = Node::Create("OverlayCamera")->AddComponent<Camera>();
  overlay->depth = 1;
  overlay->clearFlags = Camera::ClearFlags::Nothing;
  overlay->cullingMask = 1u << 5;
  // Far from the first camera, so the two views share no ground. The blue sprite stands one unit
  // right of this camera and lands 72 pixels right of the centre, while the red one must survive
  // beneath.
  overlay->GetNode()->SetPosition({100, 0, -10});
  camera_->cullingMask = ~(1u << 5);
  auto* world = AddSprite("World", "test/red_square", {0, 0});
  auto* hud = AddSprite("Hud", "test/blue_square", {101, 0});
  hud->GetNode()->SetLayer(5);
  Frame();
  EXPECT_TRUE(Near(render_.ReadPixel(640, 360), kRed));
  EXPECT_TRUE(Near(render_.ReadPixel(640 + 72, 360), kBlue));
  (void)world;
}

TEST(HeadlessScreenshot, NullBackendStillSavesWhatTheWorldShows) {
  Application app;
  RenderSystem render({RenderBackend::Null, 320, 180});
  app.AddSystem(&render);
  app.GetWorld().CreateScene("Test");
  auto* cam = Node::Create("Camera")->AddComponent<Camera>();
  cam->backgroundColor = kGreen;
  app.Tick(1.f / 60);
  EXPECT_EQ(render.LastFrameStats().drawCalls, 0);  // the null backend draws nothing per frame
  const auto path = test::ScreenshotDir() / "headless.png";
  // A picture left by an earlier run would let the size check pass, so it is removed first.
  std::filesystem::remove(path);
  ASSERT_TRUE(Screenshot::Save(path));
  EXPECT_GT(std::filesystem::file_size(path), 50u);
}

// No application or render system is created in this test, so there is nothing to take a picture
// from.
TEST(HeadlessScreenshot, WithoutARenderSystemItFailsAndSaysSo) {
  LogCapture log;
  EXPECT_FALSE(Screenshot::Save(test::ScreenshotDir() / "none.png"));
  EXPECT_TRUE(log.Contains("no render system"));
}

TEST(SpriteLoading, MissingArtIsNullAndLoggedOnce) {
  LogCapture log;
  EXPECT_EQ(Sprite::Load("test/does_not_exist"), nullptr);
  EXPECT_EQ(Sprite::Load("test/does_not_exist"), nullptr);
  EXPECT_EQ(log.Count("does_not_exist"), 1);
  Sprite* s = Sprite::Load("test/half_tile.svg");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->PixelSize(), (Vec2{64, 64}));
  // Comparing pointers shows that a second load returns the same sprite and not a new copy.
  EXPECT_EQ(Sprite::Load("test/half_tile.svg"), s);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// A camera knocked to NaN (a diverged follow, a bad shake) must not reach SDL: the frame
// skips it and drawing carries on once it is back.
TEST_F(OffscreenTest, ACameraAtANonFinitePlaceIsSkipped) {
  AddSprite("Red", "test/red_square", {0, 0});
  LogCapture log;
  camNode_->SetPosition({std::nanf(""), 0, -10});
  // Two frames with the bad position and a single log line: the warning must not repeat every
  // frame.
  Frame();
  Frame();
  EXPECT_EQ(log.Count("non-finite"), 1);
  camNode_->SetPosition({0, 0, -10});
  Frame();
  EXPECT_TRUE(Near(render_.ReadPixel(640, 360), kRed));
}

}  // namespace
}  // namespace vt
