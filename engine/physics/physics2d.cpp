/*
 * Runs a Box2D world for the physics components: it applies queued changes, steps, copies poses
 * back to nodes, reports contacts and answers queries. Changes wait behind a dirty flag until
 * Flush, which runs before a step and before each cast or overlap query. Box2D's contact callbacks
 * call no user code; they update a list of collider pairs sorted by id, and DispatchContacts later
 * turns that list into enter, stay and exit calls. Queries gather candidates in a scratch list
 * owned by the world, then test the exact shapes.
 */
#include "engine/physics/physics2d.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace vt {

NodeFrame FrameOf(const Node* node) {
  const Mat3& r = node->WorldRotation();
  NodeFrame f;
  Vec3 p = node->Position();
  f.position = {p.x, p.y};
  // The body turns with the node's up axis; a mirrored node (x axis flipped) keeps the
  // mirror in its shapes instead.
  f.angle = std::atan2(-r.m[0][1], r.m[1][1]);
  // A negative 2x2 determinant means the axes changed handedness: x axis (-1, 0) with y axis (0,
  // 1) gives -1.
  f.mirrored = r.m[0][0] * r.m[1][1] - r.m[0][1] * r.m[1][0] < 0;
  return f;
}

// Turns raw hits into the final list: sorted by fraction, one hit per collider, with body and node
// filled in. A collider can be hit several times because it may own several fixtures. Hits A 0.5,
// B 0.3, A 0.2 become A 0.2, B 0.3.
void FinishHits(std::vector<RaycastHit2D>& hits) {
  // Insertion sort: stable (equal distances keep the engine's order) and, unlike
  // std::stable_sort, allocation-free; hit lists are short.
  for (size_t i = 1; i < hits.size(); ++i) {
    RaycastHit2D h = hits[i];
    size_t j = i;
    for (; j > 0 && hits[j - 1].fraction > h.fraction; --j) hits[j] = hits[j - 1];
    hits[j] = h;
  }
  // After sorting, the first hit of a collider is its nearest, so later ones can go. The write
  // index w never passes i, which lets the list shrink in place.
  size_t w = 0;
  for (size_t i = 0; i < hits.size(); ++i) {
    bool seen = false;
    for (size_t k = 0; k < w && !seen; ++k) seen = hits[k].collider == hits[i].collider;
    if (!seen) hits[w++] = hits[i];
  }
  hits.resize(w);
  for (auto& h : hits) {
    h.rigidbody = h.collider->AttachedRigidbody();
    h.node = h.collider->GetNode();
  }
}

// --- contacts -------------------------------------------------------------------------

ContactPair* Physics2D::Impl::FindPair(uint64_t ida, uint64_t idb) {
  // The list is sorted by (ida, idb), so callers must put the smaller id first. The returned
  // pointer lasts only until a pair is inserted or erased.
  auto it = std::lower_bound(pairs.begin(), pairs.end(), std::pair{ida, idb}, [](const ContactPair& p, auto key) {
    return p.ida != key.first ? p.ida < key.first : p.idb < key.second;
  });
  if (it != pairs.end() && it->ida == ida && it->idb == idb) return &*it;
  return nullptr;
}

// Stores the contact as seen from side a, the collider with the smaller id, whichever order Box2D
// has the fixtures in.
void Physics2D::Impl::FillContactInfo(ContactPair& p, b2Contact* c) {
  b2WorldManifold wm;
  c->GetWorldManifold(&wm);
  int n = c->GetManifold()->pointCount;
  Collider2D* fa = PhysicsAccess::Owner(c->GetFixtureA());
  float sign = fa->id_ == p.ida ? 1.f : -1.f;  // Box2D's normal runs from fixture A to B
  p.normal = FromB2(wm.normal) * sign;
  p.pointCount = std::min(n, 2);
  for (int i = 0; i < p.pointCount; ++i) {
    p.points[i] = FromB2(wm.points[i]);
    p.separations[i] = wm.separations[i];
  }
  // Sensor contacts have no manifold points, so the position of fixture A's body is used to sample
  // the velocities.
  Vec2 at = p.pointCount > 0 ? p.points[0] : FromB2(c->GetFixtureA()->GetBody()->GetPosition());
  b2Body* ba = c->GetFixtureA()->GetBody();
  b2Body* bb = c->GetFixtureB()->GetBody();
  Vec2 va = FromB2(ba->GetLinearVelocityFromWorldPoint(ToB2(at)));
  Vec2 vb = FromB2(bb->GetLinearVelocityFromWorldPoint(ToB2(at)));
  // The result is b's velocity minus a's in either fixture order: with a at rest and b falling at
  // (0, -3), it is (0, -3) both ways.
  p.relativeVelocity = (vb - va) * sign;
}

