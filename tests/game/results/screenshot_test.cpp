#include <cstdlib>
#include <filesystem>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/node.h"
#include "engine/platform/paths.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"
#include "game/data/variables.h"
#include "game/match/shell_player_data.h"
#include "game/results/game_end_menu.h"
#include "game/save/tank_prefs.h"
#include "game/services/services.h"

namespace vt::test {
namespace {

/// The results of a won adventure stage with a new high score, drawn offscreen for a person to
/// look at: build/screenshots/results_new_highscore.png.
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
}

}  // namespace
}  // namespace vt::test
