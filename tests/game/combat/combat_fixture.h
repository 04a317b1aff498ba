/*
 * Supplies the small world the combat tests run in, and the helpers that fill it. The CombatTest
 * constructor builds the scene, settings, bullet system and destruction component, and joins them
 * through a TestMatch that answers the combat code from plain fields. Tests then add Ground, Tank
 * and Enemy boxes, call Setup on the bullet system before any Launch, and advance time with Run.
 * Time moves only through the driver, in fixed steps of 1/60 s.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/platform/paths.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/bullet_system.h"
#include "game/combat/combat_match.h"
#include "game/combat/vehicle_destruction.h"
#include "game/combat/weapon.h"
#include "game/data/variables.h"
#include "game/save/player_account.h"
#include "game/save/tank_prefs.h"
#include "game/vehicles/vehicle.h"

namespace vt::test {

/// The match seen by the combat code: a few fields a test sets directly.
struct TestMatch : CombatMatch {
  GameMode mode = GameMode::Adventure;
  Level level;
  // Weak, as the match's own are: a test destroys tanks while shells still fly.
  Ref<Vehicle> player;
  // Runs in parallel with enemySettings: one index must name the same enemy in both, so the two
  // are filled and cleared together. A destroyed enemy keeps its slot, so EnemyCount still
  // includes it and EnemyVehicle gives null for it.
  std::vector<Ref<Vehicle>> enemyVehicles;
  std::vector<const EnemyTank*> enemySettings;
  Node* matchNode = nullptr;
  Vec2 shake, offset;
  Node* followed = nullptr;
  MatchState state;
  MatchContext context;
  // The first counts calls to ScoreAdded, whatever the points; the second sums the coins passed to
  // AnimateGameCoins.
  int scoreEvents = 0, animatedCoins = 0;

  GameMode Mode() const override { return mode; }
  const Level& CurrentLevel() const override { return level; }
  Vehicle* PlayerVehicle() const override { return player.Get(); }
  int EnemyCount() const override { return static_cast<int>(enemyVehicles.size()); }
  Vehicle* EnemyVehicle(int i) const override { return enemyVehicles[static_cast<size_t>(i)].Get(); }
  const EnemyTank* EnemySettings(int i) const override { return enemySettings[static_cast<size_t>(i)]; }
  Node* MatchNode() override { return matchNode; }
  void AddCameraShake(Vec2 a) override { shake += a; }
  void AddCameraOffset(Vec2 a) override { offset += a; }
  void FollowWithCamera(Node* n) override { followed = n; }
  MatchState& State() override { return state; }
  const MatchState& State() const override { return state; }
  const MatchContext& Context() const override { return context; }
  void ScoreAdded(int) override { ++scoreEvents; }
  void AnimateGameCoins(int c, Node*) override { animatedCoins += c; }
};

/// A real application and physics world with a flat ground, the shipped configuration and
/// combat templates, and boxes standing in for tanks where the real tank is not needed.
class CombatTest : public ::testing::Test {
 protected:
  // Declared first because the physics world and the driver are both constructed from it, and
  // members are destroyed in reverse order.
  Application app;
  Physics2D physics{app};
  HeadlessDriver driver{app, 1.f / 60.f};
  std::shared_ptr<Variables> vars;
  TestMatch match;
  Node* matchNode = nullptr;
  BulletSystem* bullets = nullptr;
  VehicleDestruction* destruction = nullptr;
  EnemyTank enemyType;

  CombatTest() {
    // A fixed seed makes each test see the same random sequence on every run.
    Random::Seed(11);
    std::filesystem::path data = std::filesystem::temp_directory_path() / "vt_combat_test";
    // Saved data from an earlier run must not reach this one, so the folder is emptied before the
    // persistent path points to it and before the prefs are initialised.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    Paths::SetPersistent(data);
    app.GetWorld().CreateScene("Test");
    physics.SetGravity({0, -6.93f});
    // Loaded once per process; each test gets its own copy below, so a value changed in one test
    // does not leak into the next.
    static const Variables shipped = Variables::LoadFromAssets();
    vars = std::make_shared<Variables>(shipped);
    // These five values are pinned because the damage tests work out their expected numbers from
    // them. Change them together with those cases.
    vars->selfDamageScale = 0.5f;
    vars->damageScaleDownDistance = 18;
    vars->maxDamageDistance = 25;
    vars->damageScaleDownStart = 0.75f;
    vars->damageScaleDownEnd = 0.4f;
    Variables::SetInstance(vars);
    // Initialised once per process and skipped afterwards, so tests compare saved totals before
    // and after instead of expecting them to start at zero.
    if (!TankPrefs::IsInitialized()) TankPrefs::Initialize();
    matchNode = Node::Create("Match");
    match.matchNode = matchNode;
    bullets = matchNode->AddComponent<BulletSystem>();
    destruction = matchNode->AddComponent<VehicleDestruction>();
    destruction->match = &match;
    // Filled in last because it stores plain pointers to the objects made above. It refers to the
    // same Variables object as vars, so a test can still adjust a value later.
    match.context = {vars.get(), &physics, bullets, &PlayerAccount::Saved()};
    enemyType.name = "Test Enemy";
    enemyType.scoreReward = 10;
    enemyType.selfDamageScale = 0.25f;
  }

  // Shell(6, 0) flies in a straight line, and Shell(0) has no blast range, which leaves the direct
  // hit alone.
  static BulletDefinition Shell(float damageRange = 6, float gravityScale = 1) {
    BulletDefinition d;
    d.type = BulletType::Cannon;
    d.bulletTemplate = "bullets/cannonShell";
    d.speed = 20;
    d.bulletGravityScale = gravityScale;
    d.damageRange = damageRange;
    d.hitForce = 25;
    return d;
  }

  void Run(float seconds) { driver.RunSeconds(seconds); }

  Node* Ground(float x = 0, float halfLength = 200, float top = 0) {
    Node* g = Node::Create("Ground");
    g->SetLayer(LayerMask::NameToLayer("Ground"));
    // The box is 2 high, so its centre sits 1 below the wanted surface: top = 0 gives a box from
    // -2 to 0.
    g->SetPosition({x, top - 1, 0});
    auto* c = g->AddComponent<BoxCollider2D>();
    c->SetSize({halfLength * 2, 2});
    c->SetFriction(1);
    return g;
  }

  /// A box on the ground with a Vehicle on it and a muzzle at its front.
  Vehicle* Tank(const char* name, float x, const char* layer, float health = 100, Vec2 size = {1.6f, 1.f},
                float damage = 20) {
    Node* n = Node::Create(name);
    n->SetLayer(LayerMask::NameToLayer(layer));
    // Half the height above zero puts the underside exactly on the default ground.
    n->SetPosition({x, size.y / 2, 0});
    auto* body = n->AddComponent<Rigidbody2D>();
    body->SetMass(2);
    auto* col = n->AddComponent<BoxCollider2D>();
    col->SetSize(size);
    col->SetFriction(1);
    auto* v = n->AddComponent<Vehicle>();
    // Nothing else fills these lists for a plain box, and the tests read and set velocities
    // through rigidbodies[0].
    v->rigidbodies.push_back(body);
    v->collider2Ds.push_back(col);
    Stats s;
    s.health = health;
    s.damage = damage;
    s.reloadTime = 1;
    v->SetStats(s);
    Node* muzzle = n->CreateChild("Muzzle");
    muzzle->SetLayer(n->Layer());
    // For the default size this is 1.2 ahead of the centre and 0.3 above it, which clears the
    // front face by 0.4.
    muzzle->SetLocalPosition({size.x / 2 + 0.4f, size.y / 2 - 0.2f, 0});
    return v;
  }

  Vehicle* Enemy(const char* name, float x, float health = 100, Vec2 size = {1.6f, 1.f}) {
    Vehicle* v = Tank(name, x, "EnemyTankMain", health, size);
    match.enemyVehicles.push_back(v);
    // Every enemy shares the one enemyType, so changing its reward or self-damage scale affects
    // them all.
    match.enemySettings.push_back(&enemyType);
    return v;
  }

  /// Puts a pooled projectile of bullet index `index` in flight, as a weapon would.
  Bullet* Launch(int index, Vehicle* owner, Vec2 pos, Vec2 velocity, float damage = 20, const char* layer = "Bullet") {
    BulletObject o = bullets->GetBullet(index);
    EXPECT_TRUE(o);
    Node* b = o.bullet.Get();
    int l = LayerMask::NameToLayer(layer);
    b->SetLayer(l);
    // Covers the direct children only; colliders nested deeper would keep their old layer.
    for (size_t i = 0; i < b->ChildCount(); ++i) b->Child(i)->SetLayer(l);
    b->SetPosition({pos.x, pos.y, 0});
    // Pooled sets are reused, so anything an earlier flight may have switched off is switched on
    // again here.
    if (auto* s = b->GetComponentInChildren<SpriteRenderer>(true)) s->SetEnabled(true);
    b->SetActive(true);
    const BulletDefinition* def = bullets->bulletDefs[static_cast<size_t>(index)];
    auto* body = b->GetComponent<Rigidbody2D>();
    body->SetSimulated(true);
    body->SetPosition(pos);
    body->SetVelocity(velocity);
    body->SetGravityScale(def->bulletGravityScale);
    Bullet* r = bullets->NewRecord();
    r->transform = b;
    r->definition = def;
    r->owner = owner ? owner->GetNode() : nullptr;
    r->damage = damage;
    // Damage fall-off is measured from this x, so where a test launches decides how much a hit is
    // worth.
    r->startX = pos.x;
    r->bulletObject = o;
    // Must be the index given to GetBullet, so that the set goes back to the pool it came from.
    r->cacheIndex = index;
    r->hitMask = LayerMask::GetMask("PlayerTankRight", "ForceFieldRight", "EnemyTankPassable");
    r->explodeDelayed = def->type != BulletType::Cannon;
    bullets->AddBullet(r);
    // Attached last, when the record is complete, so that a contact finds every field set.
    b->GetComponent<BulletContainer>()->Attach(r);
    return r;
  }
};

}  // namespace vt::test
