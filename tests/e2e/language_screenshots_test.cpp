// The main menu in every shipped language, drawn for a person to look at
// (build/screenshots/menu_main_<lang>.png): no caption falls back to English or to its key.
#include "app_harness.h"
#include "engine/core/log.h"
#include "engine/platform/localisation.h"

namespace vt {
namespace {

TEST(LanguageScreenshots, TheMainMenuInEveryShippedLanguage) {
  for (const auto& code : Localisation::AvailableLanguages()) {
    SCOPED_TRACE(code);
    LogCapture log;
    {
      test::AppHarness h(std::make_shared<SessionPlayerData>(true), RenderBackend::Offscreen, {}, false, code);
      ASSERT_TRUE(h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 60 * 20));
      h.Step(30);
      EXPECT_EQ(Localisation::CurrentLanguage(), code);
      EXPECT_TRUE(h.SaveScreenshot("menu_main_" + code + ".png"));
    }
    EXPECT_EQ(log.Count("is missing in language"), 0);
    EXPECT_EQ(log.Count("missing term"), 0);
  }
  Localisation::SetLanguage("en");
}

}  // namespace
}  // namespace vt
