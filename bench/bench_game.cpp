// The game as a player meets it, each figure min / median / max of three runs:
// - start-up of a returning player: from making the game to its first frame, and to the main
//   menu taking input (frames ticked at the real time between them, drawn by SDL's software
//   renderer at 1280×720);
// - a real match frame drawn by that software renderer, and one `--screenshot` frame;
// - the headless simulator's real-time factor for a scripted match of every mode on one core
//   (taskset), its peak memory over 300 game seconds, and the desktop game's peak memory over
//   20 seconds in a window (under Xvfb, skipped where it is missing).
// Every run is a fresh process so nothing is warm from the one before.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/screenshot.h"
#include "game/shell/loading_screen.h"
#include "game/match/match_shell.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/shell/game_app.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Spread {
  double min = 0, median = 0, max = 0;
};
Spread Of(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}
void Print(const std::string& what, const std::vector<double>& runs, const char* unit) {
  const Spread s = Of(runs);
  std::printf("%-58s %9.2f %9.2f %9.2f  %s\n", what.c_str(), s.min, s.median, s.max, unit);
  std::fflush(stdout);
}

fs::path FreshDir(const std::string& name) {
  const fs::path d = fs::temp_directory_path() / ("vt_bench_game_" + name + "_" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(d, ec);
  fs::create_directories(d);
  return d;
}

// Runs `body` in a child process and returns the numbers it wrote to its pipe.
std::vector<double> InChild(const std::function<std::vector<double>()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string out;
    for (double v : body()) out += std::to_string(v) + "\n";
    if (::write(fds[1], out.data(), out.size()) < 0) _exit(1);
    _exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::vector<double> values;
  std::istringstream in(text);
  for (double v; in >> v;) values.push_back(v);
  return values;
}

struct Process {
  std::string output;
  double peakMb = 0;
  bool ok = false;
};
// Runs a program to its end (or until `killAfter` seconds), keeping its stdout and peak RSS.
Process Run(const std::vector<std::string>& argv, double killAfter = 0, const std::vector<std::string>& env = {}) {
  Process p;
  int fds[2];
  if (::pipe(fds) != 0) return p;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(fds[0]);
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  ::close(fds[1]);
  std::thread killer;
  if (killAfter > 0)
    killer = std::thread([pid, killAfter] {
      std::this_thread::sleep_for(std::chrono::duration<double>(killAfter));
      ::kill(pid, SIGKILL);
    });
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) p.output.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (killer.joinable()) killer.join();
  p.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  p.ok = killAfter > 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return p;
}

bool MenuReady(vt::ShellPlayerData& data) {
  return data.IsInitialized() && vt::MatchShell::Get().MenuControllerExists() && !vt::LoadingScreen::IsLoading();
}

