#pragma once
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "game/core/enums.h"
#include "game/combat/combat_match.h"
#include "game/combat/match_state.h"
#include "game/data/records.h"
#include "game/enemies/enemy_match.h"
#include "game/vehicles/vehicle_world.h"

namespace vt {

class BulletSystem;
class Camera;
class EnemyDirector;
class LevelEnd;
class VehicleDestruction;
class Theme;
class Variables;
class Vehicle;
class TankContainer;
class BaseController;
class ArenaMatch;

/// The match controller: one object in the "Game" scene that owns everything that happens during
/// a match — its state, the frame / physics-step / after-frame work, the terrain, the camera, the
/// walls, the player's tank and its input, and the events the HUD listens to. The vehicles,
/// the weapons and bullets, and the enemies reach it through their own seams.
class TankGame : public Component, public VehicleWorld, public CombatMatch, public EnemyMatch {
 public:
  // ---- Static state ----
  static inline TankGame* instance = nullptr;
  /// Play is on. Process-wide: the shell sets it before the "Game" scene (re)loads, the match
  /// waits for it and the level end clears it.
  static inline bool running = false;
  static inline int SelectedLevel = -1;

  // ---- Match events (the HUD listens) ----
  static inline Event<int> OnSetHighscore;
  static inline Event<int> OnScoreAdded;
  static inline Event<float> OnSetStageProgress;
  static inline Event<> OnPlayerHealth;
  static inline RoutineEvent<TankGame*, Enemy*> OnBossIntro;
  static inline RoutineEvent<TankGame*> OnArenaIntro;
  static inline RoutineEvent<TankGame*, GameMode> OnGameBegin;
  static inline RoutineEvent<TankGame*, GameMode> OnGameEnd;

  // ---- Scene references ----
  Node* cameraContainer = nullptr;
  Node* backBlockerContainer = nullptr;
  Node* frontBlockerContainer = nullptr;
  Variables* variables = nullptr;
  std::vector<Camera*> ingameCameras;
  Camera* backgroundCamera = nullptr;
  bool arenaTanksShouldCollide = false;

  // ---- Terrain ----
  Theme* theme = nullptr;
  float themeOffset = 0;
  GroundGenerationSettings groundGenerationSettings;
  static constexpr int kGroundHeightCacheSize = 1000;
  std::array<std::optional<float>, kGroundHeightCacheSize> groundHeightCache{};
  int groundHeightCacheOffset = -100;
  int nextGroundHeightCacheShiftX = 20;
  std::vector<int> groundIndices;
  std::vector<Vec2> groundColliderVertices;
  std::vector<Vec3> groundVertices;
  std::vector<Vec3> middleGroundMaskVertices;
  std::vector<Vec2> groundUvs;
  std::vector<Vec2> middleGroundUvs;
  float previousGroundMeshBuiltAtOffset = 0;
  std::vector<std::array<Ref<Node>, 3>> backgrounds;
  std::vector<int> currentBackgroundIndex;
  Vec3 lastCameraPos;

  // ---- Player ----
  const Tank* playerTank = nullptr;
  Ref<TankContainer> playerTankContainer;
  std::vector<Ref<BaseController>> playerControllers;  // the HUD owns them

  // ---- Camera ----
  Ref<Node> cameraFollowTransform;
  Vec2 cameraShake;
  Vec2 cameraOffset;

  // ---- Match objects ----
  std::deque<Ref<Vehicle>> destroyedVehicles;
  Node* coinParent = nullptr;
  Node* bulletCacheParent = nullptr;

  bool levelLoading = false;
  float frameCountLast = 0;
  float frameTimeFromLast = 0;
  std::deque<float> frameTimeHistory;

  // ---- Match state and context ----
  MatchState& State() override { return state_; }
  const MatchState& State() const override { return state_; }
  const MatchContext& Context() const override { return context_; }
  /// The device cannot keep the frame rate (the frame-rate measurement decides).
  bool IsLowEndDevice() const override { return isLowEndDevice_; }
  bool BossIsOn() const;
  /// The boss has arrived: its record has a vehicle.
  bool BossOnField() const { return state_.boss && state_.boss->vehicleContainer; }
  int ArenaAlliesAliveCount() const;
  int ArenaEnemiesAliveCount() const;

  // ---- Lifecycle ----
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // ---- Operations ----
  static void AddPlayerController(BaseController* controller);
  void RemovePlayerControllers() override;
  TankContainer* SpawnPlayer(Vec3 spawnPos, const Tank& tank, int skin, int level, const Uniform* uniform);
  TankContainer* SpawnLocalPlayer(Vec3 spawnPos);
  /// The marker over the player's tank that tells its side from the enemies'.
  void AddPlayerMarker(TankContainer& tank);
  /// Fits the player's tank with the selected booster and shows its button.
  void SetPlayerBooster();
  /// Uses a vehicle's booster on the match object (null: the player's tank); the AI calls it.
  static void DoBooster(Vehicle* vehicle);
  /// Runs `action` after `t` seconds of game time.
  void Delay(float t, std::function<void()> action);
  static void SetLayerRecursive(Node* node, int layer);
  static void SetTheme(Theme* t);
  /// Real seconds since some start; the pause rule measures with it (tests set their own).
  static inline std::function<double()> realClock;
  bool IsArenaMode() const;
  GameMode Mode() const override;

