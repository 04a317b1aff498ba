#pragma once
#include <string_view>

#include "engine/math/vec3.h"

namespace vt {

class Node;

/// Builds weapon, effect and pickup objects from their templates in assets/combat
/// ("bullets/cannonShell" is assets/combat/bullets/cannonShell.json). A template is a node
/// tree: sprite, body, circle or box collider, trail, line, particle system, children.
class CombatTemplates {
 public:
  /// A new object from the template at `position` (world) under `parent`, switched on; null
  /// when the template does not exist (logged once per name).
  static Node* Instantiate(std::string_view name, Node* parent, Vec3 position = {});
  static bool Exists(std::string_view name);
  /// Forgets the parsed files (tests that change them).
  static void Clear();
};

}  // namespace vt
