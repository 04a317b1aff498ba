#include "game/vehicles/rigidbody_rotation_constraint.h"

#include "engine/core/node.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"

namespace vt {

void RigidbodyRotationConstraint::OnEnable() {
  if (Physics2D* physics = Physics2D::Current()) postStep_ = physics->AddPostStep(this, [this] { Apply(); });
}

void RigidbodyRotationConstraint::OnDisable() {
  if (Physics2D* physics = Physics2D::Current(); physics && postStep_ >= 0) physics->RemovePostStep(postStep_);
  postStep_ = -1;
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
