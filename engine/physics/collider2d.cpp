/*
 * Keeps Box2D fixtures in step with colliders placed on a node tree. Changes of geometry go
 * through ShapeChanged, which queues the collider on its world; Rebuild later chooses a body, maps
 * the local shapes into that body's frame and updates the fixtures. The body belongs either to the
 * nearest Rigidbody2D or to the collider itself, as a static one. Material setters write straight
 * to live fixtures. OverlapPoint, Overlap and Cast flush the world before reading fixtures, while
 * Bounds and the touching tests read them as they stand.
 */
#include "engine/physics/collider2d.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace vt {
namespace {

// Incremented before use, so the first id is 1.
uint64_t gNextColliderId = 0;

// Node-local point to body frame through the 2D affine [a b; c d | tx ty].
Vec2 Map(const float r[6], Vec2 p) { return {r[0] * p.x + r[1] * p.y + r[4], r[2] * p.x + r[3] * p.y + r[5]}; }

// Box2D welds points closer than half a linear slop and refuses slivers; such pieces are
// left out rather than handed over.
bool ValidPolygon(const b2Vec2* v, int n) {
  if (n < 3) return false;
  float area = 0;
  for (int i = 0; i < n; ++i) {
    const b2Vec2& a = v[i];
    const b2Vec2& b = v[(i + 1) % n];
    // Tests each side, including the closing one from last point to first.
    if (b2DistanceSquared(a, b) < 0.25f * b2_linearSlop * b2_linearSlop) return false;
    area += a.x * b.y - b.x * a.y;
  }
  // The sum is twice the signed area. Its sign is dropped because a mirrored node reverses the
  // winding.
  return std::fabs(area) * 0.5f > 1e-5f;
}

// One shape in body space, ready for a fixture.
struct BuiltShape {
  // Box2D leaves the unused points of its shapes unset; cleared, a copy reads defined values.
  BuiltShape() {
    for (int i = 0; i < b2_maxPolygonVertices; ++i) polygon.m_vertices[i] = polygon.m_normals[i] = b2Vec2(0, 0);
    edge.m_vertex0 = edge.m_vertex1 = edge.m_vertex2 = edge.m_vertex3 = b2Vec2(0, 0);
    circle.m_p = b2Vec2(0, 0);
  }
  b2Shape::Type type = b2Shape::e_circle;
  b2CircleShape circle;
  b2PolygonShape polygon;
  b2EdgeShape edge;
  // Points into this object, so it is valid only while the BuiltShape stays in place.
  const b2Shape* Get() const {
    if (type == b2Shape::e_circle) return &circle;
    if (type == b2Shape::e_polygon) return &polygon;
    return &edge;
  }
};

}  // namespace

Collider2D::Collider2D() : id_(++gNextColliderId) {}

Collider2D::~Collider2D() {
  // Set only if the collider is destroyed while still enabled; OnDisable has otherwise cleared it
  // and done this work.
  if (world_) {
    Detach();
    auto& cs = PhysicsAccess::Impl(*world_).colliders;
    cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
  }
}

int Collider2D::Layer() const { return GetNode() ? GetNode()->Layer() : 0; }

void Collider2D::OnEnable() {
  world_ = Physics2D::Current();
  // Without a current world the collider stays inert, and later calls check world_ for that.
  if (!world_) return;
  PhysicsAccess::Impl(*world_).colliders.push_back(this);
  ShapeChanged();
}

void Collider2D::OnDisable() {
  if (!world_) return;
  // Must run while world_ is still set, since Detach needs it to destroy an owned body and to
  // report the changed mass.
  Detach();
  // Otherwise ShapeChanged would return early after the next OnEnable and the collider would get
  // no fixtures.
  pending_ = false;
  auto& cs = PhysicsAccess::Impl(*world_).colliders;
  cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
  world_ = nullptr;
}

void Collider2D::ShapeChanged() {
  // One queue entry covers several changes, because Rebuild reads the values current at that time.
  if (!world_ || pending_) return;
  pending_ = true;
  auto& m = PhysicsAccess::Impl(*world_);
  m.pendingColliders.emplace_back(this);
  m.dirty = true;
}

