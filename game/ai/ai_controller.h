#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vec2.h"
#include "game/ai/ai_settings.h"
#include "game/ai/ai_world.h"
#include "game/core/enums.h"

namespace vt {
class Vehicle;
}

namespace vt::AI {

using vt::Direction;
using vt::Team;

class AIBehaviour;

/// One arena tank, human or AI: its side, its rating and its movement bookkeeping.
struct TankData {
  uint16_t id = 0;
  int rating = 0;
  Team team = Team::Left;
  Ref<Vehicle> vehicle;
  bool IsActive = false;
  Vec2 previousPosition;
  float recentDistanceTravelled = 0;
  float stationaryTimer = 0;
  float stationaryCheckTime = 1;
  float stationaryDistanceMax = 0.5f;
  bool IsStationary = false;
  Vec2 backBlocker, frontBlocker;

  TankData(Team team, Vehicle* vehicle, int rating, Vec2 backWall, Vec2 frontWall);

  /// The vehicle's position, or the last known one once it is gone or inactive.
  Vec2 Position() const;
  /// Every frame: the stationary window.
  void Update(float dt);
  void Disable();
  void SetDataFromProfile(const AIProfileSettings& profile);
  float DistanceTo(const TankData& other) const;
  bool IsPointBehind(Vec2 point) const;
  bool NearFrontBlocker() const;
  bool NearBackBlocker() const;
  bool NearBlocker() const { return NearFrontBlocker() || NearBackBlocker(); }
  float HealthFraction() const;
  bool operator==(const TankData& o) const { return id == o.id; }
};

/// Sampled terrain between the walls, as the match hands it to the AI.
struct TerrainSamples {
  std::vector<Vec2> maxima, minima;                      ///< hill tops, valley bottoms
  std::vector<Vec2> maximaDerivatives, minimaDerivatives;  ///< steepest / flattest points
};

/// n = round(4 × wall distance) points from the front wall towards the back wall, classified.
TerrainSamples SampleTerrain(AIWorld& world, float frontWallX, float backWallX);

/// The AI's shared view of an arena match and the owner of the behaviours.
class AIController {
 public:
  static inline AIController* instance = nullptr;

  const AISettings* settings = nullptr;
  AIWorld* world = nullptr;
  std::vector<std::unique_ptr<TankData>> allPlayers;  ///< index 0 is the human player
  std::vector<TankData*> redTeam, blueTeam;
  std::vector<std::unique_ptr<AIBehaviour>> aiBehaviours;
  Vec2 backBlockerPosition, frontBlockerPosition;
  std::vector<Vec2> samplePointMinimas, samplePointMaximas;
  std::vector<Vec2> samplePointMinimaDerivatives, samplePointMaximaDerivatives;
  std::vector<Vec2> ltrUphillPositions, rtlUphillPositions;
  /// Frames counted by Update: the planning turns and the property updates alternate by it.
  int64_t frameCount = 0;

  AIController(const AISettings& settings, AIWorld& world);
  ~AIController();

  void Init(const TerrainSamples& samples);
  /// Takes ownership of the tanks' data; index 0 is the player.
  void AddPlayers(std::unique_ptr<TankData> player, std::vector<std::unique_ptr<TankData>> aiPlayers);
  /// Lets the AI drive the player's tank too (AI-against-AI runs).
  void AddBehaviourForPlayer();
  void Update(float dt);
  void Disable();
  int AiCount() const { return static_cast<int>(aiBehaviours.size()); }

  TankData* GetLeader(Vec2 position, Team team, int ignoreId);
  TankData* GetEnemyLeader(const TankData& tank);
  TankData* GetClosestAlly(const TankData& tank);
  bool IsPlayerCamping() const;
  void RepairKitUsed(Vec2 location);
  void ChargeAll();
  void SetBehaviourAll(Behaviour type);
  Vec2 GetClosestPOI(Direction direction, Team team, Vec2 from) const;
  float GetGroundAngleAtLocation(float x) const;
  Vec2 GetUpHillShootPosition(Vec2 low, Vec2 high) const;
  static std::optional<Vec2> SearchForClosest(const std::vector<Vec2>& list, Direction direction, Vec2 from);
  std::optional<Vec2> GetClosestMinima(Vec2 from, Direction direction) const {
    return SearchForClosest(samplePointMinimas, direction, from);
  }
  AIBehaviour* BehaviourOf(const TankData& tank) const;
  TankData* DataOf(const Vehicle* vehicle) const;

 private:
  void GenerateHillData();
};

}  // namespace vt::AI
