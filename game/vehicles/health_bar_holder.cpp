/*
 * Rewrites the node's world position and rotation from its parent's position, keeping the node's
 * own z; the ground is sampled under the bar's x, so ground at 2 with clearance 0.5 holds it at
 * 2.5 or higher.
 */
#include "game/vehicles/health_bar_holder.h"

#include <algorithm>

#include "engine/core/node.h"
#include "game/vehicles/match_markers.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_world.h"

namespace vt {

void HealthBarHolder::LateUpdate() {
  Node* node = GetNode();
  Node* root = node->Parent();
  if (!root) return;
  const Vec3 r = root->Position();
  Vec3 p{r.x + offset.x, r.y + offset.y, node->Position().z};
  auto* vehicle = root->GetComponent<Vehicle>();
  if (vehicle && vehicle->world)
    p.y = std::max(p.y, vehicle->world->GetGroundHeight(p.x) + MatchMarkers::Get().healthBar.groundClearance);
  node->SetPosition(p);
  node->SetEulerAngles({0, 0, 0});
}

}  // namespace vt