void Collider2D::Detach() {
  if (body_) {
    // Fixtures go one by one, as a Rigidbody2D's body lives on with its other colliders; only an
    // owned static body is destroyed.
    for (b2Fixture* f : fixtures_) body_->DestroyFixture(f);
    if (ownsBody_ && world_) PhysicsAccess::Impl(*world_).world.DestroyBody(body_);
  }
  fixtures_.clear();
  if (attached_) {
    auto& cs = attached_->colliders_;
    cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
    // The body has lost this collider's share of mass, so it is marked for a fresh calculation.
    attached_->massDirty_ = true;
    if (world_) {
      PhysicsAccess::Impl(*world_).massDirty.emplace_back(attached_);
      PhysicsAccess::Impl(*world_).dirty = true;
    }
  }
  attached_ = nullptr;
  body_ = nullptr;
  ownsBody_ = false;
}

namespace {

// The affine that takes the collider node's local points into the body's frame.
void RelativeTransform(const Node* colliderNode, const Node* bodyNode, float out[6]) {
  // Without a body node the collider's own frame serves, so position and rotation cancel out and
  // mainly scale remains.
  NodeFrame bf = FrameOf(bodyNode ? bodyNode : colliderNode);
  const Mat3& l = colliderNode->WorldLinear();
  Vec3 p = colliderNode->Position();
  // The negative angle undoes the body's rotation.
  float c = std::cos(-bf.angle), s = std::sin(-bf.angle);
  // R(-angle) · L
  out[0] = c * l.m[0][0] - s * l.m[1][0];
  out[1] = c * l.m[0][1] - s * l.m[1][1];
  out[2] = s * l.m[0][0] + c * l.m[1][0];
  out[3] = s * l.m[0][1] + c * l.m[1][1];
  // The world offset turned into the body's axes: a body at (2, 0) rotated by 90° sees a collider
  // at (2, 3) at (3, 0).
  Vec2 d = Vec2{p.x, p.y} - bf.position;
  out[4] = c * d.x - s * d.y;
  out[5] = s * d.x + c * d.y;
}

}  // namespace

// Compares with the transform stored by the last Rebuild. When body and collider move together
// nothing changes here, so ordinary motion causes no rebuild.
bool Collider2D::RelativeTransformChanged() {
  float now[6];
  RelativeTransform(GetNode(), attached_ ? attached_->GetNode() : nullptr, now);
  for (int i = 0; i < 6; ++i)
    if (std::fabs(now[i] - rel_[i]) > 1e-5f) return true;
  return false;
}

