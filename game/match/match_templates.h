#pragma once
#include <functional>
#include <string>

#include "engine/math/vec3.h"

namespace vt {

class Node;

/// Clones template objects by name ("vehicles/tank0") for the match. The vehicle builder
/// installs its factory at start-up; without one nothing can be spawned.
class MatchTemplates {
 public:
  using Factory = std::function<Node*(const std::string& name, Node* parent, Vec3 position)>;
  static void SetFactory(Factory factory) { factory_ = std::move(factory); }
  static bool HasFactory() { return static_cast<bool>(factory_); }
  /// A new object made from the template at `position` (world) under `parent`; null when the
  /// template is unknown.
  static Node* Instantiate(const std::string& name, Node* parent, Vec3 position) {
    return factory_ ? factory_(name, parent, position) : nullptr;
  }

 private:
  static inline Factory factory_;
};

}  // namespace vt
