#pragma once
#include <filesystem>
#include <vector>

#include "engine/math/curve.h"
#include "game/core/shared_records.h"

namespace vt::AI {

/// The behaviours an AI tank can run.
enum class Behaviour { Aggressive = 0, Defensive = 1, Casual = 2, Leader = 3, Follower = 4 };

/// Tuning of one behaviour.
struct AIProfileSettings {
  Behaviour type = Behaviour::Aggressive;
  float stationaryCheckTime = 1;   ///< window of the stationary check
  float stationaryDistanceMax = 0.5f;
  float targetReachedRadius = 1;   ///< horizontal distance at which a waypoint counts as reached
  MinMaxFloat preferDistance{6, 14};  ///< distance band kept to the enemy (and the ally)
  bool changeBehaviourByTime = false;
  MinMaxFloat changeBehaviourTime{10, 20};
  MinMaxFloat useBoosterTime{3, 8};   ///< seconds after which the booster may be used
  float useRepairKitAtHealth = 0.4f;
  float useForceFieldAtHealth = 0.6f;
  MinMaxFloat useAirstrikeDistance{6, 20};
};

/// The AI's tuning: the start behaviour, the profiles and the difficulty curves (difficulty 0…1
/// to 0…1, where 1 means the fastest / most precise end of the range).
struct AISettings {
  bool startAsRandomProfile = false;
  Behaviour startAsProfile = Behaviour::Defensive;
  std::vector<AIProfileSettings> profiles;
  float curveVarianceMax = 0.1f;
  Curve shootReactionCurve = Curve::Linear({{0, 0}, {1, 1}});
  MinMaxFloat shootReactionDelay{0.1f, 1.2f};
  Curve afterShootDelayCurve = Curve::Linear({{0, 0}, {1, 1}});
  MinMaxFloat afterShootDelay{0.2f, 1.5f};
  Curve boosterLocationPrecisionCurve = Curve::Linear({{0, 0}, {1, 1}});
  MinMaxFloat useBoosterTargetRadius{0.5f, 4};

  /// The first profile of that type, or none.
  const AIProfileSettings* Profile(Behaviour type) const;

  /// Reads "ai.json"; throws std::runtime_error naming the field on a bad value.
  static AISettings Load(const std::filesystem::path& file);
  /// Load(Paths::Assets() / "config" / "ai.json").
  static AISettings LoadFromAssets();
};

}  // namespace vt::AI
