#pragma once
#include <vector>

#include "engine/core/component.h"
#include "game/combat/combat_match.h"
#include "game/combat/match_state.h"
#include "game/vehicles/match_context.h"
#include "game/vehicles/vehicle_world.h"

namespace vt {

class BulletSystem;
class Camera;
class Node;
class TankContainer;
class Variables;
class Weapon;

/// Where the garage's tanks stand: every player tank, in menu order, as a real tank object on a
/// flat floor, a camera that brings one of them in front, a backdrop per level, and the bullets
/// their test-fire launches. Nothing here fights: there are no enemies and nothing pays out.
class GarageStage : public Component, public CombatMatch, public VehicleWorld {
 public:
  /// Distance between neighbouring tanks (far enough that a test shell lands short of the next).
  float tankOffset = 40;
  /// The stage's height in the world, away from where a match is played.
  float floorY = 500;
  /// Half the height the camera shows.
  float viewHalfHeight = 5;

  std::vector<TankContainer*> tanks;
  std::vector<Node*> backgrounds;
  Camera* camera = nullptr;

  /// Builds the floor, camera, backdrops and one tank per menu position of `config`.
  void Build(const Variables& config);
  /// The tank object at a menu position (null outside).
  TankContainer* TankAt(int index) const;
  Weapon* WeaponOf(int index) const;
  /// Puts the camera in front of menu position `position` (fractions between neighbours).
  void LookAt(float position);
  /// Shows the backdrop of level `level` only.
  void ShowBackground(int level);
  /// Gives the tank at `index` the stats of `level` (its test-fire uses them).
  void SetLevel(int index, int level);

  // CombatMatch.
  GameMode Mode() const override { return GameMode::Adventure; }
  const Level& CurrentLevel() const override;
  const MatchContext& Context() const override { return context_; }
  Vehicle* PlayerVehicle() const override { return current_; }
  int EnemyCount() const override { return 0; }
  Vehicle* EnemyVehicle(int) const override { return nullptr; }
  const EnemyTank* EnemySettings(int) const override { return nullptr; }
  Node* MatchNode() override { return GetNode(); }
  void AddCameraShake(Vec2) override {}
  void AddCameraOffset(Vec2) override {}
  void FollowWithCamera(Node*) override {}
  MatchState& State() override { return state_; }
  const MatchState& State() const override { return state_; }
  void ScoreAdded(int) override {}
  void AnimateGameCoins(int, Node*) override {}

  // VehicleWorld.
  float GetGroundHeight(float) override { return floorY; }
  void AddScrap(int) override {}
  void ShakeCamera(float) override {}

  /// The tank in front of the camera (the one whose shells may fly).
  void SetCurrent(int index);

 private:
  void BuildBackground(int level);
  const Variables* config_ = nullptr;
  MatchContext context_;
  MatchState state_;
  BulletSystem* bullets_ = nullptr;
  Vehicle* current_ = nullptr;
};

}  // namespace vt
