#include "game/shell/game_app.h"

#include <chrono>

#include "engine/audio/audio_system.h"
#include "engine/audio/synth_worker.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/localisation.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/paths.h"
#include "engine/platform/secure_store.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"
#include "game/audio/audio_manager.h"
#include "game/audio/audio_map.h"
#include "game/audio/music_manager.h"
#include "game/match/loading_passes.h"
#include "game/shell/loading_screen.h"
#include "game/shell/main_manager.h"
#include "game/shell/platform_startup.h"
#include "game/match/match_scenes.h"
#include "game/match/match_shell.h"
#include "game/shell/profile_player_data.h"
#include "game/match/shell_player_data.h"
#include "game/services/services.h"
#include "game/match/tank_game.h"
#include "game/match/match_templates.h"
#include "game/online/backend_manager.h"
#include "game/online/embedded_backend.h"
#include "game/ui/first_start_questions.h"
#include "game/online/online_services.h"
#include "game/match/arena_config.h"
#include "game/shell/backend_arena_opponents.h"
#include "game/shell/local_arena_opponents.h"
#include "game/ui/info_popups.h"
#include "game/ui/menu_controller.h"
#include "game/ui/profile_picture.h"
#include "game/ui/front_end.h"
#include "game/ui/key_binding_settings.h"
#include "game/ui/settings_links.h"
#include "engine/platform/device_settings.h"
#include "game/enemies/walker.h"
#include "game/save/time_manager.h"
#include "game/ui/online_popups.h"
#include "game/vehicles/tank_container.h"
#include "game/vehicles/vehicle_template.h"

namespace vt {

namespace {
// Takes the physics world's turns in the frame and times them.
class PhysicsTimer : public EngineSystem {
 public:
  explicit PhysicsTimer(Physics2D& physics) : physics_(physics) {}
  void StepPhysics(float dt) override {
    const auto t0 = std::chrono::steady_clock::now();
    physics_.StepPhysics(dt);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  void DispatchContacts() override { physics_.DispatchContacts(); }
  double seconds = 0;

 private:
  Physics2D& physics_;
};
// Brings the backend client up when MainManager starts its services: the address is resolved
// then (an embedded backend starts only if the game is to use it). The arena meets its
// opponents through that backend, or with none configured, in a locally drawn set.
class BackendStartup : public StartupService {
 public:
  BackendStartup(Node* host, std::string commandLine) : host_(host), commandLine_(std::move(commandLine)) {}
  void Initialize() override {
    auto* backend = host_->AddComponent<BackendManager>();
    backend->baseAddress = ResolveBackendBaseUrl(commandLine_);
    backend->Initialize();
    // A new game starts with no opponents met (an earlier game in this process may have).
    BackendManager::arenaMatchData = {};
    BackendManager::arenaMultiMatchData = {};
    if (backend->baseAddress.empty())
      LoadingScreen::opponents = &localOpponents_;
    else
      LoadingScreen::opponents = &backendOpponents_;
    LoadingScreen::opponentWaitSeconds = ArenaConfig::Get().opponentWaitSeconds;
  }