  // ---- Terrain ----
  float GetGroundHeight(float x, bool approximate) override;
  void UpdateGroundHeightCache();
  void UpdateGroundMesh(float center);
  void UpdateEnvironment();
  /// World height of the ground mesh node (0 without a theme).
  float GroundNodeY() const override;
  /// Seconds spent in terrain work (height samples of mesh builds, parallax) this frame.
  double TerrainSecondsThisFrame() const { return terrainSecondsThisFrame_; }

  // ---- Camera ----
  void UpdateCamera();

  // ---- Frame-rate measurement ----
  void MeasureFrameRate(float unscaledDeltaTime);

  // ---- Walls and wheels ----
  void UpdateWalls();
  void ApplyGroundCorrection(Vehicle& vehicle, float groundY);
  void ApplyWallCorrection(Vehicle& vehicle);

  // ---- Set-up and levels ----
  void SetLevel(int level, bool loadingScreen, std::function<void()> callback);
  Routine SetLevelRoutine(int level, bool loadingScreen, std::function<void()> callback);

  // ---- VehicleWorld ----
  float GetGroundHeight(float x) override { return GetGroundHeight(x, true) + GroundNodeY(); }
  void AddScrap(int count) override;
  void ShakeCamera(float amount) override { cameraShake += Vec2{amount, amount}; }
  Node* MatchNode() override { return GetNode(); }
  void FitBooster(Vehicle& vehicle) override;
  Routine UseBooster(Ref<Vehicle> vehicle) override;
  bool AbsorbByForceField(Vehicle& vehicle, float damage, Vec2 point) override;

  // ---- CombatMatch ----
  const Level& CurrentLevel() const override;
  Vehicle* PlayerVehicle() const override;
  int EnemyCount() const override { return static_cast<int>(state_.enemies.size()) + (BossOnField() ? 1 : 0); }
  Vehicle* EnemyVehicle(int i) const override;
  const EnemyTank* EnemySettings(int i) const override;
  void AddCameraShake(Vec2 amount) override { cameraShake += amount; }
  void AddCameraOffset(Vec2 amount) override { cameraOffset += amount; }
  void FollowWithCamera(Node* node) override { cameraFollowTransform = node; }
  void ScoreAdded(int points) override { OnScoreAdded.Invoke(points); }
  void AnimateGameCoins(int coins, Node* from) override;

  // ---- EnemyMatch ----
  bool LowEndDevice() const override { return isLowEndDevice_; }
  bool Running() const override { return running; }
  void SetRunning(bool running) override { TankGame::running = running; }
  float BackWallX() const override;
  float FrontWallX() const override;
  void ArmEnemy(Vehicle& vehicle, Enemy& record, int bulletTypeIndex) override;
  Node* SpawnCoin(Vec3 position) override;
  /// The pack a boss leaves where it fell (Classic).
  void DropHealthPack(Vec3 position) override;
  void DestroyVehicle(Vehicle& vehicle, float deathForceFactor, bool fade) override;
  void AddTouchController() override;
  Vehicle* RespawnPlayer(Vec3 position) override;
  void GivePlayerHealth(float amount) override;
  void PlayerInvincible(float seconds) override;
  void StartBossIntro(Enemy& boss) override;
  void ShowNonBossContainer(bool visible) override;
  void ShowBossContainer(bool visible) override;
  void SetBossHealthBar(Vehicle* boss) override;
  void ToggleStageClearedText() override;
  Routine GameEnd() override;
  Routine GameBegin() override;
  void SetToBossMusic() override;
  void AddStarsFromGameMode(GameMode mode, int stars) override;
  void SetToBossEndMusic() override;
  void StartBossEndMusic() override;
  void PlayEffectAt(std::string_view sound, Vec3 position) override;
  Vec3 CameraPosition() const override;
  void ShowResults(int previousHighscore, int oldXp, int score, int coins, bool bossDefeated) override;

  // ---- The match's parts (components on the match object) ----
  BulletSystem* Bullets() const { return bulletSystem_; }
  EnemyDirector* Director() const { return director_; }
  ArenaMatch* Arena() const { return arena_; }
  VehicleDestruction* Destruction() const { return destruction_; }

  /// Play has begun: the set-up routine has spawned the player and raised OnGameBegin.
  bool PlayBegun() const { return playBegun_; }

 private:
  Routine SetupRoutine();
  Routine DelayRoutine(float t, std::function<void()> action);
  void BuildParallaxCopies();
  void DestroyMatchObjects();
  float SampleHills(float x) const;
  void AllocateGroundBuffers();
  void UploadGroundMesh();
  bool PlayerAlive() const;

  static double RealSeconds();
  void ArmPlayer(TankContainer& tank, const Tank& record);
  /// Registers a controller with the player's tank, its trigger also reaching the tank's weapon.
  void RegisterWithPlayerTank(BaseController& controller);
  bool isLowEndDevice_ = false;
  BulletSystem* bulletSystem_ = nullptr;
  VehicleDestruction* destruction_ = nullptr;
  EnemyDirector* director_ = nullptr;
  ArenaMatch* arena_ = nullptr;
  LevelEnd* levelEnd_ = nullptr;
  bool playBegun_ = false;
  double pausedAt_ = -1;
  double terrainSecondsThisFrame_ = 0;
  MatchState state_;
  MatchContext context_;
};

}  // namespace vt
