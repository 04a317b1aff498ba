// Flags and the rest of the configuration's art: every name resolves and draws; flags come
// from the system's flag set, pixel for pixel, or a lettered badge; and a gallery of the flags,
// rank badges and trophies is drawn for a person to look at.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/node.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/data/variables.h"
#include "game/ui/flag_art.h"

namespace vt {
namespace {

TEST(FlagArt, EveryNameTheConfigurationGivesResolvesAndDraws) {
  FlagArt::Install();
  const Variables v = Variables::LoadFromAssets();
  EXPECT_TRUE(v.unresolvedAssets.empty()) << v.unresolvedAssets.size() << " missing, the first: "
                                          << (v.unresolvedAssets.empty() ? "" : v.unresolvedAssets.front());
  ASSERT_EQ(v.flagData.flags.size(), 250u);
  for (const Flag& f : v.flagData.flags) {
    SCOPED_TRACE(f.name);
    ASSERT_FALSE(f.sprite.empty());
    const Sprite* s = Sprite::Load(f.sprite);
    ASSERT_NE(s, nullptr);
    EXPECT_GT(s->PixelSize().x, 0.f);
  }
  EXPECT_NE(Sprite::Load(v.flagData.unknownFlag), nullptr);
}

TEST(FlagArt, FlagsComeFromTheSystemSetPixelForPixelOrAsALetteredBadge) {
  const auto folder = FlagArt::SystemFolder();
  if (!folder) GTEST_SKIP() << "famfamfam-flag-png is not installed (scripts/install-deps.sh installs it)";
  // A 16×11 picture becomes runs of squares; nothing of it is smoothed.
  const std::string de = FlagArt::Svg("de");
  EXPECT_NE(de.find("viewBox=\"0 0 16 11\""), std::string::npos);
  EXPECT_NE(de.find("crispEdges"), std::string::npos);
  // Codes without a picture get their letters on a plate; an unreadable code a question mark.
  const std::string badge = FlagArt::Svg("zz");
  EXPECT_EQ(badge, FlagArt::Badge("zz"));
  EXPECT_NE(badge, FlagArt::Badge("unknown"));
  EXPECT_EQ(FlagArt::Badge("unknown"), FlagArt::Badge("?!"));
  EXPECT_NE(Sprite::FromSvg("test/badge", badge), nullptr);
}

// build/screenshots/gallery_flags_ranks.png: every flag, then the rank badges and trophy cups.
TEST(FlagArt, GalleryOfFlagsRanksAndTrophies) {
  FlagArt::Install();
  Application app;
  RenderSystem render{RenderSettings{RenderBackend::Offscreen, 1280, 720}};
  UISystem ui{&render};
  app.AddSystem(&ui);
  app.AddSystem(&render);
  HeadlessDriver driver{app, 1.f / 50.f};
  app.GetWorld().CreateScene("Gallery");
  const Variables v = Variables::LoadFromAssets();
  Node* root = Node::Create("Gallery");
  root->AddComponent<RectTransform>()->Stretch();
  root->AddComponent<Canvas>();
  Node* back = Node::Create("Back", root);
  back->AddComponent<RectTransform>()->Stretch();
  back->AddComponent<Image>()->color = Color(0.16f, 0.18f, 0.24f, 1);
  auto place = [&](const std::string& sprite, float x, float y, float w, float h) {
    Node* n = Node::Create(sprite, root);
    auto* rt = n->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->sizeDelta = {w, h};
    rt->SetAnchoredPosition({x + w / 2, -(y + h / 2)});
    auto* img = n->AddComponent<Image>();
    img->sprite = Sprite::Load(sprite);
    img->preserveAspect = true;
  };
  constexpr int kColumns = 25;
  for (size_t i = 0; i < v.flagData.flags.size(); ++i)
    place(v.flagData.flags[i].sprite, 16 + static_cast<float>(i % kColumns) * 50.f, 12 + static_cast<float>(i / kColumns) * 38.f, 44, 30);
  place(v.flagData.unknownFlag, 16 + 10 * 50.f, 12 + 10 * 38.f, 44, 30);
  for (size_t i = 0; i < v.ranks.size(); ++i) place(v.ranks[i].sprite, 16 + static_cast<float>(i) * 74.f, 440, 70, 70);
  for (size_t i = 0; i < v.rankStats.size(); ++i) {
    place(v.rankStats[i].sprite, 16 + static_cast<float>(i) * 140.f, 530, 80, 80);
    place(v.rankStats[i].smallSprite, 100 + static_cast<float>(i) * 140.f, 560, 40, 40);
  }
  for (size_t i = 0; i < v.rankStats.size(); ++i) place(v.rankStats[i].inGameSprite, 16 + static_cast<float>(i) * 140.f, 630, 130, 36);
  driver.RunSeconds(0.1f);
  const char* build = std::getenv("VT_BUILD_DIR");
  const std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "screenshots";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(render.SaveScreenshot(dir / "gallery_flags_ranks.png"));
}

}  // namespace
}  // namespace vt