 private:
  Node* host_;
  std::string commandLine_;
  BackendArenaOpponents backendOpponents_;
  LocalArenaOpponents localOpponents_;
};
}  // namespace

GameApp::GameApp(GameAppOptions options) : options_(std::move(options)) {
  MainManager::Startup(/*mainManagerComing=*/true);
  Time::Reset();
  Input::Reset();
  LoadingScreen::ResetStatics();
  LoadingScreen::InstallPasses();
  TankGame::running = false;
  TankGame::SelectedLevel = -1;
  if (!options_.dataDir.empty()) {
    Paths::SetPersistent(options_.dataDir);
    // The settings and the install's credentials are the data folder's, not a previous app's.
    DeviceSettings::Reload();
    SecureStore::Reload();
    OnlineServices::Reset();
  }
  if (!options_.language.empty()) Localisation::SetLanguage(options_.language);
  // The player's own keys over the defaults (an earlier app in this process may have changed them).
  Input::ResetBindings();
  KeyBindingSettings::ApplyStored();
  FirstStartQuestions::ask = options_.askFirstStartQuestions;
  SettingsLinks::openWithSystem = options_.pumpEvents;
  FrontEnd::InstallSettingsAccounts();
  Screen::width = options_.width;
  Screen::height = options_.height;
  // Without a given one, the saved player data drives the shell.
  if (!options_.playerData) options_.playerData = std::make_shared<ProfilePlayerData>();
  ShellPlayerData::Set(options_.playerData);
  frontEnd_ = std::make_shared<FrontEnd>();
  MatchShell::Set(frontEnd_);
  Services::SetFrontEnd(frontEnd_.get());
  onlinePopups_ = std::make_unique<OnlinePopups>();
  OnlineServices::SetFrontEnd(onlinePopups_.get());

  Walker::RegisterVehicleClass();
  MatchTemplates::SetFactory([](const std::string& name, Node* parent, Vec3 position) -> Node* {
    TankContainer* tank = VehicleTemplates::Instantiate(name, position.xy(), parent);
    if (!tank) return nullptr;
    Node* node = tank->GetNode();
    node->SetPosition(position);
    return node;
  });

  app_ = std::make_unique<Application>();
  // Turn order in the frame: network answers, input, then the UI reads it, tweens, physics,
  // audio, drawing.
  app_->AddSystem(&MainThreadQueue::Shared());
  input_ = std::make_unique<InputSystem>(options_.pumpEvents);
  app_->AddSystem(input_.get());
  RenderSettings rs;
  rs.backend = options_.backend;
  rs.width = options_.width;
  rs.height = options_.height;
  rs.fullscreen = options_.fullscreen;
  rs.vsync = DeviceSettings::GetInt("vsync", 1) != 0;
  render_ = std::make_unique<RenderSystem>(rs);
  ui_ = std::make_unique<UISystem>(render_.get());
  app_->AddSystem(ui_.get());
  tween_ = std::make_unique<TweenSystem>();
  app_->AddSystem(tween_.get());
  physics_ = std::make_unique<Physics2D>();
  physicsTimer_ = std::make_unique<PhysicsTimer>(*physics_);
  app_->AddSystem(physicsTimer_.get());
  audio_ = std::make_unique<AudioSystem>(!options_.recordAudio.empty() ? MakeRecordingAudioBackend(options_.recordAudio)
                                         : options_.audioDevice        ? MakeSdlMixerAudioBackend()
                                                                       : nullptr);
  // World sounds are placed against what the world's camera shows: of the cameras that draw
  // the default layer (not the still parallax background), the one drawn last.
  audio_->SetListenerView([](Rect& view) {
    const Camera* world = nullptr;
    for (const Camera* c : Camera::AllCameras())
      if ((c->cullingMask & 1u) && (!world || c->depth > world->depth)) world = c;
    if (!world) return false;
    view = world->WorldBounds();
    return true;
  });
  app_->AddSystem(audio_.get());
  app_->AddSystem(render_.get());

  World& world = app_->GetWorld();
  LoadingScreen::RegisterScene(world);
  MatchScenes::Register(world);
  FrontEnd::RegisterMenuScene(world);
  // The loading overlay first, so MainManager's progress lands on it; MainManager lives in a
  // scene of its own that nothing unloads.
  world.CreateScene("Loading");
  Scene& main = world.CreateScene("Main");
  world.SetActiveScene(&main);
  Node* managers = Node::Create("Main Manager", main);
  // Built inactive: MainManager starts its services in Awake, so they are set first.
  managers->SetActive(false);
  auto* manager = managers->AddComponent<MainManager>();
  backendStartup_ = std::make_unique<BackendStartup>(managers, options_.backendUrl);
  manager->backendManager = backendStartup_.get();
  platform_ = std::make_unique<PlatformStartups>(*manager, managers);
  managers->SetActive(true);
  manager->menuControllerExists = [] { return MatchShell::Get().MenuControllerExists(); };
  // One network time request for the app's life, beside the managers that outlive every scene.
  auto* time = managers->AddComponent<TimeManager>();
  if (!options_.timeServer.empty()) time->UseServer(options_.timeServer);
  // Sounds are synthesised once per process; the music player lives beside MainManager.
  if (!AudioMap::instance) AudioMap::LoadInstance();
  AudioManager::ApplyStoredSound();
  AudioManager::ApplyStoredVolumes();
  MusicManager::Create(*AudioMap::instance, managers);
}

GameApp::~GameApp() {
  TankGame::running = false;
  app_.reset();
  platform_.reset();
  ProfilePicture::Shutdown();  // no picture lands on a menu that has gone
  EmbeddedBackend::Stop();  // after the client that talked to it has gone
  physicsTimer_.reset();
  // The UI takes its overlay off the renderer as it goes, so it goes first.
  ui_.reset();
  render_.reset();
  MatchShell::Set(nullptr);
  Services::SetFrontEnd(nullptr);
  OnlineServices::SetFrontEnd(nullptr);
  ShellPlayerData::Set(nullptr);
  LoadingPasses::Set(nullptr);
  LoadingScreen::ResetStatics();
  // The data folder may go with this app (tests, a profile switch): stop writing sounds there.
  SynthWorker::Shared().ReleaseCacheFolder();
}

double GameApp::PhysicsSeconds() const {
  return physicsTimer_ ? static_cast<const PhysicsTimer&>(*physicsTimer_).seconds : 0;
}

double GameApp::WorldStepSeconds() const { return physics_ ? physics_->WorldStepSeconds() : 0; }

double GameApp::LastRenderSeconds() const { return render_ ? render_->LastFrameStats().totalSeconds : 0; }

}  // namespace vt
