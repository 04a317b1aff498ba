// vantorra: the game in a desktop window.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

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

  std::fprintf(stderr, "vantorra: the game window is not available in this build yet\n");
  return 2;
}