// A returning player's start, frames ticked at the real time between them: milliseconds to
// the end of the first frame and to the main menu taking input.
std::vector<double> StartUp() {
  vt::Log::SetMinimumLevel(vt::Log::Level::Error);
  const auto t0 = Clock::now();
  auto data = std::make_shared<vt::SessionPlayerData>(true);
  vt::GameAppOptions options;
  options.backend = vt::RenderBackend::Offscreen;
  options.dataDir = FreshDir("startup");
  options.playerData = data;
  vt::GameApp game(options);
  auto last = Clock::now();
  double firstFrame = -1;
  for (int frames = 0; frames < 60 * 30 && !MenuReady(*data); ++frames) {
    const auto now = Clock::now();
    game.Tick(std::min(0.1f, std::chrono::duration<float>(now - last).count()));
    last = now;
    if (firstFrame < 0) firstFrame = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  const double menu = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  std::error_code ec;
  fs::remove_all(options.dataDir, ec);
  return {firstFrame, MenuReady(*data) ? menu : -1};
}

// An Adventure match on level 1 driven forward for three seconds, then: the mean cost of
// drawing a frame in software (RenderBackend::Offscreen) and, on a headless copy, the
// milliseconds one screenshot takes.
bool PlayUntilDriving(vt::GameApp& game, int seconds) {
  for (int i = 0; i < 60 * 30 && !(vt::TankGame::instance && vt::TankGame::instance->PlayBegun()); ++i) game.Tick(1.f / 60);
  if (!vt::TankGame::instance) return false;
  vt::Input::InjectKey(vt::Key::Right, true);
  for (int i = 0; i < 60 * seconds; ++i) game.Tick(1.f / 60);
  return vt::TankGame::instance != nullptr;
}

std::vector<double> SoftwareMatchFrame() {
  vt::Log::SetMinimumLevel(vt::Log::Level::Error);
  vt::GameAppOptions options;
  options.backend = vt::RenderBackend::Offscreen;
  options.dataDir = FreshDir("frame");
  options.playerData = std::make_shared<vt::SessionPlayerData>(false);
  vt::GameApp game(options);
  if (!PlayUntilDriving(game, 3)) return {};
  double render = 0;
  constexpr int kFrames = 300;
  for (int i = 0; i < kFrames; ++i) {
    game.Tick(1.f / 60);
    render += game.LastRenderSeconds();
  }
  return {render / kFrames * 1e3};
}

std::vector<double> ScreenshotFrame() {
  vt::Log::SetMinimumLevel(vt::Log::Level::Error);
  vt::GameAppOptions options;
  options.dataDir = FreshDir("shot");
  options.playerData = std::make_shared<vt::SessionPlayerData>(false);
  vt::GameApp game(options);
  if (!PlayUntilDriving(game, 1)) return {};
  const auto t0 = Clock::now();
  const bool ok = vt::Screenshot::Save(options.dataDir / "shot.png");
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  std::error_code ec;
  fs::remove_all(options.dataDir, ec);
  return {ok ? ms : -1};
}

std::vector<double> Three(const std::function<std::vector<double>()>& body, size_t index) {
  std::vector<double> runs;
  for (int i = 0; i < 3; ++i) {
    auto v = InChild(body);
    if (v.size() > index && v[index] >= 0) runs.push_back(v[index]);
  }
  return runs;
}

// One scripted match of the simulator on one core; its real-time factor and peak RSS.
std::vector<double> SimMatch(const std::string& mode, int level, int seconds, bool wantMemory) {
  const fs::path dir = FreshDir("sim");
  const int cpu = static_cast<int>(std::thread::hardware_concurrency()) - 1;
  Process p = Run({"taskset", "-c", std::to_string(std::max(0, cpu)), VT_SIM_BINARY, "--mode", mode, "--level",
                   std::to_string(level), "--driver", "scripted", "--seconds", std::to_string(seconds), "--data-dir",
                   dir.string(), "--report", "-"});
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (!p.ok) return {};
  try {
    const auto report = nlohmann::json::parse(p.output);
    const auto& match = report.at("matches").at(0);
    return {wantMemory ? p.peakMb : match.at("realTimeFactor").get<double>()};
  } catch (const std::exception&) {
    return {};
  }
}

void SimFigures() {
  auto three = [](const std::string& mode, int level, int seconds, bool memory) {
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i)
      for (double v : SimMatch(mode, level, seconds, memory)) runs.push_back(v);
    return runs;
  };
  for (int level = 1; level <= 5; ++level)
    Print("sim real-time factor, adventure level " + std::to_string(level) + " (one core)", three("adventure", level, 300, false), "x");
  Print("sim real-time factor, classic (one core)", three("classic", 1, 120, false), "x");
  Print("sim real-time factor, boss rush (one core)", three("bossrush", 1, 120, false), "x");
  Print("sim peak RSS, classic, 300 s", three("classic", 1, 300, true), "MB");
}

// The desktop game measured; VT_BENCH_GAME names another build of it to compare against.
const char* GameBinary() {
  const char* other = std::getenv("VT_BENCH_GAME");
  return other && *other ? other : VT_GAME_BINARY;
}

void WindowMemory() {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
    std::printf("%-58s skipped: Xvfb is not installed\n", "window game peak RSS, 20 s");
    return;
  }
  const std::string display = ":" + std::to_string(90 + ::getpid() % 400);
  const pid_t xvfb = ::fork();
  if (xvfb == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::vector<double> runs;
  for (int i = 0; i < 3; ++i) {
    const fs::path dir = FreshDir("window");
    Process p = Run({GameBinary(), "--windowed", "--data-dir", dir.string()}, 20,
                    {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    runs.push_back(p.peakMb);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  ::kill(xvfb, SIGTERM);
  ::waitpid(xvfb, nullptr, 0);
  Print("window game peak RSS, 20 s (Xvfb)", runs, "MB");
}

}  // namespace

int main(int argc, char** argv) {
  // `bench_game sim` or `bench_game window` runs one group; no argument runs them all.
  const std::string only = argc > 1 ? argv[1] : "";
  std::printf("%-58s %9s %9s %9s\n", "figure (3 runs)", "min", "median", "max");
  if (only.empty() || only == "startup") {
    Print("start-up to the first frame", Three(StartUp, 0), "ms");
    Print("start-up to the interactive main menu", Three(StartUp, 1), "ms");
  }
  if (only.empty() || only == "render") {
    Print("real match frame, software renderer 1280x720", Three(SoftwareMatchFrame, 0), "ms");
    Print("--screenshot frame", Three(ScreenshotFrame, 0), "ms");
  }
  if (only.empty() || only == "sim") SimFigures();
  if (only.empty() || only == "window") WindowMemory();
  return 0;
}