void Physics2D::Impl::BeginContact(b2Contact* c) {
  Collider2D* ca = PhysicsAccess::Owner(c->GetFixtureA());
  Collider2D* cb = PhysicsAccess::Owner(c->GetFixtureB());
  if (!ca || !cb || ca == cb) return;
  // Ordering by id gives a pair one key, however Box2D orders its fixtures.
  if (ca->id_ > cb->id_) std::swap(ca, cb);
  ContactPair* p = FindPair(ca->id_, cb->id_);
  if (!p) {
    // Inserting at the lower bound keeps the list sorted, which the binary search in FindPair
    // depends on.
    auto it = std::lower_bound(pairs.begin(), pairs.end(), std::pair{ca->id_, cb->id_},
                               [](const ContactPair& q, auto key) {
                                 return q.ida != key.first ? q.ida < key.first : q.idb < key.second;
                               });
    ContactPair fresh;
    fresh.ida = ca->id_;
    fresh.idb = cb->id_;
    fresh.a = ca;
    fresh.b = cb;
    p = &*pairs.insert(it, std::move(fresh));
  }
  // Only the first contact of a new pair fills in the details; Deliver refreshes them for a
  // lasting one.
  if (p->touching == 0 && !p->was) FillContactInfo(*p, c);
  // Colliders with several shapes can have several contacts at once. If two fixtures rest on the
  // same floor this reaches 2, and the pair has parted only when both contacts have ended.
  ++p->touching;
  // Remembers a touch that ends again before dispatch, when the count is back at 0.
  p->touchedThisStep = true;
  p->trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
  p->contact = c;
}

void Physics2D::Impl::EndContact(b2Contact* c) {
  Collider2D* ca = PhysicsAccess::Owner(c->GetFixtureA());
  Collider2D* cb = PhysicsAccess::Owner(c->GetFixtureB());
  if (!ca || !cb) return;
  if (ca->id_ > cb->id_) std::swap(ca, cb);
  ContactPair* p = FindPair(ca->id_, cb->id_);
  if (!p) return;
  if (p->touching > 0) --p->touching;
  // The pointer must not outlive its contact, which Box2D may free after this call. A pair left
  // without one keeps the details it last read.
  if (p->contact == c) p->contact = nullptr;
}

void Physics2D::Impl::SayGoodbye(b2Joint* joint) {
  // A body went away and took the joint with it; the component waits to be made again.
  if (Joint2D* j = PhysicsAccess::Owner(joint)) {
    // Box2D is already destroying this joint. With the pointer still set, Remake would destroy it
    // a second time.
    j->joint_ = nullptr;
    j->Remake();
  }
}

bool Physics2D::Impl::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  Collider2D* a = PhysicsAccess::Owner(fa);
  Collider2D* b = PhysicsAccess::Owner(fb);
  if (!a || !b) return true;
  return PhysicsLayers::Collides(a->Layer(), b->Layer());
}

bool Physics2D::Impl::Accepts(const Collider2D* c, int mask) const {
  // A null collider is refused here, so the queries can pass on a fixture's owner without checking
  // it first.
  return c && LayerMask::Contains(mask, c->Layer()) && (self.queriesHitTriggers_ || !c->isTrigger_);
}

// Gathers candidates only: Box2D compares enlarged bounding boxes, so the shapes may still be
// apart and callers must test them. Each call overwrites scratchFixtures, and a fixture with
// several child shapes can appear more than once.
void Physics2D::Impl::QueryFixtures(const b2AABB& box) {
  struct Cb : b2QueryCallback {
    std::vector<b2Fixture*>* out;
    bool ReportFixture(b2Fixture* f) override {
      out->push_back(f);
      return true;
    }
  } cb;
  scratchFixtures.clear();
  cb.out = &scratchFixtures;
  world.QueryAABB(&cb, box);
}

