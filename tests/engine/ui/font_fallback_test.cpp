#include <SDL_ttf.h>

#include "engine/ui/font_library.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace vt {
namespace {

using test::UITest;

// Names from other players can be in any script: what DejaVu lacks comes from the system's
// fallback font, on the same line as the rest.
TEST_F(UITest, CharactersDejaVuLacksAreDrawnByTheSystemsFallbackFont) {
  TTF_Font* main = FontLibrary::Get(false, 40);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(FontLibrary::ForCodePoint(false, 40, U'A'), main);
  EXPECT_EQ(FontLibrary::ForCodePoint(false, 40, U'ü'), main);
  TTF_Font* cjk = FontLibrary::ForCodePoint(false, 40, U'坦');
  if (cjk == main) GTEST_SKIP() << "no installed font draws CJK (fonts-wqy-microhei)";
  EXPECT_TRUE(TTF_GlyphIsProvided32(cjk, U'坦'));
  EXPECT_NE(FontLibrary::ForCodePoint(true, 40, U'克'), FontLibrary::Get(true, 40));

  Node* n = canvas_->GetNode()->CreateChild("Name");
  auto* rt = n->AddComponent<RectTransform>();
  rt->sizeDelta = {800, 120};
  auto* text = n->AddComponent<Text>();
  text->text = "Jürgen 坦克 wins";
  text->fontSize = 60;
  Frame();
  render_.SaveScreenshot(ShotDir() / "font_fallback.png");
  // The line is as wide as its parts: the CJK run is measured by the font that draws it.
  const float width = text->PreferredSize().x;
  int w = 0, h = 0;
  TTF_SizeUTF8(FontLibrary::ForCodePoint(false, 60, U'坦'), "坦克", &w, &h);
  EXPECT_GT(width, static_cast<float>(w) + 200.f);
}

}  // namespace
}  // namespace vt
