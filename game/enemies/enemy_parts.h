#pragma once
#include "engine/core/component.h"
#include "engine/core/node.h"

namespace vt {

class AudioSource;

/// The parts of an enemy vehicle that its routine aims with: the turret that turns, the
/// muzzle shots leave from and the aim sound. Enemy templates add it to the vehicle's root;
/// without it the routine looks for a child named "Turret".
class EnemyParts : public Component {
 public:
  Ref<Node> turret;
  Ref<Node> muzzle;
  Ref<AudioSource> audioSourceAimSound;
  /// The boss name plate (bosses only).
  Ref<Node> namePlate;
};

}  // namespace vt