// --- world ----------------------------------------------------------------------------

Physics2D::Physics2D(const std::filesystem::path& config) { Init(config); }

Physics2D::Physics2D(Application& app, const std::filesystem::path& config) : app_(&app) {
  Init(config);
  app.AddSystem(this);
}

void Physics2D::Init(const std::filesystem::path& config) {
  std::filesystem::path file = config.empty() ? PhysicsLayers::DefaultFile() : config;
  PhysicsLayers::Load(file);
  b2Vec2 gravity(0, -9.81f);
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions off, a missing or malformed file gives a discarded value, and gravity and
  // iteration counts keep their defaults.
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (!j.is_discarded() && j.is_object()) {
    if (j.contains("gravity") && j["gravity"].is_array() && j["gravity"].size() == 2 && j["gravity"][0].is_number() &&
        j["gravity"][1].is_number())
      gravity.Set(j["gravity"][0].get<float>(), j["gravity"][1].get<float>());
    // Values below 1 are raised to 1, as in SetIterations, so the solver runs at least one pass.
    if (j.contains("velocityIterations") && j["velocityIterations"].is_number_integer())
      velocityIterations_ = std::max(1, j["velocityIterations"].get<int>());
    if (j.contains("positionIterations") && j["positionIterations"].is_number_integer())
      positionIterations_ = std::max(1, j["positionIterations"].get<int>());
  }
  impl_ = std::make_unique<Impl>(*this, gravity);
  // Start from the present layer version, so that Flush reapplies filters only after a later
  // change.
  impl_->layersVersion = PhysicsLayers::Version();
  current_ = this;
}

Physics2D::~Physics2D() {
  // The application is called only while it is still the current one, since the stored pointer
  // does not show whether it still exists.
  if (app_ && Application::Current() == app_) app_->RemoveSystem(this);
  // Components may outlive the world: cut them loose before Box2D frees everything.
  for (Rigidbody2D* rb : impl_->bodies) {
    rb->body_ = nullptr;
    rb->world_ = nullptr;
    rb->colliders_.clear();
  }
  for (Collider2D* c : impl_->colliders) {
    c->fixtures_.clear();
    c->body_ = nullptr;
    c->attached_ = nullptr;
    c->ownsBody_ = false;
    c->world_ = nullptr;
    c->pending_ = false;
  }
  for (Joint2D* j : impl_->joints) {
    j->joint_ = nullptr;
    j->world_ = nullptr;
    j->pending_ = false;
  }
  // With its listeners detached, Box2D has nothing to call back while Impl is being destroyed.
  impl_->world.SetDestructionListener(nullptr);
  impl_->world.SetContactListener(nullptr);
  impl_.reset();
  if (current_ == this) current_ = nullptr;
}

Vec2 Physics2D::Gravity() const { return FromB2(impl_->world.GetGravity()); }
void Physics2D::SetGravity(Vec2 gravity) {
  if (gravity == Gravity()) return;
  impl_->world.SetGravity(ToB2(gravity));
}

void Physics2D::SetIterations(int velocity, int position) {
  velocityIterations_ = std::max(1, velocity);
  positionIterations_ = std::max(1, position);
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  PhysicsLayers::SetCollides(layerA, layerB, !ignore);
  // This only lets Flush past its early return; the layer version decides whether the filters are
  // reapplied.
  impl_->dirty = true;
}
bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) const { return !PhysicsLayers::Collides(layerA, layerB); }
int Physics2D::GetLayerCollisionMask(int layer) const { return static_cast<int>(PhysicsLayers::CollisionMask(layer)); }

int Physics2D::BodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int Physics2D::JointCount() const { return impl_->world.GetJointCount(); }
// Counts Box2D contacts, not entries in the pair list, so shapes whose boxes overlap without
// touching are included.
int Physics2D::PairCount() const { return impl_->world.GetContactCount(); }
b2World* Physics2D::B2World() { return &impl_->world; }