void Collider2D::Rebuild() {
  // Needs a non-null world_.
  auto& m = PhysicsAccess::Impl(*world_);
  // The nearest body on this node or above that is in the world.
  Rigidbody2D* target = nullptr;
  for (Node* n = GetNode(); n && !target; n = n->Parent())
    if (auto* rb = n->GetComponent<Rigidbody2D>(); rb && rb->body_) target = rb;
  // Changes body when the target differs, when a free collider has no static body yet, or when
  // there is no body at all. Otherwise body and fixtures are kept.
  if (target != attached_ || (!target && !ownsBody_) || !body_) {
    Detach();
    if (target) {
      attached_ = target;
      body_ = target->body_;
      target->colliders_.push_back(this);
    } else {
      NodeFrame f = FrameOf(GetNode());
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = ToB2(f.position);
      def.angle = f.angle;
      body_ = m.world.CreateBody(&def);
      ownsBody_ = true;
    }
  }
  // Must follow the choice of body, since the frame depends on attached_. The stored result is the
  // reference for RelativeTransformChanged.
  RelativeTransform(GetNode(), attached_ ? attached_->GetNode() : nullptr, rel_);

  // Both buffers are reused by later calls on the same thread to save allocations, so each is
  // cleared first.
  static thread_local ShapeList local;
  local.Clear();
  BuildShapes(local);
  static thread_local std::vector<BuiltShape> shapes;
  shapes.clear();
  // The column lengths are the scales along local x and y. A circle can't become an ellipse, so it
  // takes the larger: scales 2 and 3 with radius 0.5 give 1.5.
  float sx = std::sqrt(rel_[0] * rel_[0] + rel_[2] * rel_[2]);
  float sy = std::sqrt(rel_[1] * rel_[1] + rel_[3] * rel_[3]);
  for (auto& c : local.circles) {
    float r = c.radius * std::max(sx, sy);
    // Written as a negation so that a NaN radius is dropped too.
    if (!(r > 1e-4f)) continue;
    BuiltShape s{};
    s.type = b2Shape::e_circle;
    // The offset is added before mapping, so it scales and turns with the node.
    s.circle.m_p = ToB2(Map(rel_, c.center + offset_));
    s.circle.m_radius = r;
    shapes.push_back(s);
  }
  for (auto& p : local.polygons) {
    b2Vec2 v[b2_maxPolygonVertices];
    // p.count must not exceed b2_maxPolygonVertices, the size of v.
    for (int i = 0; i < p.count; ++i) v[i] = ToB2(Map(rel_, p.points[i] + offset_));
    if (!ValidPolygon(v, p.count)) continue;
    BuiltShape s{};
    s.type = b2Shape::e_polygon;
    // Set computes the convex hull and orders it itself, so points reversed by a mirrored node are
    // fine.
    s.polygon.Set(v, p.count);
    shapes.push_back(s);
  }
  for (auto& e : local.edges) {
    Vec2 a = Map(rel_, e.a + offset_), b = Map(rel_, e.b + offset_);
    if ((a - b).SqrMagnitude() < b2_linearSlop * b2_linearSlop) continue;
    BuiltShape s{};
    s.type = b2Shape::e_edge;
    s.edge.SetTwoSided(ToB2(a), ToB2(b));
    shapes.push_back(s);
  }

  // Reshape fixtures in place where the kind matches, so contacts (and resting bodies on
  // them) carry on; add or remove the rest.
  bool changed = false;
  // Slots are matched by index: with three old fixtures and two new shapes, the first two are
  // compared and the third is destroyed.
  size_t keep = std::min(fixtures_.size(), shapes.size());
  for (size_t i = 0; i < keep; ++i) {
    b2Shape* old = fixtures_[i]->GetShape();
    if (old->GetType() == shapes[i].type) {
      // The equal type tags make these casts valid.
      if (shapes[i].type == b2Shape::e_circle) *static_cast<b2CircleShape*>(old) = shapes[i].circle;
      else if (shapes[i].type == b2Shape::e_polygon) *static_cast<b2PolygonShape*>(old) = shapes[i].polygon;
      else *static_cast<b2EdgeShape*>(old) = shapes[i].edge;
      changed = true;
    } else {
      body_->DestroyFixture(fixtures_[i]);
      // An empty slot tells the creation loop below to fill it with the new kind.
      fixtures_[i] = nullptr;
    }
  }
  // Must come before the resize, which would drop these pointers while the fixtures still exist.
  for (size_t i = shapes.size(); i < fixtures_.size(); ++i) body_->DestroyFixture(fixtures_[i]);
  fixtures_.resize(shapes.size(), nullptr);
  for (size_t i = 0; i < shapes.size(); ++i) {
    if (fixtures_[i]) continue;
    b2FixtureDef def;
    // CreateFixture clones the shape, so pointing into the reused buffer is fine.
    def.shape = shapes[i].Get();
    def.density = isTrigger_ ? 0.f : density_;  // a trigger has no weight (a shockwave ring on a tank)
    def.friction = friction_;
    def.restitution = bounciness_;
    def.isSensor = isTrigger_;
    // Lets a fixture found in a query or contact be traced back to its collider.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    fixtures_[i] = body_->CreateFixture(&def);
  }
  if (changed) body_->SetTransform(body_->GetPosition(), body_->GetAngle());  // refreshes the broad-phase boxes
  if (attached_) {
    // Mass depends on the shapes' area, so new geometry needs a new calculation. A static body of
    // our own has none.
    attached_->massDirty_ = true;
    m.massDirty.emplace_back(attached_);
    m.dirty = true;
  }
}

// Refilter makes Box2D ask the contact filter again; without it, existing contacts would go on
// under the old layer.
void Collider2D::ApplyFilter() {
  if (fixtures_.empty()) return;
  // Box2D's filter bits are 16 wide; the 32 layers go through our own contact filter.
  for (b2Fixture* f : fixtures_) f->Refilter();
}

void Collider2D::OnLayerChanged() { ApplyFilter(); }

