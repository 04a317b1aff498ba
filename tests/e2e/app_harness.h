#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "game/data/variables.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/screenshot.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/canvas_group.h"
#include "game/shell/loading_screen.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/shell/game_app.h"

namespace vt::test {

/// The index of the configured enemy type with this name ("Heavy Tank"), or -1.
inline int EnemyTypeNamed(std::string_view name) {
  const auto& enemies = Variables::instance().enemies;
  for (size_t i = 0; i < enemies.size(); ++i)
    if (enemies[i].name == name) return static_cast<int>(i);
  return -1;
}

/// Boots the real game headless and drives it: steps frames, presses on-screen buttons by
/// name with pointer events at their place on the screen, and reads state.
class AppHarness {
 public:
  static constexpr float kFrame = 1.f / 60.f;

  /// A session-only player (no save files read or written by the shell).
  /// With `recordAudio`, the game's sound is mixed as it plays and written there when the
  /// harness goes. With `pumpWindowEvents`, SDL's window events reach the game as in a window.
  /// With `language`, the game starts in that language as `--lang` would.
  explicit AppHarness(std::shared_ptr<SessionPlayerData> data, RenderBackend backend = RenderBackend::Null,
                      std::filesystem::path recordAudio = {}, bool pumpWindowEvents = false, std::string language = {})
      : data_(std::move(data)) {
    Boot(NewDataDir(), data_, backend, std::move(recordAudio), pumpWindowEvents, false, "none", std::move(language));
  }
  /// A session-only player whose game talks to `backendUrl` ("embedded", an address, "none").
  AppHarness(std::shared_ptr<SessionPlayerData> data, std::string backendUrl, RenderBackend backend = RenderBackend::Null)
      : data_(std::move(data)) {
    Boot(NewDataDir(), data_, backend, {}, false, false, std::move(backendUrl));
  }
  /// The saved player data in `dataDir` (kept when the harness goes: a later start reads it).
  /// With `askFirstStartQuestions`, a fresh install asks for the privacy agreement (and about
  /// notifications) as the desktop game does; otherwise the questions are skipped.
  explicit AppHarness(const std::filesystem::path& dataDir, bool askFirstStartQuestions = false) : keepDataDir_(true) {
    Boot(dataDir, nullptr, RenderBackend::Null, {}, false, askFirstStartQuestions);
  }
  /// The saved player data in `dataDir`, talking to the backend at `backendUrl`.
  AppHarness(const std::filesystem::path& dataDir, std::string backendUrl, RenderBackend backend) : keepDataDir_(true) {
    Boot(dataDir, nullptr, backend, {}, false, false, std::move(backendUrl));
  }
  /// The same, asking a fresh install's first questions (the privacy notice) when told to.
  AppHarness(const std::filesystem::path& dataDir, std::string backendUrl, RenderBackend backend,
             bool askFirstStartQuestions)
      : keepDataDir_(true) {
    Boot(dataDir, nullptr, backend, {}, false, askFirstStartQuestions, std::move(backendUrl));
  }
  ~AppHarness() {
    Input::Reset();
    game_.reset();
    PlayerDataManager::ResetForTests();
    TankPrefs::Reset();
    if (!keepDataDir_) RemoveDataDir(dataDir_);
  }
  /// Removes a test's data folder without failing the test: a file that lands while the folder
  /// is being emptied is taken on the next try.
  static void RemoveDataDir(const std::filesystem::path& dir) {
    std::error_code ec;
    for (int attempt = 0; attempt < 5; ++attempt) {
      std::filesystem::remove_all(dir, ec);
      if (!std::filesystem::exists(dir, ec)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  /// A port on 127.0.0.1 where nobody listens (a backend that is down).
  static int UnusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
  }
  static std::filesystem::path NewDataDir() {
    auto dir = std::filesystem::temp_directory_path() / ("vt_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }

  GameApp& Game() { return *game_; }
  const std::filesystem::path& DataDir() const { return dataDir_; }
  SessionPlayerData& Data() { return *data_; }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) game_->Tick(kFrame);
  }
  /// Steps until the condition holds after a frame; false if `maxFrames` ran out.
  bool StepUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      game_->Tick(kFrame);
      if (condition()) return true;
    }
    return false;
  }
  /// Steps until play has begun in a match with the player's tank spawned.
  bool StepUntilPlaying(int maxFrames = 60 * 20) {
    return StepUntil([] { return TankGame::instance && TankGame::instance->PlayBegun() && TankGame::instance->playerTankContainer; },
                     maxFrames);
  }