// Brings Box2D up to date with the components: layer filters, then colliders, masses and joints.
// The order matters because a collider rebuild may queue mass or joint work, which the later loops
// then handle in the same call.
void Physics2D::Flush() {
  Impl& m = *impl_;
  if (!m.dirty) return;
  m.dirty = false;
  if (m.layersVersion != PhysicsLayers::Version()) {
    m.layersVersion = PhysicsLayers::Version();
    for (Collider2D* c : m.colliders) c->ApplyFilter();
  }
  // Index loops: building may queue more work (a collider finding a new body).
  for (size_t i = 0; i < m.pendingColliders.size(); ++i) {
    Collider2D* c = m.pendingColliders[i].Get();
    // A collider queued twice is rebuilt once, because the first pass clears its flag. A destroyed
    // one reads as null.
    if (!c || !c->pending_) continue;
    c->pending_ = false;
    if (c->world_ == this && c->IsActiveAndEnabled()) c->Rebuild();
  }
  m.pendingColliders.clear();
  for (size_t i = 0; i < m.massDirty.size(); ++i) {
    Rigidbody2D* rb = m.massDirty[i].Get();
    if (rb && rb->massDirty_) rb->ApplyMass();
  }
  m.massDirty.clear();
  // Joints that still wait for a body are moved to the front and kept. If only the second of three
  // entries must wait, it moves to index 0, w ends at 1 and the list shrinks to that entry.
  size_t w = 0;
  for (size_t i = 0; i < m.pendingJoints.size(); ++i) {
    Joint2D* j = m.pendingJoints[i].Get();
    if (!j || !j->pending_ || j->world_ != this || !j->IsActiveAndEnabled()) {
      if (j) j->pending_ = false;
      continue;
    }
    j->Build();
    if (!j->joint_ && j->pending_) m.pendingJoints[w++] = m.pendingJoints[i];  // a body is not there yet
  }
  m.pendingJoints.resize(w);
  // Waiting joints do not raise the flag themselves; they are tried again in the next Flush that
  // other work makes dirty.
  m.dirty = !m.pendingColliders.empty() || !m.massDirty.empty();
}

void Physics2D::StepPhysics(float dt) {
  Impl& m = *impl_;
  Flush();
  // MovePosition: a velocity that lands the body on its target this step.
  for (auto& ref : m.movers) {
    Rigidbody2D* rb = ref.Get();
    if (!rb || !rb->body_ || dt <= 0) continue;
    b2Body* b = rb->body_;
    // The velocity set below serves only this move, so the body's own is saved here and restored
    // after the step.
    rb->savedVelocity_ = FromB2(b->GetLinearVelocity());
    rb->savedAngular_ = b->GetAngularVelocity();
    // Going from x = 1 to x = 2 with dt = 0.02 needs a speed of 50. Moving by velocity, not by
    // teleport, lets the solver see the contacts on the way.
    if (rb->hasMove_) b->SetLinearVelocity(ToB2((rb->moveTarget_ - FromB2(b->GetPosition())) / dt));
    if (rb->hasMoveRotation_) b->SetAngularVelocity((rb->moveRotationTarget_ * Deg2Rad - b->GetAngle()) / dt);
    // The solver does not move sleeping bodies.
    b->SetAwake(true);
  }
  const auto stepStart = std::chrono::steady_clock::now();
  m.world.Step(dt, velocityIterations_, positionIterations_);
  // Adds up the time of the Box2D step alone, leaving out Flush and the write-back.
  worldStepSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
  for (auto& ref : m.movers) {
    Rigidbody2D* rb = ref.Get();
    if (!rb || !rb->body_) continue;
    b2Body* b = rb->body_;
    // Contacts or rounding may have left the body off its target, so the requested pose is set
    // outright. Whichever of position and angle was not requested keeps the solver's result.
    b2Vec2 p = rb->hasMove_ ? ToB2(rb->moveTarget_) : b->GetPosition();
    float a = rb->hasMoveRotation_ ? rb->moveRotationTarget_ * Deg2Rad : b->GetAngle();
    b->SetTransform(p, a);
    b->SetLinearVelocity(ToB2(rb->savedVelocity_));
    b->SetAngularVelocity(rb->savedAngular_);
    rb->hasMove_ = rb->hasMoveRotation_ = false;
  }
  m.movers.clear();
  WriteBack();
  // Hooks run after the write-back, so they see the nodes in this step's poses.
  RunPostSteps();
}

