// vantorra-sim: the game headless — scripted matches, AI runs, benchmarks, screenshots.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  CLI::App cli{"Vantorra headless simulator"};
  std::string mode = "adventure", tank = "tank0", driver = "forward", dataDir, backend = "none";
  std::string screenshot, report;
  int level = 1, tankLevel = 0, matches = 1;
  unsigned long long seed = 1;
  float seconds = 60, at = 1;
  cli.add_option("--mode", mode, "game mode")
      ->check(CLI::IsMember({"adventure", "classic", "bossrush", "arena", "arena2v2"}));
  cli.add_option("--level", level, "level number (1-5)");
  cli.add_option("--tank", tank, "player tank id (tank0-tank8)");
  cli.add_option("--tank-level", tankLevel, "player tank upgrade level");
  cli.add_option("--driver", driver, "who drives the player's tank")
      ->check(CLI::IsMember({"idle", "forward", "scripted"}));
  cli.add_option("--seconds", seconds, "game seconds per match");
  cli.add_option("--matches", matches, "number of matches");
  cli.add_option("--seed", seed, "random seed");
  cli.add_option("--data-dir", dataDir, "folder for saves and settings");
  cli.add_option("--backend", backend, "backend URL, 'embedded' or 'none'");
  auto* shot = cli.add_option("--screenshot", screenshot, "write a PNG of the screen");
  cli.add_option("--at", at, "game seconds at which to take the screenshot")->needs(shot);
  cli.add_option("--report", report, "write the JSON report to a file, or - for stdout");
  CLI11_PARSE(cli, argc, argv);

  std::fprintf(stderr, "vantorra-sim: headless matches are not available in this build yet\n");
  return 2;
}
