#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/app/engine_system.h"
#include "engine/core/object.h"
#include "engine/math/vec2.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/physics_types.h"

class b2World;

namespace vt {

class Application;
class Collider2D;
class Component;
class Joint2D;
class Rigidbody2D;

/// The 2D physics world: one b2World stepped in the application's fixed step, the layer
/// collision matrix, queries, and the contact callbacks of each step.
///
/// Bodies, colliders and joints are components (Rigidbody2D, *Collider2D, *Joint2D); they
/// join the world that is current when they are enabled. Angles are degrees at this API.
/// A step: pending colliders and joints are built, MovePosition targets applied, the world
/// stepped, body poses written back to their nodes (parents before children), then the
/// post-step hooks run. Contacts of the step reach components in DispatchContacts.
class Physics2D final : public EngineSystem {
 public:
  /// A world that is not yet part of a frame loop (call StepPhysics yourself).
  explicit Physics2D(const std::filesystem::path& config = {});
  /// A world added to `app`'s frame loop (and taken out again when destroyed).
  explicit Physics2D(Application& app, const std::filesystem::path& config = {});
  ~Physics2D() override;
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  /// The world that components join; the most recently created one still alive.
  static Physics2D* Current() { return current_; }

  // Settings.
  Vec2 Gravity() const;
  void SetGravity(Vec2 gravity);
  int VelocityIterations() const { return velocityIterations_; }
  int PositionIterations() const { return positionIterations_; }
  void SetIterations(int velocity, int position);
  /// Queries report trigger colliders (default true).
  bool QueriesHitTriggers() const { return queriesHitTriggers_; }
  void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
  /// Rays and casts that start inside a collider report it at distance 0 (default true).
  bool QueriesStartInColliders() const { return queriesStartInColliders_; }
  void SetQueriesStartInColliders(bool hit) { queriesStartInColliders_ = hit; }

  // Layer collision matrix (shared by every world; see PhysicsLayers).
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  int GetLayerCollisionMask(int layer) const;

  // Queries. Direction need not be unit length; distance is in world units. The vector forms
  // clear `results`, fill it (each collider at most once, nearest first for casts) and return
  // the count; they keep the vector's capacity, so a reused vector allocates nothing.
  RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask = LayerMask::kEverything);
  int Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask, std::vector<RaycastHit2D>& results);
  RaycastHit2D CircleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                          int layerMask = LayerMask::kEverything);
  int CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, int layerMask,
                 std::vector<RaycastHit2D>& results);
  Collider2D* OverlapCircle(Vec2 center, float radius, int layerMask = LayerMask::kEverything);
  int OverlapCircle(Vec2 center, float radius, int layerMask, std::vector<Collider2D*>& results);
  Collider2D* OverlapPoint(Vec2 point, int layerMask = LayerMask::kEverything);
  int OverlapPoint(Vec2 point, int layerMask, std::vector<Collider2D*>& results);

  /// Runs `callback` after every physics step (after poses are written back) while `owner`
  /// is alive, active and enabled; it is dropped once the owner is destroyed. Returns an id.
  int AddPostStep(Component* owner, std::function<void()> callback);
  void RemovePostStep(int id);

  // EngineSystem.
  void StepPhysics(float dt) override;
  void DispatchContacts() override;

  /// Builds colliders and joints that are waiting (done before every step and query).
  void Flush();
  int BodyCount() const;
  int JointCount() const;
  /// Collider pairs the broad phase holds now (their boxes overlap; touching or not).
  int PairCount() const;
  /// The underlying world, for benchmarks and tests that compare against raw Box2D.
  b2World* B2World();
  /// Seconds spent inside Box2D's own step since the world was made (benchmarks compare
  /// a whole frame against it).
  double WorldStepSeconds() const { return worldStepSeconds_; }

  /// True while the physics world writes poses to nodes (transform echoes are ignored then).
  static bool Syncing() { return syncing_; }

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class Joint2D;
  friend struct PhysicsAccess;
  struct Impl;

  void Init(const std::filesystem::path& config);
  void WriteBack();
  void RunPostSteps();

  static inline Physics2D* current_ = nullptr;
  static inline bool syncing_ = false;
  Application* app_ = nullptr;
  std::unique_ptr<Impl> impl_;
  int velocityIterations_ = 8;
  int positionIterations_ = 3;
  bool queriesHitTriggers_ = true;
  bool queriesStartInColliders_ = true;
  double worldStepSeconds_ = 0;
};

}  // namespace vt