void Physics2D::WriteBack() {
  Impl& m = *impl_;
  if (m.orderDirty) {
    // Parents before children, so a child's local pose is worked out from its parent's new one.
    // The order is total (creation order breaks ties), so a plain sort is deterministic and,
    // unlike stable_sort, allocates nothing.
    std::sort(m.bodies.begin(), m.bodies.end(), [](const Rigidbody2D* a, const Rigidbody2D* b) {
      return a->depth_ != b->depth_ ? a->depth_ < b->depth_ : a->order_ < b->order_;
    });
    m.orderDirty = false;
  }
  // Keeping the earlier value means a caller that had already raised the flag finds it still
  // raised afterwards.
  bool was = syncing_;
  syncing_ = true;
  for (Rigidbody2D* rb : m.bodies) {
    b2Body* b = rb->body_;
    if (!b) continue;
    bool moving = b->IsEnabled() && b->GetType() != b2_staticBody;
    if (moving && b->GetType() == b2_kinematicBody && rb->movedBySync_) {
      rb->PullPoseFromNode();  // a kinematic child rides along with its parent
    } else if (moving && (b->IsAwake() || rb->movedBySync_)) {
      Vec2 p = FromB2(b->GetPosition());
      float a = b->GetAngle();
      // When the node was moved during syncing, its pose is written even if the body stood still,
      // or the node would stay displaced from its body. Otherwise an unchanged pose is skipped.
      if (rb->movedBySync_ || p != rb->lastPos_ || a != rb->lastAngle_) rb->PushPoseToNode();
    } else if (rb->movedBySync_) {
      // Only static or disabled bodies get here, and they follow their node instead of leading it.
      rb->PullPoseFromNode();
    }
    rb->movedBySync_ = false;
  }
  syncing_ = was;
}

int Physics2D::AddPostStep(Component* owner, std::function<void()> callback) {
  int id = impl_->nextHookId++;
  impl_->hooks.push_back({id, Ref<Component>(owner), std::move(callback)});
  return id;
}

// Blanks the entry but leaves it in the list, because RunPostSteps may be looping over it. The
// erase at the end of that loop drops entries without an owner.
void Physics2D::RemovePostStep(int id) {
  for (auto& h : impl_->hooks)
    if (h.id == id) {
      h.owner.Reset();
      h.callback = nullptr;
    }
}

void Physics2D::RunPostSteps() {
  auto& hooks = impl_->hooks;
  size_t n = hooks.size();  // hooks added by a hook wait for the next step
  for (size_t i = 0; i < n; ++i) {
    Component* owner = hooks[i].owner.Get();
    if (!owner || !hooks[i].callback || !owner->IsActiveAndEnabled()) continue;
    // The copy also stays valid if the hook adds another one and the vector reallocates.
    auto cb = hooks[i].callback;  // the hook may remove itself
    try {
      cb();
    } catch (const std::exception& e) {
      Log::Error("post-step hook of '{}' threw: {}", owner->GetNode() ? owner->GetNode()->Name() : "?", e.what());
    }
  }
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [](const PostStepHook& h) { return !h.owner; }), hooks.end());
}

// --- contact delivery -----------------------------------------------------------------

namespace {

enum class Phase { Enter, Stay, Exit };


// Every active component on the collider's node, and on its body's node when that differs.
// The receiver's own collider and body are passed over: they never handle contacts, and
// skipping them spares building a Collision2D nobody reads. A callback may destroy either
// side; the pair's references tell (a destroyed node takes its colliders with it).
template <class F>
void ForReceivers(const Ref<Collider2D>& self, const Ref<Collider2D>& other, F&& f) {
  Collider2D* receiver = self.Get();
  Rigidbody2D* body = receiver->AttachedRigidbody();
  Node* first = receiver->GetNode();
  Node* second = body ? body->GetNode() : nullptr;
  Node* nodes[2] = {first, second != first ? second : nullptr};
  for (Node* n : nodes) {
    // Both references are tested before n is read, on each round, because the last callback may
    // have destroyed a collider along with its node. The component count is read afresh for the
    // same reason.
    for (size_t i = 0; n && self && other && i < n->ComponentCount(); ++i) {
      Component* c = n->ComponentAt(i);
      if (c == receiver || c == body || !c->IsActiveAndEnabled()) continue;
      try {
        f(c);
      } catch (const std::exception& e) {
        Log::Error("contact callback on '{}' threw: {}", self ? n->Name() : std::string("?"), e.what());
      }
    }
  }
}

}  // namespace

