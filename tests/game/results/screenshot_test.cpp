#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/node.h"
#include "engine/core/log.h"
#include "engine/platform/localisation.h"
#include "engine/platform/paths.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_system.h"
#include "game/data/variables.h"
#include "game/match/shell_player_data.h"
#include "game/results/game_end_menu.h"
#include "game/save/tank_prefs.h"
#include "game/services/services.h"

namespace vt::test {
namespace {

std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ImageDifference {
  double meanChannel = 1e9;   // mean absolute difference per channel, 0…255
  double shareOff = 1;        // share of pixels off by more than a quarter in a channel
};

// How far two PNG files of one size are apart (everything apart when they do not decode or
// differ in size).
ImageDifference Compare(const std::filesystem::path& a, const std::filesystem::path& b) {
  const Sprite* x = Sprite::FromImageBytes("compare/a", ReadBytes(a));
  const Sprite* y = Sprite::FromImageBytes("compare/b", ReadBytes(b));
  ImageDifference d;
  if (!x || !y || x->PixelSize() != y->PixelSize() || x->Pixels().size() != y->Pixels().size()) return d;
  const auto& p = x->Pixels();
  const auto& q = y->Pixels();
  double sum = 0;
  size_t off = 0;
  for (size_t i = 0; i < p.size(); i += 4) {
    int worst = 0;
    for (size_t c = 0; c < 4; ++c) {
      const int diff = std::abs(static_cast<int>(p[i + c]) - static_cast<int>(q[i + c]));
      sum += diff;
      worst = std::max(worst, diff);
    }
    if (worst > 64) ++off;
  }
  d.meanChannel = sum / static_cast<double>(p.size());
  d.shareOff = static_cast<double>(off) / static_cast<double>(p.size() / 4);
  return d;
}

/// The results of a won adventure stage with a new high score, drawn offscreen for a person to
/// look at: build/screenshots/results_new_highscore.png, and compared with the reference picture.
TEST(ResultsScreenshot, NewHighScore) {
  Application app;
  RenderSystem render{RenderSettings{RenderBackend::Offscreen, 1280, 720}};
  UISystem ui{&render};
  app.AddSystem(&ui);
  app.AddSystem(&render);
  HeadlessDriver driver{app, 1.f / 50.f};
  Paths::SetPersistent(std::filesystem::temp_directory_path() / "vt_results_shot");
  TankPrefs::Reset();
  Services::ResetToRecording();
  app.GetWorld().CreateScene("Test");
  Variables::SetInstance(std::make_shared<Variables>(Variables::LoadFromAssets()));
  ShellPlayerData::Set(std::make_shared<SessionPlayerData>(true));
  GameEndMenu* menu = GameEndMenu::Create(nullptr);
  menu->playSound = [](const std::string&) {};
  menu->Init(420, 300, 655, 228, true);
  driver.RunSeconds(6.5f);
  ASSERT_FALSE(menu->ScoreRollRunning());
  const char* build = std::getenv("VT_BUILD_DIR");
  std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "screenshots";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(render.SaveScreenshot(dir / "results_new_highscore.png"));
  TankPrefs::Reset();
  // The screen is built from assets/ui/results.json; the reference is the same screen as it
  // was drawn before, so a layout change that moves, recolours or drops a part shows here.
  const ImageDifference d = Compare(dir / "results_new_highscore.png",
                                    std::filesystem::path(VT_TEST_SOURCE_DIR) / "tests/game/results/results_new_highscore_reference.png");
  EXPECT_LT(d.meanChannel, 1.5);
  EXPECT_LT(d.shareOff, 0.002);
}

}  // namespace
}  // namespace vt::test

namespace vt::test {
namespace {

// The same results screen in every shipped language, for a person to look at
// (build/screenshots/results_<lang>.png): no caption falls back to English or to its key.
TEST(ResultsScreenshot, EveryShippedLanguage) {
  const char* build = std::getenv("VT_BUILD_DIR");
  const std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "screenshots";
  std::filesystem::create_directories(dir);
  Paths::SetPersistent(std::filesystem::temp_directory_path() / "vt_results_shot_languages");
  for (const auto& code : Localisation::AvailableLanguages()) {
    SCOPED_TRACE(code);
    LogCapture log;
    ASSERT_TRUE(Localisation::SetLanguage(code));
    Application app;
    RenderSystem render{RenderSettings{RenderBackend::Offscreen, 1280, 720}};
    UISystem ui{&render};
    app.AddSystem(&ui);
    app.AddSystem(&render);
    HeadlessDriver driver{app, 1.f / 50.f};
    TankPrefs::Reset();
    Services::ResetToRecording();
    app.GetWorld().CreateScene("Test");
    Variables::SetInstance(std::make_shared<Variables>(Variables::LoadFromAssets()));
    ShellPlayerData::Set(std::make_shared<SessionPlayerData>(true));
    GameEndMenu* menu = GameEndMenu::Create(nullptr);
    menu->playSound = [](const std::string&) {};
    menu->Init(420, 300, 655, 228, true);
    driver.RunSeconds(6.5f);
    ASSERT_TRUE(render.SaveScreenshot(dir / ("results_" + code + ".png")));
    TankPrefs::Reset();
    EXPECT_EQ(log.Count("is missing in language"), 0);
    EXPECT_EQ(log.Count("missing term"), 0);
  }
  Localisation::SetLanguage("en");
}

}  // namespace
}  // namespace vt::test
