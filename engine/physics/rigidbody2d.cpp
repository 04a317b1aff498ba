/*
 * Keeps a Box2D body in step with a scene node. Enabling creates the body from the node's pose and
 * the stored settings, and disabling destroys it. Setters store their value and pass it on to a
 * live body, while pose and velocity are read from Box2D whenever a body exists. Pose flows both
 * ways: PullPoseFromNode copies node to body after an outside move, PushPoseToNode copies body to
 * node under the shared syncing flag, which stops that write from coming back as an outside move.
 * A non-null `body_` implies a non-null `world_`, which many methods rely on.
 */
#include "engine/physics/rigidbody2d.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace vt {
namespace {

b2BodyType BodyTypeOf(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

}  // namespace

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::~Rigidbody2D() {
  if (body_) DestroyBody();
}

// Counts ancestors: a root node gives 0, its grandchild 2. A missing node also gives 0.
int Rigidbody2D::ComputeDepth() const {
  int d = 0;
  for (const Node* n = GetNode(); n && n->Parent(); n = n->Parent()) ++d;
  return d;
}

void Rigidbody2D::OnEnable() {
  world_ = Physics2D::Current();
  // Without a current world `body_` stays null, and the setters then work on the stored fields or
  // on the node.
  if (!world_) return;
  CreateBody();
}

void Rigidbody2D::OnDisable() {
  if (body_) DestroyBody();
  world_ = nullptr;
}

void Rigidbody2D::CreateBody() {
  auto& m = PhysicsAccess::Impl(*world_);
  NodeFrame f = FrameOf(GetNode());
  b2BodyDef def;
  def.type = BodyTypeOf(type_);
  def.position = vt::ToB2(f.position);
  def.angle = f.angle;
  def.linearVelocity = vt::ToB2(pendingVelocity_);
  // Already in radians per second, the unit Box2D wants, so no conversion here.
  def.angularVelocity = pendingAngular_;
  def.gravityScale = gravityScale_;
  def.linearDamping = drag_;
  def.angularDamping = angularDrag_;
  def.fixedRotation = freezeRotation_;
  def.bullet = bullet_;
  def.enabled = simulated_;
  // Lets code that holds only the b2Body find its way back to this component.
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  body_ = m.world.CreateBody(&def);
  mirrored_ = f.mirrored;
  lastPos_ = f.position;
  lastAngle_ = f.angle;
  depth_ = ComputeDepth();
  // Every creation takes a new, higher number, so a body that is disabled and enabled again ranks
  // as the newest.
  order_ = ++m.nextBodyOrder;
  m.bodies.push_back(this);
  m.orderDirty = true;
  // Colliders here and below may now belong to this body instead of a static one.
  // A kept scratch list: pooled bodies are switched on and off all match long.
  static std::vector<Collider2D*> below;
  below.clear();
  GetNode()->GetComponentsInChildren(below);
  for (Collider2D* c : below) c->ShapeChanged();
  // Box2D knows nothing of `mass_` or a custom centre, so the body is queued for ApplyMass.
  massDirty_ = true;
  m.massDirty.emplace_back(this);
  m.dirty = true;
}

// Needs `world_` still set to free the Box2D body, which is why OnDisable clears that pointer only
// afterwards.
void Rigidbody2D::DestroyBody() {
  if (world_) {
    auto& m = PhysicsAccess::Impl(*world_);
    // The colliders move to the next body up (or become static) at the next flush.
    static std::vector<Collider2D*> attached;  // kept: Detach edits colliders_ as we go
    attached.assign(colliders_.begin(), colliders_.end());
    for (Collider2D* c : attached) {
      c->Detach();
      c->ShapeChanged();
    }
    // Speeds do not survive a disable: the next body starts at rest unless a velocity is set while
    // there is none.
    pendingVelocity_ = {};
    pendingAngular_ = 0;
    m.world.DestroyBody(body_);  // joints on it say goodbye and wait to be made again
    m.bodies.erase(std::remove(m.bodies.begin(), m.bodies.end(), this), m.bodies.end());
  }
  body_ = nullptr;
  colliders_.clear();
  hasMove_ = hasMoveRotation_ = false;
}

void Rigidbody2D::PullPoseFromNode() {
  NodeFrame f = FrameOf(GetNode());
  mirrored_ = f.mirrored;
  // SetTransform changes the pose alone, so linear and angular velocity carry on.
  body_->SetTransform(vt::ToB2(f.position), f.angle);
  lastPos_ = f.position;
  lastAngle_ = f.angle;
}

namespace {

// A rotation about z only (possibly mirrored by y = 180), as bodies and their parents have.
bool Planar(const Mat3& m) {
  return std::fabs(m.m[0][2]) < 1e-6f && std::fabs(m.m[1][2]) < 1e-6f && std::fabs(m.m[2][0]) < 1e-6f &&
         std::fabs(m.m[2][1]) < 1e-6f;
}

}  // namespace

// Writes the body's world pose to the node as a local pose, keeping the node's local z in the flat
// cases. The earlier syncing flag is put back at the end rather than cleared, so a nested call
// does not end its caller's sync.
void Rigidbody2D::PushPoseToNode() {
  Vec2 p = FromB2(body_->GetPosition());
  float a = body_->GetAngle();
  lastPos_ = p;
  lastAngle_ = a;
  bool was = Physics2D::syncing_;
  Physics2D::syncing_ = true;
  Node* n = GetNode();
  Node* parent = n->Parent();
  Vec3 local = n->LocalPosition();
  Vec3 euler = n->LocalEulerAngles();
  // The usual case, worked out in 2D: no tilt here or above. Anything else goes the general
  // (and dearer) way through Euler angles.
  bool flat = euler.x == 0 && (euler.y == 0 || euler.y == 180);
  if (flat && !parent) {
    n->SetLocalPoseFromPhysics({p, local.z}, mirrored_ ? Vec3{0, 180, -a * Rad2Deg} : Vec3{0, 0, a * Rad2Deg}, this);
  } else if (flat && Planar(parent->WorldLinear())) {
    const Mat3& l = parent->WorldLinear();
    const Mat3& r = parent->WorldRotation();
    Vec3 pp = parent->Position();
    // Inverts the parent's 2x2 linear part to get the local position. With a parent at (10, 0)
    // scaled by 2 and the body at (14, 0), d is (4, 0), det is 4 and lp is (2 * 4 / 4, 0) = (2,
    // 0).
    float det = l.m[0][0] * l.m[1][1] - l.m[0][1] * l.m[1][0];
    Vec2 d{p.x - pp.x, p.y - pp.y};
    Vec2 lp{(l.m[1][1] * d.x - l.m[0][1] * d.y) / det, (-l.m[1][0] * d.x + l.m[0][0] * d.y) / det};
    // Read from the y column, which a y = 180 mirror does not flip; the x column would be half a
    // turn off under a mirrored parent.
    float parentAngle = std::atan2(-r.m[0][1], r.m[1][1]);
    bool parentMirrored = r.m[0][0] * r.m[1][1] - r.m[0][1] * r.m[1][0] < 0;
    // A mirrored parent reverses the sense of rotation. If parent and body are both mirrored, at
    // 30 and 50 degrees, beta is 30 - 50 = -20; the two mirrors cancel, so the node gets a plain
    // local z of -20.
    float beta = (parentMirrored ? parentAngle - a : a - parentAngle) * Rad2Deg;
    bool localMirrored = parentMirrored != mirrored_;
    n->SetLocalPoseFromPhysics({lp, local.z}, localMirrored ? Vec3{0, 180, -beta} : Vec3{0, 0, beta}, this);
  } else {
    n->SetPoseFromPhysics(p, (mirrored_ ? -a : a) * Rad2Deg, this);
  }
  Physics2D::syncing_ = was;
}

void Rigidbody2D::OnTransformChanged() {
  if (!body_) return;
  if (Physics2D::Syncing()) {
    movedBySync_ = true;  // a parent body's write-back moved us
    return;
  }
  // The node may have been moved under another parent, and a changed depth makes the body order
  // stale.
  int d = ComputeDepth();
  if (d != depth_) {
    depth_ = d;
    PhysicsAccess::Impl(*world_).orderDirty = true;
  }
  // Moved from outside: the body jumps there and keeps its velocity.
  PullPoseFromNode();
  // A teleport overrides any move still waiting for the next step.
  hasMove_ = hasMoveRotation_ = false;
}

// Starts from the mass data the colliders' densities give, then scales it to `mass_` for dynamic
// bodies without auto mass. Resetting first matters: scaling the previous result again would build
// on old values.
void Rigidbody2D::ApplyMass() {
  massDirty_ = false;
  if (!body_) return;
  body_->ResetMassData();
  if (body_->GetType() == b2_dynamicBody && !useAutoMass_) {
    b2MassData md;
    body_->GetMassData(&md);
    float m0 = md.mass;
    float c2 = b2Dot(md.center, md.center);
    // Box2D reports inertia about the body origin, so the centre's share comes off before scaling
    // and goes back on after. Mass 2, I 10 and a centre 1 away give ic = 8; for mass 6 that
    // becomes 24, and md.I is 24 + 6 * 1 = 30.
    float ic = md.I - m0 * c2;
    // The floor keeps a zero or negative mass tiny; SetMassData would turn it into 1 kg.
    float m = std::max(mass_, 1e-4f);
    ic = m0 > 0 ? ic * (m / m0) : 0;
    if (customCenter_ && ic > 0) {  // (no colliders yet: nothing to place)
      // The centre is given in node space, but the body's own frame is never mirrored, so x
      // changes sign: (0.5, -0.2) becomes (-0.5, -0.2).
      md.center = b2Vec2(mirrored_ ? -center_.x : center_.x, center_.y);
      c2 = b2Dot(md.center, md.center);
    }
    md.mass = m;
    md.I = ic + m * c2;
    body_->SetMassData(&md);
    if (m != m0) body_->SetAwake(true);  // a heavier body must sink into its springs
  }
  // Spring stiffness is worked out from the bodies' masses, so joints must be retuned to keep
  // their frequency.
  for (b2JointEdge* je = body_->GetJointList(); je; je = je->next)
    if (Joint2D* j = PhysicsAccess::Owner(je->joint)) j->ApplyStiffness();
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (type == type_) return;
  type_ = type;
  if (!body_) return;
  body_->SetType(BodyTypeOf(type));
  // SetType makes Box2D recompute mass from the colliders, which drops `mass_` until ApplyMass
  // runs again.
  massDirty_ = true;
  auto& m = PhysicsAccess::Impl(*world_);
  m.massDirty.emplace_back(this);
  m.dirty = true;
}

float Rigidbody2D::Mass() const {
  // Static and kinematic bodies report Box2D's own mass, which is 0. With no body, auto mass has
  // nothing to measure and gives 0, otherwise the stored mass is returned.
  if (useAutoMass_ || type_ != RigidbodyType2D::Dynamic) return body_ ? body_->GetMass() : (useAutoMass_ ? 0 : mass_);
  return mass_;
}

void Rigidbody2D::SetMass(float mass) {
  if (mass == mass_) return;
  mass_ = mass;
  if (!body_ || useAutoMass_) return;
  // Right away: callers set the mass and push in the same frame.
  ApplyMass();
}

void Rigidbody2D::SetUseAutoMass(bool autoMass) {
  if (autoMass == useAutoMass_) return;
  useAutoMass_ = autoMass;
  if (body_) ApplyMass();
}

// Moves Box2D's inertia from the body origin to the centre of mass: 30 with mass 6 and a centre 1
// away gives 24.
float Rigidbody2D::Inertia() const { return body_ ? body_->GetInertia() - body_->GetMass() * b2Dot(body_->GetLocalCenter(), body_->GetLocalCenter()) : 0; }
Vec2 Rigidbody2D::CenterOfMass() const { return body_ ? FromB2(body_->GetLocalCenter()) : Vec2{}; }
void Rigidbody2D::SetCenterOfMass(Vec2 local) {
  customCenter_ = true;
  center_ = local;
  if (body_) ApplyMass();
}

Vec2 Rigidbody2D::WorldCenterOfMass() const { return body_ ? FromB2(body_->GetWorldCenter()) : Position(); }

void Rigidbody2D::SetGravityScale(float scale) {
  gravityScale_ = scale;
  if (body_) body_->SetGravityScale(scale);
}

void Rigidbody2D::SetDrag(float drag) {
  drag_ = drag;
  if (body_) body_->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
  angularDrag_ = drag;
  if (body_) body_->SetAngularDamping(drag);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  if (body_) body_->SetFixedRotation(freeze);
}

void Rigidbody2D::SetSimulated(bool simulated) {
  if (simulated == simulated_) return;
  simulated_ = simulated;
  if (!body_) return;
  // Must come before SetEnabled, which puts the shapes into collision detection at the body's
  // current pose.
  if (simulated) PullPoseFromNode();  // it followed its node while switched off
  body_->SetEnabled(simulated);
}

void Rigidbody2D::SetBullet(bool bullet) {
  bullet_ = bullet;
  if (body_) body_->SetBullet(bullet);
}

Vec2 Rigidbody2D::Position() const {
  if (body_) return FromB2(body_->GetPosition());
  Vec3 p = GetNode() ? GetNode()->Position() : Vec3{};
  return {p.x, p.y};
}

void Rigidbody2D::SetPosition(Vec2 position) {
  if (!body_) {
    if (GetNode()) GetNode()->SetPosition({position, GetNode()->Position().z});
    return;
  }
  body_->SetTransform(vt::ToB2(position), body_->GetAngle());
  // A sleeping body would otherwise hang at its new place without falling or reacting.
  body_->SetAwake(true);
  PushPoseToNode();
}

float Rigidbody2D::Rotation() const {
  if (body_) return body_->GetAngle() * Rad2Deg;
  return GetNode() ? FrameOf(GetNode()).angle * Rad2Deg : 0.f;
}

void Rigidbody2D::SetRotation(float degrees) {
  if (!body_) {
    if (Node* n = GetNode()) {
      Vec3 e = n->EulerAngles();
      // A mirrored node shows the angle with its sign turned, so 30 degrees is stored as z = -30.
      e.z = FrameOf(n).mirrored ? -degrees : degrees;
      n->SetEulerAngles(e);
    }
    return;
  }
  body_->SetTransform(body_->GetPosition(), degrees * Deg2Rad);
  body_->SetAwake(true);
  PushPoseToNode();
}

void Rigidbody2D::MovePosition(Vec2 position) {
  if (!body_) return SetPosition(position);
  // Position and rotation moves share one entry in the list, added by whichever is asked for
  // first. A repeated call just replaces the target.
  if (!hasMove_ && !hasMoveRotation_) PhysicsAccess::Impl(*world_).movers.emplace_back(this);
  hasMove_ = true;
  moveTarget_ = position;
}

void Rigidbody2D::MoveRotation(float degrees) {
  if (!body_) return SetRotation(degrees);
  if (!hasMove_ && !hasMoveRotation_) PhysicsAccess::Impl(*world_).movers.emplace_back(this);
  hasMoveRotation_ = true;
  moveRotationTarget_ = degrees;
}

Vec2 Rigidbody2D::Velocity() const { return body_ ? FromB2(body_->GetLinearVelocity()) : pendingVelocity_; }

void Rigidbody2D::SetVelocity(Vec2 velocity) {
  if (!body_) {
    pendingVelocity_ = velocity;
    return;
  }
  body_->SetLinearVelocity(vt::ToB2(velocity));
  // Setting zero does not wake a sleeping body, so calling this every frame to hold it still costs
  // nothing.
  if (velocity != Vec2{}) body_->SetAwake(true);
}

float Rigidbody2D::AngularVelocity() const {
  return body_ ? body_->GetAngularVelocity() * Rad2Deg : pendingAngular_ * Rad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (!body_) {
    pendingAngular_ = degreesPerSecond * Deg2Rad;
    return;
  }
  body_->SetAngularVelocity(degreesPerSecond * Deg2Rad);
  if (degreesPerSecond != 0) body_->SetAwake(true);
}

Vec2 Rigidbody2D::GetPointVelocity(Vec2 worldPoint) const {
  // With no body the pending spin is left out and every point gets the same linear velocity.
  return body_ ? FromB2(body_->GetLinearVelocityFromWorldPoint(vt::ToB2(worldPoint))) : pendingVelocity_;
}

// A force acts over the next step, while an impulse changes velocity at once: 10 on a 2 kg body
// adds 5 m/s. Without a body the push is dropped, not kept as SetVelocity does.
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  if (!body_) return;
  if (mode == ForceMode2D::Force) body_->ApplyForceToCenter(vt::ToB2(force), true);
  else body_->ApplyLinearImpulseToCenter(vt::ToB2(force), true);
}

void Rigidbody2D::AddRelativeForce(Vec2 localForce, ForceMode2D mode) {
  if (!body_) return;
  // Turns the vector by the body's angle: at 90 degrees (1, 0) pushes along (0, 1).
  AddForce(FromB2(body_->GetWorldVector(vt::ToB2(localForce))), mode);
}

void Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
  if (!body_) return;
  if (mode == ForceMode2D::Force) body_->ApplyForce(vt::ToB2(force), vt::ToB2(worldPoint), true);
  else body_->ApplyLinearImpulse(vt::ToB2(force), vt::ToB2(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (!body_) return;
  if (mode == ForceMode2D::Force) body_->ApplyTorque(torque, true);
  else body_->ApplyAngularImpulse(torque, true);
}

bool Rigidbody2D::IsAwake() const { return body_ && body_->IsAwake(); }
void Rigidbody2D::WakeUp() {
  if (body_) body_->SetAwake(true);
}
void Rigidbody2D::Sleep() {
  if (body_) body_->SetAwake(false);
}

bool Rigidbody2D::IsTouchingLayers(int layerMask) const {
  for (Collider2D* c : colliders_)
    if (c->IsTouchingLayers(layerMask)) return true;
  return false;
}

}  // namespace vt
