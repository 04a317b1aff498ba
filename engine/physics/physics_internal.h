#pragma once
// Shared by the physics sources only: Box2D itself, the world's private state and helpers.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/node.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"

namespace vt {

using Mathf::Deg2Rad;
using Mathf::Rad2Deg;

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

/// A node's physical frame: position, counter-clockwise angle (radians) and whether its
/// transform mirrors x (Euler y = 180), which the body frame leaves out.
struct NodeFrame {
  Vec2 position;
  float angle = 0;
  bool mirrored = false;
};
NodeFrame FrameOf(const Node* node);

/// Shapes in a collider node's local space, before they are mapped into the body's frame.
struct ShapeList {
  struct Circle {
    Vec2 center;
    float radius;
  };
  struct Polygon {
    Vec2 points[b2_maxPolygonVertices];
    int count;
  };
  struct Edge {
    Vec2 a, b;
  };
  std::vector<Circle> circles;
  std::vector<Polygon> polygons;
  std::vector<Edge> edges;
  void Clear() {
    circles.clear();
    polygons.clear();
    edges.clear();
  }
};

/// Splits a simple outline (either winding) into convex pieces of at most 8 points.
void DecomposePolygon(const Vec2* points, int count, std::vector<ShapeList::Polygon>& out);
/// Cuts an outline whose top and bottom each run one way along x into one vertical strip per
/// interval between its points' x. False (and nothing added) for any other outline.
bool DecomposeStrips(const Vec2* points, int count, std::vector<ShapeList::Polygon>& out);

/// One pair of colliders that touch, kept sorted by their ids for a fixed delivery order.
struct ContactPair {
  uint64_t ida = 0, idb = 0;
  Ref<Collider2D> a, b;
  int touching = 0;       // touching fixture contacts right now
  bool was = false;       // touching at the last dispatch
  bool touchedThisStep = false;
  bool trigger = false;
  b2Contact* contact = nullptr;  // one live touching contact, for contact points
  // Seen from a: normal points from a to b; velocity of b relative to a.
  Vec2 normal;
  Vec2 relativeVelocity;
  int pointCount = 0;
  Vec2 points[2];
  float separations[2] = {0, 0};
};

struct PostStepHook {
  int id;
  Ref<Component> owner;
  std::function<void()> callback;
};

struct Physics2D::Impl : b2ContactListener, b2DestructionListener, b2ContactFilter {
  explicit Impl(Physics2D& owner, b2Vec2 gravity) : self(owner), world(gravity) {
    world.SetContactListener(this);
    world.SetDestructionListener(this);
    world.SetContactFilter(this);
    b2BodyDef def;
    ground = world.CreateBody(&def);
  }

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void SayGoodbye(b2Joint* joint) override;
  void SayGoodbye(b2Fixture*) override {}
  /// Box2D's own filter bits are 16 wide; our 32 layers and their matrix are checked here.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

  ContactPair* FindPair(uint64_t ida, uint64_t idb);
  void FillContactInfo(ContactPair& p, b2Contact* c);
  /// Tells both sides' components about one pair (phase: enter, stay, exit).
  void Deliver(ContactPair& p, int phase, bool refresh);
  bool Accepts(const Collider2D* c, int mask) const;
  void QueryFixtures(const b2AABB& box);

  Physics2D& self;
  b2World world;
  b2Body* ground = nullptr;
  std::vector<Rigidbody2D*> bodies;      // write-back order once sorted
  bool orderDirty = false;
  uint64_t nextBodyOrder = 0;
  std::vector<Collider2D*> colliders;
  std::vector<Joint2D*> joints;
  std::vector<Ref<Collider2D>> pendingColliders;
  std::vector<Ref<Joint2D>> pendingJoints;
  std::vector<Ref<Rigidbody2D>> massDirty;
  std::vector<Ref<Rigidbody2D>> movers;
  std::vector<ContactPair> pairs;
  std::vector<PostStepHook> hooks;
  int nextHookId = 1;
  uint32_t layersVersion = 0;
  bool dirty = false;  // something waits for Flush
  // Scratch buffers reused by queries.
  std::vector<b2Fixture*> scratchFixtures;
  std::vector<RaycastHit2D> scratchHits;
  std::vector<Collider2D*> scratchColliders;
};

/// Gives the physics sources access to one another's private parts.
struct PhysicsAccess {
  static Physics2D::Impl& Impl(Physics2D& p) { return *p.impl_; }
  static Collider2D* Owner(const b2Fixture* f) { return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer); }
  static Rigidbody2D* Owner(const b2Body* b) { return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(b)->GetUserData().pointer); }
  static Joint2D* Owner(const b2Joint* j) { return reinterpret_cast<Joint2D*>(const_cast<b2Joint*>(j)->GetUserData().pointer); }
};

/// Sorts hits by distance (then by collider age) and keeps each collider's nearest one.
/// Orders hits nearest first, keeps one per collider and fills in their body and node.
void FinishHits(std::vector<RaycastHit2D>& hits);

}  // namespace vt
