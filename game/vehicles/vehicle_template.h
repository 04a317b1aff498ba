#pragma once
#include <map>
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
  /// Makes the vehicle component of a template's "class" other than "TankContainer" (the
  /// walker, which lives with the enemies), on the inactive root; the module that owns the
  /// class registers it at start-up. An unregistered class is logged and built as a tank.
  using ClassFactory = TankContainer* (*)(Node* root);
  static void RegisterClass(const std::string& className, ClassFactory factory);
  /// Forgets the templates read so far.
  static void ClearCache();
  /// The sorting layer vehicles draw on.
  static constexpr const char* kSortingLayer = "Vehicles";

 private:
  static std::map<std::string, ClassFactory, std::less<>>& Classes();
};

}  // namespace vt
