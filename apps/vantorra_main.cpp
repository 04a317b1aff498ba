// vantorra: the game in a desktop window.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "apps/command_line.h"
#include "engine/core/crash_handler.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/localisation.h"
#include "engine/platform/paths.h"
#include "engine/platform/remembered_window.h"
#include "engine/render/render_system.h"
#include "engine/render/screenshot.h"
#include "game/shell/game_app.h"

namespace {

// The log shows it on stderr and keeps it in the log file.
int Fail(const std::string& message) {
  vt::Log::Error("{}", message);
  return 1;
}

std::filesystem::path ScreenshotPath() {
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  auto dir = vt::Paths::Persistent() / "screenshots";
  auto path = dir / ("vantorra-" + std::string(stamp) + ".png");
  for (int i = 2; std::filesystem::exists(path); ++i) path = dir / ("vantorra-" + std::string(stamp) + "-" + std::to_string(i) + ".png");
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  vt::Log::SetLevelFromEnvironment();
  CLI::App cli{"Vantorra — side-view physics tank combat"};
  std::string backend, dataDir, lang;
  bool windowed = false, fullscreen = false;
  vt::apps::AddVersion(cli);
  cli.add_option("--backend", backend, "backend base URL, 'embedded' or 'none' (default: an embedded server)")
      ->check(vt::apps::BackendUrl({"embedded", "none"}));
  cli.add_option("--data-dir", dataDir, "folder for saves and settings");
  auto* windowedFlag = cli.add_flag("--windowed", windowed, "start in a window");
  cli.add_flag("--fullscreen", fullscreen, "start full screen")->excludes(windowedFlag);
  cli.add_option("--lang", lang, "language code, e.g. en")->check(CLI::Validator(
      [](std::string& code) -> std::string {
        for (const auto& l : vt::Localisation::AvailableLanguages())
          if (l == code) return {};
        std::string known;
        for (const auto& l : vt::Localisation::AvailableLanguages()) known += (known.empty() ? "" : ", ") + l;
        return "no language '" + code + "' (there are: " + known + ")";
      },
      "CODE"));
  if (auto code = vt::apps::Parse(cli, argc, argv)) return *code;

  if (!dataDir.empty()) vt::Paths::SetPersistent(dataDir);
  vt::Log::OpenFile(vt::Paths::Persistent() / "vantorra.log");
  vt::CrashHandler::Install(vt::Log::FilePath());
  vt::Log::Info("vantorra {} starting; data in {}, assets in {}", VT_VERSION, vt::Paths::Persistent().string(),
                vt::Paths::Assets().string());
  if (const auto missing = vt::Paths::MissingAsset(); !missing.empty())
    return Fail("the game's files are missing: " + missing.string() + " (VANTORRA_ASSETS_DIR names another assets folder)");
  if (const auto problem = vt::RenderSystem::WindowProblem(); !problem.empty()) return Fail(problem);

  vt::GameAppOptions options;
  options.backend = vt::RenderBackend::Window;
  options.pumpEvents = true;
  options.audioDevice = true;
  options.askFirstStartQuestions = true;
  options.dataDir = dataDir;
  options.language = lang;
  options.backendUrl = backend;  // empty: the configured backend, else an embedded one
  options.timeServer = "";        // the player's own time server, else the configured pool
  const vt::RememberedWindow placement = vt::RememberedWindow::Stored({});
  options.width = placement.width;
  options.height = placement.height;
  options.fullscreen = fullscreen || (placement.fullscreen && !windowed);
  vt::GameApp game(options);
  if (!game.Render().Window()) return Fail("no window could be opened (the log says why)");
  placement.MoveToPlace(game.Render().Window());

  // Ctrl+C and a session's SIGTERM take the same way out as closing the window: the save is
  // written on the way.
  vt::Application::QuitOnTerminationSignals();

  // Real time between frames, capped so a stall (a dragged window) does not fling the tanks.
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (!game.App().QuitRequested()) {
    const auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (dt > 0.1f) dt = 0.1f;
    game.Tick(dt);
    if (game.App().QuitRequested()) break;
    if (vt::Input::GetKeyDown(vt::Key::P)) vt::Time::timeScale = vt::Time::timeScale > 0 ? 0.f : 1.f;
    if (vt::Input::GetKeyDown(vt::Key::F12)) {
      const auto path = ScreenshotPath();
      if (vt::Screenshot::Save(path)) vt::Log::Info("screenshot saved to {}", path.string());
    }
    // Without vsync the loop would spin a core; keep to about 120 frames a second at most.
    const auto spent = Clock::now() - now;
    if (spent < std::chrono::milliseconds(8)) std::this_thread::sleep_for(std::chrono::milliseconds(8) - spent);
  }
  vt::RememberedWindow::Store(game.Render().Window());
  vt::Log::Info("vantorra stopped");
  return 0;
}
