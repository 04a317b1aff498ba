// vantorra: the game in a desktop window.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "game/shell/game_app.h"

int main(int argc, char** argv) {
  CLI::App cli{"Vantorra — side-view physics tank combat"};
  std::string backend, dataDir, lang;
  bool windowed = false, fullscreen = false;
  cli.add_option("--backend", backend, "backend base URL (default: an embedded server)");
  cli.add_option("--data-dir", dataDir, "folder for saves and settings");
  cli.add_flag("--windowed", windowed, "start in a window");
  cli.add_flag("--fullscreen", fullscreen, "start full screen");
  cli.add_option("--lang", lang, "language code, e.g. en");
  CLI11_PARSE(cli, argc, argv);

  vt::GameAppOptions options;
  options.backend = vt::RenderBackend::Window;
  options.pumpEvents = true;
  options.audioDevice = true;
  options.fullscreen = fullscreen && !windowed;
  options.dataDir = dataDir;
  options.language = lang;
  options.backendUrl = backend;  // empty: the configured backend, else an embedded one
  vt::GameApp game(options);
  if (!game.Render().Window()) {
    std::fprintf(stderr, "vantorra: no window could be opened\n");
    return 1;
  }

  // Real time between frames, capped so a stall (a dragged window) does not fling the tanks.
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (!game.App().QuitRequested()) {
    const auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (dt > 0.1f) dt = 0.1f;
    game.Tick(dt);
    if (vt::Input::GetKeyDown(vt::Key::P)) vt::Time::timeScale = vt::Time::timeScale > 0 ? 0.f : 1.f;
    // Without vsync the loop would spin a core; keep to about 120 frames a second at most.
    const auto spent = Clock::now() - now;
    if (spent < std::chrono::milliseconds(8)) std::this_thread::sleep_for(std::chrono::milliseconds(8) - spent);
  }
  return 0;
}
