#pragma once
#include <string>
#include <string_view>

#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace vt {

class Node;
class TankContainer;

/// Builds vehicles from their templates in assets/vehicles/*.json: the hull, upper hull and
/// wheel bodies with their joints and colliders, the sprites of the nine paint slots, the
/// track outline, exhaust and dust, the driver with his hats and ragdoll, the camera anchor
/// and the health bar. Templates are read once and kept.
class VehicleTemplates {
 public:
  /// The vehicle of a template ("vehicles/tank0" or "tank0") at a world position, under
  /// `parent` (null: a root of the scene being built or the active one). Null, logged, when
  /// the template does not exist or cannot be read.
  static TankContainer* Instantiate(std::string_view name, Vec2 position, Node* parent = nullptr);
  /// The same as a template factory for the match (MatchTemplates::SetFactory takes it):
  /// the vehicle's root node, or null.
  static Node* InstantiateNode(const std::string& name, Node* parent, Vec3 position);
  /// Whether a template of that name exists.
  static bool Exists(std::string_view name);
  /// Forgets the templates read so far.
  static void ClearCache();
  /// The sorting layer vehicles draw on.
  static constexpr const char* kSortingLayer = "Vehicles";
};

}  // namespace vt
