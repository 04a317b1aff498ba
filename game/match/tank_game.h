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
#include "game/data/records.h"
#include "game/vehicles/vehicle_world.h"

namespace vt {

class Camera;
class Theme;
class Variables;
class Vehicle;
class TankContainer;
class BaseController;

/// A spawned enemy; shared with the enemy logic.
struct Enemy {
  const EnemyTank* settings = nullptr;
  Ref<Vehicle> vehicleContainer;
  bool hasBeenInView = false;
  int currentShot = 0;
  int typeIndex = 0;
};

/// The match controller: one object in the "Game" scene that owns everything that happens during
/// a match — its state, the frame / physics-step / after-frame work, the terrain, the camera, the
/// walls, the player's tank and its input, and the events the HUD listens to.
class TankGame : public Component, public VehicleWorld {
 public:
  // ---- Static state ----
  static inline TankGame* instance = nullptr;
  static inline bool Running = false;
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
  std::vector<BaseController*> playerControllers;

  // ---- Camera ----
  Ref<Node> cameraFollowTransform;
  Vec2 cameraShake;
  Vec2 cameraOffset;

  // ---- Score, stages, enemies ----
  int score = 0;
  int enemiesKilled = 0;
  int coinsGotten = 0;
  int stagesCleared = 0;
  float stageDifficultyMultiplier = 1;
  int nextBossKillCount = 0;
  int bossRushCounter = 0;
  bool bossRushStarted = false;
  int lastBoss = -1;
  std::optional<Enemy> boss;
  std::vector<Enemy> enemies;
  std::vector<int> enemyCountByType;
  int enemiesSpawned = 0;
  float nextSpawnPosition = 0;
  std::deque<Ref<Vehicle>> destroyedVehicles;
  int currentScrapCount = 0;
  Node* coinParent = nullptr;
  Node* bulletCacheParent = nullptr;
  bool playerInvincible = false;

  // ---- Arena ----
  std::vector<Ref<Vehicle>> arenaAllies;
  std::vector<Ref<Vehicle>> arenaEnemies;
  bool arenaIntroDone = false;

  bool levelLoading = false;
  float frameCountLast = 0;
  float frameTimefromLast = 0;
  std::deque<float> frameTimeHistory;

  // ---- Flags ----
  bool BossKilled = false;
  bool ReviveTried = false;
  bool ReviveUsed = false;
  bool AllLivesUsed = false;
  bool JustSpawnedCoins = false;
  bool PlayerSurrendered = false;
  bool IsLowEndDevice = false;
  bool BossIsOn() const;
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
  void RemovePlayerControllers();
  TankContainer* SpawnPlayer(Vec3 spawnPos, const Tank& tank, int skin, int level, const Uniform* uniform);
  TankContainer* SpawnLocalPlayer(Vec3 spawnPos);
  void SetPlayerBooster();
  /// Runs `action` after `t` seconds of game time.
  void Delay(float t, std::function<void()> action);
  static void SetLayerRecursive(Node* node, int layer);
  static void SetTheme(Theme* t);
  /// Real seconds since some start; the pause rule measures with it (tests set their own).
  static inline std::function<double()> realClock;
  bool IsArenaMode() const;
  GameMode Mode() const;

  // ---- Terrain ----
  float GetGroundHeight(float x, bool approximate);
  void UpdateGroundHeightCache();
  void UpdateGroundMesh(float center);
  void UpdateEnvironment();
  /// World height of the ground mesh node (0 without a theme).
  float GroundNodeY() const;
  /// Seconds spent in terrain work (height samples of mesh builds, parallax) this frame.
  double TerrainSecondsThisFrame() const { return terrainSecondsThisFrame_; }

  // ---- Camera ----
  void UpdateCamera();

  // ---- Frame-rate measurement (step 11 of the frame) ----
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
  void AddScrap(int count) override { currentScrapCount += count; }
  void ShakeCamera(float amount) override { cameraShake += Vec2{amount, amount}; }
  Node* MatchNode() override { return GetNode(); }

  /// Game time the set-up routine has watched play (0 before play begins).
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
  bool playBegun_ = false;
  double pausedAt_ = -1;
  double terrainSecondsThisFrame_ = 0;
  std::vector<std::function<void()>> delayed_;
};

}  // namespace vt
