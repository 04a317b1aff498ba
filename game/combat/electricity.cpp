/*
 * Redraws a jagged line each frame through the nodes listed in path_, so the bolt follows moving
 * targets without further calls. Callers edit the path between frames (ClearTargets then
 * AddTarget, or SetLightningEnd then TargetEnd for a bolt towards a bare point), and LateUpdate
 * turns it into line points. With fewer than two live nodes nothing is drawn, which is how
 * ClearPath hides the bolt.
 */
#include "game/combat/electricity.h"

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/render/line_renderer.h"

namespace vt {

void Electricity::Awake() {
  path_.reserve(16);
  if (!line) line = GetComponent<LineRenderer>();
}

void Electricity::OnEnable() {
  if (lightningEnd) lightningEndOriginal = lightningEnd->LocalPosition();
  ClearTargets();
}

void Electricity::ClearTargets() {
  path_.clear();
  path_.push_back(GetNode());
}

void Electricity::AddTarget(Node* node) { path_.push_back(node); }

void Electricity::SetLightningEnd(Vec3 position) {
  if (lightningEnd) lightningEnd->SetPosition(position);
}

void Electricity::ResetLightningEnd() {
  if (lightningEnd) lightningEnd->SetLocalPosition(lightningEndOriginal);
}

void Electricity::TargetEnd() {
  ClearTargets();
  if (lightningEnd) AddTarget(lightningEnd.Get());
}

void Electricity::ClearPath() { path_.clear(); }

void Electricity::LateUpdate() {
  if (!line) return;
  LineRenderer* l = line.Get();
  int points = 0;
  for (auto& n : path_)
    if (n) ++points;
  if (points < 2) {
    l->SetPositionCount(0);
    return;
  }
  // A segment adds its kinks and its end point, and the start adds one more: 3 live nodes with 5
  // kinks give 2 * 6 + 1 = 13.
  l->SetPositionCount((points - 1) * (kinksPerSegment + 1) + 1);
  int i = 0;
  Vec3 prev{};
  bool first = true;
  for (auto& n : path_) {
    if (!n) continue;
    Vec3 p = n->Position();
    // The points share one depth, taken from this object, whatever depth the targets sit at.
    p.z = GetNode()->Position().z - 0.2f;
    if (!first) {
      Vec3 d = p - prev;
      Vec3 side{-d.y, d.x, 0};
      float len = std::sqrt(side.x * side.x + side.y * side.y);
      // Two nodes on the same spot have no sideways direction; skipping the division keeps NaN out
      // of the line.
      if (len > 0) side = side * (1.f / len);
      for (int k = 1; k <= kinksPerSegment; ++k) {
        float f = static_cast<float>(k) / static_cast<float>(kinksPerSegment + 1);
        l->SetPosition(i++, prev + d * f + side * Random::Range(-jitter, jitter));
      }
    }
    l->SetPosition(i++, p);
    prev = p;
    first = false;
  }
}

}  // namespace vt
