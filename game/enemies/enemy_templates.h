#pragma once
#include <string>
#include <string_view>

#include "engine/math/vec3.h"

namespace vt {

class Node;
class Vehicle;

/// Builds enemy vehicles from their templates in assets/enemies/*.json: wheeled tanks
/// (TankContainer), walkers (Walker) and helicopters (Helicopter), with hull, turret and
/// barrel, wheels or legs or rotors, a health bar and, for bosses, a name plate. The
/// configuration names them "vehicles/enemies/<name>"; "enemies/<name>" and "<name>" work too.
class EnemyTemplates {
 public:
  /// The vehicle of a template at a world position under `parent`; null, logged, when the
  /// template does not exist or cannot be read.
  static Vehicle* Instantiate(std::string_view name, Node* parent, Vec3 position);
  static bool Exists(std::string_view name);
  /// The file name ("lightTank") of a template name; empty when it is not a plain name.
  static std::string FileName(std::string_view name);
  static void ClearCache();
};

}  // namespace vt