// Reports one phase of a pair to both sides: a receives it when s is 0, b when s is 1. Triggers
// pass just the other collider, while solid contacts get a Collision2D written from the receiver's
// point of view.
void Physics2D::Impl::Deliver(ContactPair& p, int phaseIndex, bool refresh) {
  Phase phase = static_cast<Phase>(phaseIndex);
  for (int s = 0; s < 2; ++s) {
    const Ref<Collider2D>& selfRef = s == 0 ? p.a : p.b;
    const Ref<Collider2D>& otherRef = s == 0 ? p.b : p.a;
    if (!selfRef || !otherRef) return;  // one side is gone: nothing to tell
    Collider2D* other = otherRef.Get();
    if (p.trigger) {
      ForReceivers(selfRef, otherRef, [&](Component* c) {
        if (phase == Phase::Enter) c->OnTriggerEnter2D(other);
        else if (phase == Phase::Stay) c->OnTriggerStay2D(other);
        else c->OnTriggerExit2D(other);
      });
      continue;
    }
    Collision2D col;
    // The Collision2D is built for the first receiver found and shared by the others on that side,
    // so a side without receivers costs no contact read.
    bool built = false;
    ForReceivers(selfRef, otherRef, [&](Component* c) {
      if (!built) {
        // Contact points of a lasting contact move; read them only for someone who listens.
        if (refresh && p.contact && p.contact->IsTouching()) FillContactInfo(p, p.contact);
        // The second side reuses the details just read.
        refresh = false;
        Collider2D* self = selfRef.Get();
        col.collider = other;
        col.otherCollider = self;
        col.rigidbody = other->AttachedRigidbody();
        col.otherRigidbody = self->AttachedRigidbody();
        col.node = other->GetNode();
        float sign = s == 0 ? -1.f : 1.f;  // the normal points from the other side to the receiver
        // Each side gets the other's velocity minus its own: with a at rest and b at (0, -3), a is
        // told (0, -3) and b is told (0, 3).
        col.relativeVelocity = p.relativeVelocity * (s == 0 ? 1.f : -1.f);
        col.contactCount = p.pointCount;
        for (int i = 0; i < p.pointCount; ++i) col.contacts[i] = {p.points[i], p.normal * sign, p.separations[i]};
        built = true;
      }
      if (phase == Phase::Enter) c->OnCollisionEnter2D(col);
      else if (phase == Phase::Stay) c->OnCollisionStay2D(col);
      else c->OnCollisionExit2D(col);
    });
  }
}

void Physics2D::DispatchContacts() {
  Impl& m = *impl_;
  // Pairs are only added inside a step, so indices stay valid while callbacks run; a
  // callback that removes a body only lowers touch counts, read when the pair's turn comes.
  for (size_t i = 0; i < m.pairs.size(); ++i) {
    ContactPair& p = m.pairs[i];
    bool now = p.touching > 0;
    // A touch that began and ended since the last dispatch has a count of 0 but touchedThisStep
    // set, so both entered and exited are true and the receivers get the two calls in order.
    bool entered = !p.was && (now || p.touchedThisStep);
    bool stayed = p.was && now;
    bool exited = (p.was || p.touchedThisStep) && !now;
    // The new state is stored before any callback and before the check for destroyed colliders, so
    // a pair with a dead side can still be dropped by the cleanup below.
    p.was = now;
    p.touchedThisStep = false;
    if (!p.a || !p.b) continue;
    // The pair stays where it is: callbacks can only change touch counts and contacts.
    if (entered) m.Deliver(p, static_cast<int>(Phase::Enter), false);
    if (stayed) m.Deliver(m.pairs[i], static_cast<int>(Phase::Stay), true);
    if (exited) m.Deliver(m.pairs[i], static_cast<int>(Phase::Exit), false);
  }
  // Ended pairs are removed here and not in EndContact, where erasing them would lose the exit
  // call.
  m.pairs.erase(std::remove_if(m.pairs.begin(), m.pairs.end(),
                               [](const ContactPair& p) { return !p.was && p.touching == 0; }),
                m.pairs.end());
}

// --- queries --------------------------------------------------------------------------

