#include "game/vehicles/rigidbody_rotation_constraint.h"

#include "engine/core/node.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"

namespace vt {

void RigidbodyRotationConstraint::OnEnable() {
  // Registered once with the body's world: the world skips the hook while this is disabled and
  // drops it when this is destroyed.
  if (postStep_ >= 0) return;
  auto* body = GetComponent<Rigidbody2D>();
  if (Physics2D* physics = body ? body->World() : nullptr) postStep_ = physics->AddPostStep(this, [this] { Apply(); });
}

void RigidbodyRotationConstraint::Apply() {
  auto* body = GetComponent<Rigidbody2D>();
  if (!body) return;
  float a = Mathf::WrapAngle(body->Rotation());
  float clamped = Mathf::Clamp(a, -angle, angle);
  if (clamped != a) body->SetRotation(clamped);
}

void AntiRotation::LateUpdate() { GetNode()->SetEulerAngles({0, 0, 0}); }

}  // namespace vt