void Collider2D::OnTransformChanged() {
  if (!world_ || !body_ || Physics2D::Syncing()) return;
  // A static body has to follow its node by hand. Its fixtures stay valid as long as scale and
  // shear do.
  if (ownsBody_) {
    NodeFrame f = FrameOf(GetNode());
    body_->SetTransform(ToB2(f.position), f.angle);
  }
  if (RelativeTransformChanged()) {
    ShapeChanged();
    return;
  }
  // Moved under another node (a part knocked off a tank): it may belong to another body now.
  Rigidbody2D* nearest = nullptr;
  for (Node* n = GetNode(); n && !nearest; n = n->Parent())
    if (auto* rb = n->GetComponent<Rigidbody2D>(); rb && rb->body_) nearest = rb;
  // Reparenting can leave the relative transform the same, for example under another body in the
  // same pose, so the owner is compared as well.
  if (nearest != attached_) ShapeChanged();
}

void Collider2D::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  for (b2Fixture* f : fixtures_) {
    f->SetSensor(trigger);
    // Leaving trigger mode restores the stored density. SetDensity doesn't update the body's mass,
    // hence the massDirty entry below.
    f->SetDensity(trigger ? 0.f : density_);
  }
  if (attached_ && world_) {
    attached_->massDirty_ = true;
    PhysicsAccess::Impl(*world_).massDirty.emplace_back(attached_);
    PhysicsAccess::Impl(*world_).dirty = true;
  }
}

void Collider2D::SetOffset(Vec2 offset) {
  if (offset == offset_) return;
  // The offset is baked into the fixture geometry, so unlike friction it needs a rebuild.
  offset_ = offset;
  ShapeChanged();
}

void Collider2D::SetDensity(float density) {
  if (density == density_) return;
  density_ = density;
  // A trigger stays weightless; the new value is kept in density_ until it becomes solid.
  for (b2Fixture* f : fixtures_) f->SetDensity(isTrigger_ ? 0.f : density);
  if (attached_ && world_) {
    attached_->massDirty_ = true;
    PhysicsAccess::Impl(*world_).massDirty.emplace_back(attached_);
    PhysicsAccess::Impl(*world_).dirty = true;
  }
}

void Collider2D::SetFriction(float friction) {
  friction_ = friction;
  // Box2D keeps the mixed friction of contacts that already exist, so the new value counts for
  // later ones. The same holds for restitution below.
  for (b2Fixture* f : fixtures_) f->SetFriction(friction);
}

void Collider2D::SetBounciness(float bounciness) {
  bounciness_ = bounciness;
  for (b2Fixture* f : fixtures_) f->SetRestitution(bounciness);
}

Rect Collider2D::Bounds() const {
  // Without fixtures the result is an empty rectangle. Queued changes aren't flushed here, so the
  // box may reflect the previous shape.
  if (fixtures_.empty()) return {};
  // Circles, polygons and edges have a single child, so index 0 covers the whole fixture.
  b2AABB box = fixtures_[0]->GetAABB(0);
  for (size_t i = 1; i < fixtures_.size(); ++i) box.Combine(fixtures_[i]->GetAABB(0));
  return {box.lowerBound.x, box.lowerBound.y, box.upperBound.x - box.lowerBound.x, box.upperBound.y - box.lowerBound.y};
}

bool Collider2D::IsTouching(const Collider2D* other) const {
  if (!body_ || !other || fixtures_.empty()) return false;
  // The list belongs to the body, which may carry other colliders, so the owners of both fixtures
  // are checked.
  for (b2ContactEdge* ce = body_->GetContactList(); ce; ce = ce->next) {
    b2Contact* c = ce->contact;
    // A contact exists as soon as the bounding boxes overlap; this keeps real touches only.
    if (!c->IsTouching()) continue;
    Collider2D* a = PhysicsAccess::Owner(c->GetFixtureA());
    Collider2D* b = PhysicsAccess::Owner(c->GetFixtureB());
    if ((a == this && b == other) || (b == this && a == other)) return true;
  }
  return false;
}

bool Collider2D::IsTouchingLayers(int layerMask) const {
  if (!body_ || fixtures_.empty()) return false;
  for (b2ContactEdge* ce = body_->GetContactList(); ce; ce = ce->next) {
    b2Contact* c = ce->contact;
    if (!c->IsTouching()) continue;
    Collider2D* a = PhysicsAccess::Owner(c->GetFixtureA());
    Collider2D* b = PhysicsAccess::Owner(c->GetFixtureB());
    // Null when the contact belongs to another collider on the same body.
    Collider2D* other = a == this ? b : (b == this ? a : nullptr);
    if (other && LayerMask::Contains(layerMask, other->Layer())) return true;
  }
  return false;
}

