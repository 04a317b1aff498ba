#pragma once
#include "engine/math/vec2.h"

namespace vt {

class Collider2D;
class Node;
class Rigidbody2D;

/// How a body moves: by forces (Dynamic), only by its velocity or MovePosition (Kinematic),
/// or not at all (Static).
enum class RigidbodyType2D { Dynamic, Kinematic, Static };

/// Force: applied over the coming step (N). Impulse: an instant change of momentum (N·s).
enum class ForceMode2D { Force, Impulse };

/// One hit of a ray, circle or collider cast. `collider` is null when nothing was hit.
struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Rigidbody2D* rigidbody = nullptr;  // the collider's attached body, if any
  Node* node = nullptr;              // the collider's node
  Vec2 point;                        // world point of the hit
  Vec2 normal;                       // surface normal at the hit, pointing back along the cast
  Vec2 centroid;                     // where the cast shape's centre was at the hit
  float distance = 0;                // along the cast, in world units
  float fraction = 0;                // distance / cast length

  explicit operator bool() const { return collider != nullptr; }
};

/// A point where two colliders touch. The normal points from the other collider towards the
/// receiving one.
struct ContactPoint2D {
  Vec2 point;
  Vec2 normal;
  float separation = 0;
};

/// What OnCollisionEnter2D/Stay/Exit receive, seen from the receiver: `collider` and
/// `rigidbody` are the other side, `otherCollider` and `otherRigidbody` the receiver's own.
struct Collision2D {
  Collider2D* collider = nullptr;
  Collider2D* otherCollider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Rigidbody2D* otherRigidbody = nullptr;
  Node* node = nullptr;  // the other collider's node
  /// Velocity of the other body relative to the receiver's, when the contact began.
  Vec2 relativeVelocity;
  int contactCount = 0;
  ContactPoint2D contacts[2];

  ContactPoint2D GetContact(int i) const { return contacts[i]; }
};

/// A joint motor: target speed in degrees per second and the most torque it may use (N·m).
struct JointMotor2D {
  float motorSpeed = 0;
  float maxMotorTorque = 10000;
};

/// Wheel suspension: a spring of `frequency` Hz and `dampingRatio` along `angle` (degrees
/// counter-clockwise from +x in the chassis body's frame, so it tilts with the chassis).
/// Frequency 0 holds the wheel rigidly at its anchor.
struct JointSuspension2D {
  float dampingRatio = 0.7f;
  float frequency = 2;
  float angle = 90;
};

/// Hinge limits in degrees.
struct JointAngleLimits2D {
  float min = 0;
  float max = 359;
};

/// Slide limits along a wheel's suspension axis, world units.
struct JointTranslationLimits2D {
  float min = 0;
  float max = 0;
};

}  // namespace vt
