#include "game/enemies/enemy_match.h"

#include <cfloat>

#include "game/combat/bullet_system.h"

namespace vt {

float EnemyMatch::PredictMiss(const BulletDefinition& definition, Vec3 start, Vec3 direction, int mask, Vehicle* target) {
  if (!BulletSystem::instance) return FLT_MAX;
  return BulletSystem::instance->PredictTrajectory(definition, start, direction, mask, target);
}

Routine EnemyMatch::GameEnd() { co_return; }
Routine EnemyMatch::GameBegin() { co_return; }

}  // namespace vt
