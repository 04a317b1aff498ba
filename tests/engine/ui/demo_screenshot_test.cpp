// A whole screen the way a match shows it (sky, terrain, a tank, smoke, the HUD), saved for
// a person to look at, with a few pixels checked so a blank or shifted picture fails.
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace vt {
namespace {

using test::UITest;

TEST_F(UITest, MatchScreenComposesWorldAndHud) {
  auto* cam = Node::Create("Camera")->AddComponent<Camera>();
  cam->orthographicSize = 6;
  cam->backgroundColor = Color::Bytes(120, 180, 230);
  cam->GetNode()->SetPosition({0, 1, -10});
  std::vector<Vec3> v;
  std::vector<Vec2> uv;
  std::vector<int> idx;
  // Builds the terrain as a strip of 60 columns from x = -12 to 12, each with a vertex on the
  // sine-shaped surface and one 6 units below.
  for (int j = 0; j < 60; ++j) {
    const float x = -12.f + 24.f * static_cast<float>(j) / 59.f;
    const float y = -2.f + std::sin(x * 0.35f) * 1.2f;
    v.push_back({x, y, 0});
    v.push_back({x, y - 6, 0});
    // u follows world x, so the texture's scale along the ground does not depend on the number of
    // columns.
    uv.push_back({x, 1});
    uv.push_back({x, 0});
    // Even indices are surface vertices, odd ones the bottom. Each column after the first closes a
    // quad with the one before: j = 1 gives triangles 0, 2, 1 and 2, 3, 1.
    if (j > 0) idx.insert(idx.end(), {2 * j - 2, 2 * j, 2 * j - 1, 2 * j, 2 * j + 1, 2 * j - 1});
  }
  auto* ground = Node::Create("Ground")->AddComponent<MeshRenderer>();
  ground->texture = Sprite::Load("levels/level1/ground");
  ground->SetSortingLayerName("Terrain");
  ground->SetMesh(v, uv, idx);
  const char* parts[] = {"vehicles/tank0/skin0/chassisLower", "vehicles/tank0/skin0/chassisTop"};
  for (int i = 0; i < 2; ++i) {
    Node* n = Node::Create(parts[i]);
    n->SetPosition({-3, -0.2f + 0.5f * static_cast<float>(i), 0});
    auto* sr = n->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Load(parts[i]);
    sr->size = {2.4f, 0.9f};
    sr->SetSortingLayerName("Vehicles");
    // The two parts overlap, so the order puts chassisTop in front of chassisLower.
    sr->sortingOrder = i;
  }
  auto* smoke = Node::Create("Smoke")->AddComponent<ParticleSystem>();
  smoke->GetNode()->SetPosition({3, 0, 0});
  smoke->startColor = {Color(0.4f, 0.4f, 0.4f, 0.8f), Color(0.7f, 0.7f, 0.7f, 0.8f)};
  smoke->startSpeed = {1, 2};
  smoke->startSize = {0.3f, 0.7f};
  smoke->startLifetime = 2;
  smoke->rateOverTime = 40;
  smoke->SetSortingLayerName("Effects");

  // HUD: a rounded score panel with a text, a reload bar and a fire button.
  auto* panel = Panel(canvas_->GetNode(), "ScorePanel", {0, 0}, {320, 80}, Color(0, 0, 0, 0.55f));
  // Anchor and pivot at the top centre make the position count from the canvas's top edge: the
  // panel covers x 480 to 800 and y 620 to 700.
  panel->anchorMin = panel->anchorMax = panel->pivot = {0.5f, 1};
  panel->SetAnchoredPosition({0, -20});
  panel->GetNode()->GetComponent<Image>()->cornerRadius = 20;
  Node* label = panel->GetNode()->CreateChild("Score");
  label->AddComponent<RectTransform>()->Stretch();
  auto* text = label->AddComponent<Text>();
  text->fontSize = 40;
  text->text = "<b>12 450</b> <color=#ffd040>x3</color>";
  auto* bar = Panel(canvas_->GetNode(), "Reload", {0, 0}, {300, 24}, Color(1, 0.6f, 0.1f));
  bar->anchorMin = bar->anchorMax = bar->pivot = {0, 0};
  bar->SetAnchoredPosition({40, 40});
  // The bar spans x 40 to 340, and 0.6 of its 300 units ends the fill at x = 220.
  bar->GetNode()->GetComponent<Image>()->fillAmount = 0.6f;
  auto* fire = Panel(canvas_->GetNode(), "Fire", {0, 0}, {140, 140}, Color(0.85f, 0.2f, 0.2f, 0.9f));
  fire->anchorMin = fire->anchorMax = fire->pivot = {1, 0};
  fire->SetAnchoredPosition({-40, 40});
  // Half of the 140-unit side, which turns the square into a circle.
  fire->GetNode()->GetComponent<Image>()->cornerRadius = 70;
  fire->GetNode()->AddComponent<Button>();
  Node* fireLabel = fire->GetNode()->CreateChild("Label");
  fireLabel->AddComponent<RectTransform>()->Stretch();
  fireLabel->AddComponent<Text>()->text = "FIRE";

  for (int i = 0; i < 30; ++i) Frame();
  render_.SaveScreenshot(ShotDir() / "match_screen.png");

  // Compares red, green and blue only; alpha is ignored.
  auto near = [](Color a, Color b) { return std::abs(a.r - b.r) < 0.1f && std::abs(a.g - b.g) < 0.1f && std::abs(a.b - b.b) < 0.1f; };
  // Pixel y counts upwards from the bottom, so 600 lies 20 below the score panel's lower edge.
  EXPECT_TRUE(near(render_.ReadPixel(640, 700 - 100), Color::Bytes(120, 180, 230)));  // sky
  EXPECT_FALSE(near(render_.ReadPixel(640, 60), Color::Bytes(120, 180, 230)));        // ground
  EXPECT_TRUE(near(render_.ReadPixel(40 + 100, 52), Color(1, 0.6f, 0.1f)));          // bar, filled part
  // x = 290 is past the end of the fill at 220 but still inside the bar's rectangle.
  EXPECT_FALSE(near(render_.ReadPixel(40 + 250, 52), Color(1, 0.6f, 0.1f)));         // bar, empty part
  EXPECT_TRUE(near(render_.ReadPixel(481, 698), Color::Bytes(120, 180, 230)));        // rounded-off corner
  // The same column as the corner pixel, but at mid-height, where the rounding does not reach.
  EXPECT_FALSE(near(render_.ReadPixel(481, 660), Color::Bytes(120, 180, 230)));       // panel edge
  // Thirty frames at 40 particles a second emit about 20, and none reaches its 2 s lifetime; 15
  // leaves some room.
  EXPECT_GE(render_.LastFrameStats().particles, 15);
}

}  // namespace
}  // namespace vt
