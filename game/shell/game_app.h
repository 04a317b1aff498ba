#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/application.h"
#include "engine/render/render_system.h"

namespace vt {

class AudioSystem;
class FrontEnd;
class StartupService;
class PlatformStartups;
class InputSystem;
class OnlinePopups;
class Physics2D;
class ShellPlayerData;
class TweenSystem;
class UISystem;

/// How the game comes up.
struct GameAppOptions {
  RenderBackend backend = RenderBackend::Null;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  /// Pump SDL's window events (a real window).
  bool pumpEvents = false;
  /// Empty: the default persistent folder (or VANTORRA_DATA_DIR).
  std::filesystem::path dataDir;
  std::string language;
  /// The player data the shell uses; empty: the saved one (PlayerDataManager).
  std::shared_ptr<ShellPlayerData> playerData;
  /// The backend: "none" (offline), "embedded" (in this process), an address, or empty for
  /// the game's default (the configured address, else the embedded backend).
  std::string backendUrl = "none";
  /// The network time server: "none" (no request, the device clock), "host[:port]", or empty
  /// for the game's default (the player's own server in the device settings, else the
  /// configured public pool).
  std::string timeServer = "none";
  /// Sound through the audio device (the desktop game); otherwise sound keeps time silently.
  bool audioDevice = false;
  /// A fresh install asks for the privacy agreement and about notifications (the desktop
  /// game; the simulator and tests skip the questions unless they test them).
  bool askFirstStartQuestions = false;
  /// Non-empty: the game's sound is mixed in step with its frames and written to this WAV
  /// file when the app closes (a headless fight to listen to and measure).
  std::filesystem::path recordAudio;
};

/// The whole game in one object: the frame loop with its engine systems, the scenes
/// registered, and the start-up scene with MainManager and the loading overlay. The desktop
/// game, the simulator and the end-to-end tests all run this.
class GameApp {
 public:
  explicit GameApp(GameAppOptions options = {});
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  Application& App() { return *app_; }
  World& GetWorld() { return app_->GetWorld(); }
  RenderSystem& Render() { return *render_; }
  /// Advances one frame of `dt` real seconds.
  void Tick(float dt) { app_->Tick(dt); }
  /// Seconds of the last frame spent drawing (the rest is the game side).
  double LastRenderSeconds() const;
  /// Seconds spent in physics steps (Box2D and the pose write-back) since start-up.
  double PhysicsSeconds() const;
  /// Of those, the seconds inside Box2D's own step.
  double WorldStepSeconds() const;
  const GameAppOptions& Options() const { return options_; }

 private:
  GameAppOptions options_;
  std::shared_ptr<FrontEnd> frontEnd_;
  std::unique_ptr<PlatformStartups> platform_;
  std::unique_ptr<OnlinePopups> onlinePopups_;
  std::unique_ptr<StartupService> backendStartup_;
  std::unique_ptr<Application> app_;
  std::unique_ptr<InputSystem> input_;
  std::unique_ptr<UISystem> ui_;
  std::unique_ptr<TweenSystem> tween_;
  std::unique_ptr<Physics2D> physics_;
  std::unique_ptr<EngineSystem> physicsTimer_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<RenderSystem> render_;
};

}  // namespace vt