namespace {
// Caps the length of casts. An infinite distance would otherwise give NaN as soon as it is
// multiplied by a zero direction component.
constexpr float kMaxCast = 1e5f;
}

int Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask, std::vector<RaycastHit2D>& results) {
  Flush();
  results.clear();
  float len = direction.Magnitude();
  // Writing the test as !(distance >= 0) also turns away NaN, which distance < 0 would let
  // through.
  if (len < 1e-9f || !(distance >= 0)) return 0;
  Vec2 d = direction / len;
  distance = std::min(distance, kMaxCast);
  Impl& m = *impl_;
  // Box2D asserts that a ray has some length, so at distance 0 only the start test further down
  // runs.
  if (distance > 0) {
    struct Cb : b2RayCastCallback {
      Impl* m;
      int mask;
      float distance;
      std::vector<RaycastHit2D>* out;
      float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        Collider2D* c = PhysicsAccess::Owner(f);
        // Returning -1 makes Box2D ignore this fixture and carry on with the ray unchanged.
        if (!m->Accepts(c, mask)) return -1;
        RaycastHit2D h;
        h.collider = c;
        h.point = FromB2(point);
        h.centroid = h.point;
        h.normal = FromB2(normal);
        h.fraction = fraction;
        h.distance = fraction * distance;
        out->push_back(h);
        return 1;  // keep going: we want every hit
      }
    } cb;
    cb.m = &m;
    cb.mask = layerMask;
    cb.distance = distance;
    cb.out = &results;
    m.world.RayCast(&cb, ToB2(origin), ToB2(origin + d * distance));
  }
  // Box2D's ray does not report a shape that contains its origin, so those are found with a point
  // test. The small box only gathers candidates. Having no surface crossing to report, these hits
  // use the origin as their point and a normal facing back along the ray.
  if (queriesStartInColliders_) {
    b2AABB box;
    box.lowerBound = ToB2(origin - Vec2{1e-4f, 1e-4f});
    box.upperBound = ToB2(origin + Vec2{1e-4f, 1e-4f});
    m.QueryFixtures(box);
    for (b2Fixture* f : m.scratchFixtures) {
      Collider2D* c = PhysicsAccess::Owner(f);
      if (!m.Accepts(c, layerMask) || !f->TestPoint(ToB2(origin))) continue;
      RaycastHit2D h;
      h.collider = c;
      h.point = h.centroid = origin;
      h.normal = -d;
      results.push_back(h);
    }
  }
  FinishHits(results);
  return static_cast<int>(results.size());
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  auto& hits = impl_->scratchHits;
  Raycast(origin, direction, distance, layerMask, hits);
  // Returned by value, since the next single-hit cast overwrites the shared list. A miss gives a
  // default-constructed hit.
  return hits.empty() ? RaycastHit2D{} : hits.front();
}

int Physics2D::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, int layerMask,
                          std::vector<RaycastHit2D>& results) {
  // The negated test also sends negative and NaN radii to the plain ray.
  if (!(radius > 0)) return Raycast(origin, direction, distance, layerMask, results);  // a circle of no size
  Flush();
  results.clear();
  float len = direction.Magnitude();
  if (!(distance >= 0)) return 0;
  Vec2 d = len > 1e-9f ? direction / len : Vec2{};
  // Without a direction there is no sweep, and only shapes that overlap the circle where it stands
  // can be hit.
  if (len <= 1e-9f) distance = 0;
  distance = std::min(distance, kMaxCast);
  Impl& m = *impl_;
  Vec2 end = origin + d * distance;
  // The box covers the whole sweep: radius 1 from (0, 0) to (10, 0) gives (-1, -1) to (11, 1).
  b2AABB box;
  box.lowerBound = ToB2(Vec2{std::min(origin.x, end.x) - radius, std::min(origin.y, end.y) - radius});
  box.upperBound = ToB2(Vec2{std::max(origin.x, end.x) + radius, std::max(origin.y, end.y) + radius});
  m.QueryFixtures(box);
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform xfCircle(ToB2(origin), b2Rot(0));
  for (b2Fixture* f : m.scratchFixtures) {
    Collider2D* c = PhysicsAccess::Owner(f);
    if (!m.Accepts(c, layerMask)) continue;
    const b2Transform& xf = f->GetBody()->GetTransform();
    for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
      RaycastHit2D h;
      h.collider = c;
      if (b2TestOverlap(f->GetShape(), child, &circle, 0, xf, xfCircle)) {
        // With the option off, a child shape that overlaps at the start is left out of the sweep
        // as well.
        if (!queriesStartInColliders_) continue;
        h.point = h.centroid = origin;
        h.normal = -d;
        results.push_back(h);
        continue;
      }
      if (distance <= 0) continue;
      b2ShapeCastInput in;
      in.proxyA.Set(f->GetShape(), child);
      in.proxyB.Set(&circle, 0);
      in.transformA = xf;
      in.transformB = xfCircle;
      // Only the circle moves; the fixture's shape gets no translation, so the result is measured
      // along the circle's path.
      in.translationB = ToB2(d * distance);
      b2ShapeCastOutput out;
      if (!b2ShapeCast(&out, &in)) continue;
      h.point = FromB2(out.point);
      h.normal = FromB2(out.normal);
      // lambda is the share of the sweep covered before contact: 0.25 of 8 units gives a distance
      // of 2, and the centroid is the circle's centre at that point.
      h.fraction = out.lambda;
      h.distance = out.lambda * distance;
      h.centroid = origin + d * h.distance;
      results.push_back(h);
    }
  }
  FinishHits(results);
  return static_cast<int>(results.size());
}