bool Collider2D::OverlapPoint(Vec2 point) const {
  // Comes before the loop because a rebuild may destroy and replace the pointers in fixtures_.
  if (world_) world_->Flush();
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint(ToB2(point))) return true;
  return false;
}

int Collider2D::Overlap(int layerMask, std::vector<Collider2D*>& results) const {
  results.clear();
  if (!world_) return 0;
  world_->Flush();
  auto& m = PhysicsAccess::Impl(*world_);
  for (b2Fixture* own : fixtures_) {
    // The box query only narrows the candidates in scratchFixtures; the exact test follows below.
    m.QueryFixtures(own->GetAABB(0));
    for (b2Fixture* f : m.scratchFixtures) {
      Collider2D* c = PhysicsAccess::Owner(f);
      if (c == this || f->GetBody() == body_ || !m.Accepts(c, layerMask)) continue;
      // A collider with several fixtures is reported once.
      if (std::find(results.begin(), results.end(), c) != results.end()) continue;
      for (int child = 0; child < f->GetShape()->GetChildCount(); ++child)
        if (b2TestOverlap(own->GetShape(), 0, f->GetShape(), child, body_->GetTransform(), f->GetBody()->GetTransform())) {
          results.push_back(c);
          break;
        }
    }
  }
  return static_cast<int>(results.size());
}

int Collider2D::Cast(Vec2 direction, float distance, int layerMask, std::vector<RaycastHit2D>& results,
                     bool ignoreSiblingColliders) const {
  results.clear();
  if (!world_) return 0;
  world_->Flush();
  auto& m = PhysicsAccess::Impl(*world_);
  float len = direction.Magnitude();
  Vec2 d = len > 1e-9f ? direction / len : Vec2{};
  // A zero direction or a distance that isn't positive, NaN included, turns the cast into a pure
  // overlap test at the current place.
  if (len <= 1e-9f || !(distance > 0)) distance = 0;
  Vec2 t = d * distance;
  for (b2Fixture* own : fixtures_) {
    b2AABB box = own->GetAABB(0);
    b2AABB moved = box;
    moved.lowerBound += ToB2(t);
    moved.upperBound += ToB2(t);
    // Covers both start and end: a box spanning x 0…1 moved by 3 queries 0…4.
    box.Combine(moved);
    m.QueryFixtures(box);
    Vec2 centre = FromB2(own->GetAABB(0).GetCenter());
    for (b2Fixture* f : m.scratchFixtures) {
      Collider2D* c = PhysicsAccess::Owner(f);
      // Colliders on the same body count unless the caller excludes them, whereas Overlap always
      // skips them.
      if (c == this || (ignoreSiblingColliders && f->GetBody() == body_) || !m.Accepts(c, layerMask)) continue;
      const b2Transform& xf = f->GetBody()->GetTransform();
      for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
        RaycastHit2D h;
        h.collider = c;
        // Already overlapping at the start: the hit gets the box centre as its point and a normal
        // against the motion, and no sweep is run.
        if (b2TestOverlap(own->GetShape(), 0, f->GetShape(), child, body_->GetTransform(), xf)) {
          h.point = h.centroid = centre;
          h.normal = -d;
          results.push_back(h);
          continue;
        }
        if (distance <= 0) continue;
        b2ShapeCastInput in;
        // The target is proxy A and stays put; this collider is B and travels by translationB.
        in.proxyA.Set(f->GetShape(), child);
        in.proxyB.Set(own->GetShape(), 0);
        in.transformA = xf;
        in.transformB = body_->GetTransform();
        in.translationB = ToB2(t);
        b2ShapeCastOutput out;
        if (!b2ShapeCast(&out, &in)) continue;
        h.point = FromB2(out.point);
        h.normal = FromB2(out.normal);
        h.fraction = out.lambda;
        // lambda is the part of the path covered before contact: 0.25 of a distance of 8 is 2, and
        // the centre advances by the same amount.
        h.distance = out.lambda * distance;
        h.centroid = centre + d * h.distance;
        results.push_back(h);
      }
    }
  }
  FinishHits(results);
  // Counted after FinishHits, so the number matches the finished list.
  return static_cast<int>(results.size());
}

}  // namespace vt