  /// The first node with that name in any loaded scene (depth first), or null.
  Node* Find(const std::string& name) const {
    World& w = game_->GetWorld();
    for (size_t s = 0; s < w.SceneCount(); ++s) {
      Scene* scene = w.SceneAt(s);
      for (size_t r = 0; r < scene->RootCount(); ++r)
        if (Node* n = FindIn(scene->Root(r), name)) return n;
    }
    return nullptr;
  }
  bool IsActive(const std::string& name) const {
    Node* n = Find(name);
    return n && n->ActiveInHierarchy();
  }

  /// Holds a pointer down on the named UI node (at the middle of its screen rectangle).
  bool PressButton(const std::string& name, int pointerId = 3) {
    auto* rt = RectOf(name);
    if (!rt) return false;
    const Rect r = rt->ScreenRect();
    Input::InjectPointer(pointerId, r.Center(), true);
    return true;
  }
  bool ReleaseButton(const std::string& name, int pointerId = 3) {
    auto* rt = RectOf(name);
    if (!rt) return false;
    Input::InjectPointer(pointerId, rt->ScreenRect().Center(), false);
    return true;
  }
  /// A press and release in one frame.
  bool ClickButton(const std::string& name) {
    auto* rt = RectOf(name);
    if (!rt) return false;
    Input::InjectTap(rt->ScreenRect().Center());
    return true;
  }

  /// Every play path of the menus ends in the garage: waits for it and presses its Play, as a
  /// player would with the tank it shows.
  bool PlayFromGarage() {
    if (!StepUntil([&] { return IsActive("Garage Menu") && IsActive("Garage Play Button"); }, 60 * 2)) return false;
    DismissRewardCalendar();
    Step();
    return ClickButton("Garage Play Button");
  }
  /// The garage shows the reward calendar when the day's bonus is due: a player gets it out of
  /// the way with the back key (which collects the day's gems).
  void DismissRewardCalendar() {
    Step(10);
    if (!IsActive("Reward Calendar Popup")) return;
    Input::InjectKey(Key::Escape, true);
    Step();
    Input::InjectKey(Key::Escape, false);
    Step();
  }

  bool OverlayShown() const { return IsActive("Overlay"); }
  float OverlayAlpha() const {
    Node* n = Find("Overlay");
    auto* g = n ? n->GetComponent<CanvasGroup>() : nullptr;
    return g ? g->alpha : 0.f;
  }

  /// Writes build/screenshots/<file> (VT_BUILD_DIR points at the build folder).
  static std::filesystem::path ScreenshotPath(const std::string& file) {
    const char* build = std::getenv("VT_BUILD_DIR");
    std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "screenshots";
    std::filesystem::create_directories(dir);
    return dir / file;
  }
  bool SaveScreenshot(const std::string& file) { return Screenshot::Save(ScreenshotPath(file)); }

 private:
  static Node* FindIn(Node* n, const std::string& name) {
    if (n->Name() == name) return n;
    for (size_t i = 0; i < n->ChildCount(); ++i)
      if (Node* f = FindIn(n->Child(i), name)) return f;
    return nullptr;
  }
  RectTransform* RectOf(const std::string& name) const {
    Node* n = Find(name);
    return n ? n->GetComponent<RectTransform>() : nullptr;
  }

  void Boot(const std::filesystem::path& dir, std::shared_ptr<ShellPlayerData> data, RenderBackend backend,
            std::filesystem::path recordAudio = {}, bool pumpWindowEvents = false, bool askFirstStartQuestions = false,
            std::string backendUrl = "none", std::string language = {}) {
    PlayerDataManager::ResetForTests();
    TankPrefs::Reset();
    dataDir_ = dir;
    GameAppOptions o;
    o.backend = backend;
    o.pumpEvents = pumpWindowEvents;
    o.dataDir = dataDir_;
    o.playerData = std::move(data);
    o.recordAudio = std::move(recordAudio);
    o.askFirstStartQuestions = askFirstStartQuestions;
    o.backendUrl = std::move(backendUrl);
    o.language = std::move(language);
    game_ = std::make_unique<GameApp>(o);
  }

  static inline int counter_ = 0;
  bool keepDataDir_ = false;
  std::shared_ptr<SessionPlayerData> data_;
  std::filesystem::path dataDir_;
  std::unique_ptr<GameApp> game_;
};

}  // namespace vt::test