RaycastHit2D Physics2D::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, int layerMask) {
  auto& hits = impl_->scratchHits;
  CircleCast(origin, radius, direction, distance, layerMask, hits);
  return hits.empty() ? RaycastHit2D{} : hits.front();
}

int Physics2D::OverlapCircle(Vec2 center, float radius, int layerMask, std::vector<Collider2D*>& results) {
  Flush();
  results.clear();
  // A zero, negative or NaN radius finds nothing here, whereas CircleCast falls back to a ray.
  if (!(radius > 0)) return 0;
  Impl& m = *impl_;
  b2AABB box;
  box.lowerBound = ToB2(center - Vec2{radius, radius});
  box.upperBound = ToB2(center + Vec2{radius, radius});
  m.QueryFixtures(box);
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform xfCircle(ToB2(center), b2Rot(0));
  for (b2Fixture* f : m.scratchFixtures) {
    Collider2D* c = PhysicsAccess::Owner(f);
    // A collider already listed through another of its fixtures is passed over, so it appears
    // once.
    if (!m.Accepts(c, layerMask) || std::find(results.begin(), results.end(), c) != results.end()) continue;
    const b2Transform& xf = f->GetBody()->GetTransform();
    for (int child = 0; child < f->GetShape()->GetChildCount(); ++child)
      if (b2TestOverlap(f->GetShape(), child, &circle, 0, xf, xfCircle)) {
        results.push_back(c);
        // One overlapping child is enough to list the collider.
        break;
      }
  }
  return static_cast<int>(results.size());
}

Collider2D* Physics2D::OverlapCircle(Vec2 center, float radius, int layerMask) {
  auto& cs = impl_->scratchColliders;
  OverlapCircle(center, radius, layerMask, cs);
  // This is the first collider found, not the nearest, because overlap results are not sorted.
  return cs.empty() ? nullptr : cs.front();
}

int Physics2D::OverlapPoint(Vec2 point, int layerMask, std::vector<Collider2D*>& results) {
  Flush();
  results.clear();
  Impl& m = *impl_;
  b2AABB box;
  // The box reaches 1e-4 to each side of the point and only gathers candidates; TestPoint decides.
  box.lowerBound = ToB2(point - Vec2{1e-4f, 1e-4f});
  box.upperBound = ToB2(point + Vec2{1e-4f, 1e-4f});
  m.QueryFixtures(box);
  for (b2Fixture* f : m.scratchFixtures) {
    Collider2D* c = PhysicsAccess::Owner(f);
    if (!m.Accepts(c, layerMask) || std::find(results.begin(), results.end(), c) != results.end()) continue;
    // Box2D edge shapes have no inside, so a point query does not find them.
    if (f->TestPoint(ToB2(point))) results.push_back(c);
  }
  return static_cast<int>(results.size());
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, int layerMask) {
  auto& cs = impl_->scratchColliders;
  OverlapPoint(point, layerMask, cs);
  return cs.empty() ? nullptr : cs.front();
}

}  // namespace vt
