// Boosters in a real Adventure match with the shipped templates: the player presses the
// booster button ("Booster Button", the B key's button) and the effect is measured on the
// enemies the level sends. (Pictures of each effect come from `vantorra-sim --booster`.)
#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "scripted_thumbs.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "game/combat/boosters.h"
#include "game/combat/bullet.h"
#include "game/combat/bullet_system.h"
#include "game/combat/pickups.h"
#include "engine/render/sprite_renderer.h"
#include "game/data/variables.h"
#include "game/enemies/enemy_director.h"
#include "game/scenario/test_levers.h"

namespace vt {
namespace {

/// The shipped booster of that type, at `level`, with a few cards.
Booster ShippedBooster(BoosterGameplayType type, int level) {
  for (const Booster& b : Variables::instance().boosters)
    if (b.type == type) {
      Booster copy = b;
      copy.Level = level;
      copy.Count = 3;
      return copy;
    }
  ADD_FAILURE() << "no booster of type " << EnumName(type);
  return {};
}

class BoosterMatch {
 public:
  BoosterMatch(BoosterGameplayType type, int level)
      : data_(std::make_shared<SessionPlayerData>(true)), h_(data_, RenderBackend::Null), thumbs_(h_) {
    Random::Seed(17);
    booster = ShippedBooster(type, level);
    data_->SetBooster(booster);
    started = test::StartMatch(h_, GameMode::Adventure);
    g = TankGame::instance;
  }

  test::AppHarness& H() { return h_; }
  Vehicle& Player() { return *g->playerTankContainer; }
  float PlayerX() { return Player().GetNode()->Position().x; }

  /// The nearest living enemy ahead of the player, within `range`.
  Vehicle* EnemyAhead(float range) {
    Vehicle* best = nullptr;
    float nearest = range;
    for (Enemy& e : g->State().enemies) {
      Vehicle* v = e.vehicleContainer.Get();
      if (!v || v->CurrentHealth <= 0) continue;
      const float d = v->GetNode()->Position().x - PlayerX();
      if (d > 0 && d < nearest) nearest = d, best = v;
    }
    return best;
  }
  /// Drives on, the player kept alive, until an enemy is within `range` ahead: with the right
  /// pad held (`ram`), or with the scripted thumbs, which also shoot.
  Vehicle* DriveUntilEnemyWithin(float range, bool ram = true, int maxFrames = 60 * 60) {
    if (ram) h_.PressButton("Right Button", 4);
    h_.StepUntil(
        [&] {
          if (ram) TestLever::FillPlayerHealth(*g);
          else thumbs_.Frame(true);
          return EnemyAhead(range) != nullptr;
        },
        maxFrames);
    if (ram) h_.ReleaseButton("Right Button", 4);
    thumbs_.Lift();
    return EnemyAhead(range);
  }
  /// Holds enemies' weapons off so a measurement sees only the booster.
  void HoldEnemyFire() {
    for (Enemy& e : g->State().enemies)
      if (e.vehicleContainer) e.vehicleContainer->StopAllRoutines();
  }
  bool ButtonShown() { return h_.IsActive("Booster Button"); }
  void PressBooster() {
    h_.PressButton("Booster Button", 6);
    h_.Step();
    h_.ReleaseButton("Booster Button", 6);
  }

  Booster booster;
  bool started = false;
  TankGame* g = nullptr;

 private:
  std::shared_ptr<SessionPlayerData> data_;
  test::AppHarness h_;
  test::ScriptedThumbs thumbs_;
};

template <class T>
std::vector<T*> Live(TankGame& g) {
  std::vector<T*> all;
  g.GetNode()->GetComponentsInChildren(all, false);
  return all;
}

TEST(Boosters, RepairKitDropsAPackThatRestoresItsShareOfHealth) {
  BoosterMatch m(BoosterGameplayType::RepairKit, 7);
  ASSERT_TRUE(m.started);
  EXPECT_TRUE(m.ButtonShown());
  m.H().Step(30);
  Vehicle& p = m.Player();
  const float full = p.GetStats().health;
  TestLever::SetPlayerHealth(*m.g, full * 0.2f);  // badly hurt
  m.PressBooster();
  EXPECT_FALSE(m.ButtonShown()) << "one use per spawn";
  m.PressBooster();  // a second press does nothing
  EXPECT_EQ(Live<HealthPack>(*m.g).size(), 1u);
  ASSERT_TRUE(m.H().StepUntil([&] { return p.CurrentHealth >= full * (0.2f + m.booster.GetValue()) - 0.5f; }, 60 * 5))
      << "health " << p.CurrentHealth << " of " << full;
  m.H().Step(90);
  EXPECT_NEAR(p.CurrentHealth, std::min(full, full * (0.2f + m.booster.GetValue())), full * 0.02f);
  ASSERT_TRUE(ShellPlayerData::Get().SelectedBooster());
  EXPECT_EQ(ShellPlayerData::Get().SelectedBooster()->Count, 3) << "the cards stay: they are the booster's level, not ammunition";
}

TEST(Boosters, ForceFieldSwallowsEnemyShellsUntilItsHealthIsUsed) {
  BoosterMatch m(BoosterGameplayType::ForceField, 0);
  ASSERT_TRUE(m.started);
  ASSERT_TRUE(m.DriveUntilEnemyWithin(14));
  m.PressBooster();
  m.PressBooster();
  m.H().Step(40);
  auto fields = Live<ForceField>(*m.g);
  ASSERT_EQ(fields.size(), 1u) << "a second press raises no second field";
  ForceField* field = fields.front();
  EXPECT_NEAR(field->fullHealth, Mathf::Lerp(0.1f, 0.2f, m.booster.GetValue()) * m.Player().GetStats().health, 0.01f);
  // Parked in the enemy's sights: its shells meet the bubble. The field lasts until a shot
  // empties it; that last shot is swallowed too, so the tank loses nothing in that frame.
  // (Near misses that burst outside the bubble still hurt: blasts are not absorbed.)
  Vehicle& p = m.Player();
  Ref<ForceField> live(field);
  float healthBefore = p.CurrentHealth;
  float lostWhenEmptied = -1;
  const bool emptied = m.H().StepUntil(
      [&] {
        if (!live) {
          lostWhenEmptied = healthBefore - p.CurrentHealth;
          return true;
        }
        healthBefore = p.CurrentHealth;
        return false;
      },
      60 * 30);
  ASSERT_TRUE(emptied) << "no enemy shot emptied the field";
  EXPECT_FLOAT_EQ(lostWhenEmptied, 0.f) << "the shot that emptied the field got through";
}

TEST(Boosters, AirstrikeRainsTenMissilesAheadThatHurtTheEnemy) {
  BoosterMatch m(BoosterGameplayType::Airstrike, 14);
  ASSERT_TRUE(m.started);
  Vehicle* target = m.DriveUntilEnemyWithin(16);
  ASSERT_TRUE(target);
  m.HoldEnemyFire();
  Ref<Vehicle> enemy(target);
  const float before = target->CurrentHealth;
  const Vec3 at = m.Player().GetNode()->Position(), right = m.Player().GetNode()->Right();
  m.PressBooster();
  std::vector<Vec2> released;
  std::vector<const Node*> seen;
  std::vector<float> damages;
  int withFlame = 0;
  bool flameFlickered = false, flameSeenOn = false, flameSeenOff = false;
  m.H().StepUntil(
      [&] {
        std::vector<BulletContainer*> missiles;
        m.g->GetNode()->GetComponentsInChildren(missiles, false);
        for (BulletContainer* c : missiles) {
          const Node* n = c->GetNode();
          if (auto* flame = n->GetComponentInChildren<AfterBurner>())
            if (auto* sprite = flame->GetComponent<SpriteRenderer>()) {
              (sprite->Enabled() ? flameSeenOn : flameSeenOff) = true;
              flameFlickered = flameSeenOn && flameSeenOff;
            }
          if (n->Name() != "airstrikeMissile" || std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
          seen.push_back(n);
          released.push_back({n->Position().x, n->Position().y});
          if (Bullet* b = c->GetBullet()) damages.push_back(b->damage);
          if (n->GetComponentInChildren<AfterBurner>()) ++withFlame;
        }
        return released.size() >= 10 && Time::time > 0 && !m.g->Bullets()->LiveCount();
      },
      60 * 5);
  ASSERT_EQ(released.size(), 10u);
  EXPECT_EQ(withFlame, 10) << "each missile burns its exhaust flame";
  EXPECT_TRUE(flameFlickered) << "the flame shows and hides as it burns";
  for (size_t i = 0; i < released.size(); ++i) {
    // Above the points 2, 4, … 20 units in front of the tank.
    const Vec3 start = at + right * 2.f;
    EXPECT_NEAR(released[i].x, start.x + 2.f * static_cast<float>(i), 0.3f) << "missile " << i;
    EXPECT_NEAR(released[i].y, start.y + Boosters::kAirstrikeHeight, 0.3f) << "missile " << i;
  }
  ASSERT_EQ(damages.size(), 10u);
  for (float d : damages) EXPECT_FLOAT_EQ(d, m.booster.GetValue()) << "each missile carries the booster's value";
  // The blasts around the target: at least half a missile's worth, or all it had left.
  const float lost = enemy && enemy->CurrentHealth > 0 ? before - enemy->CurrentHealth : before;
  EXPECT_GE(lost, std::min(before, 0.5f * m.booster.GetValue())) << "health before " << before;
}

TEST(Boosters, ShockwaveHitsEachEnemyOnceAndPushesItAway) {
  BoosterMatch m(BoosterGameplayType::Shockwave, 14);
  ASSERT_TRUE(m.started);
  Vehicle* target = m.DriveUntilEnemyWithin(6.5f);
  ASSERT_TRUE(target);
  m.HoldEnemyFire();
  Ref<Vehicle> enemy(target);
  const float before = target->CurrentHealth;
  const float x0 = target->GetNode()->Position().x;
  m.PressBooster();
  m.H().Step(140);
  ASSERT_TRUE(enemy);
  const Shockwave defaults;
  EXPECT_NEAR(before - enemy->CurrentHealth, Mathf::Lerp(defaults.minDamage, defaults.maxDamage, m.booster.GetValue()), 0.01f)
      << "one hit only";
  EXPECT_GT(enemy->GetNode()->Position().x - x0, 0.5f) << "pushed away from the player";
}

// A standing jeep at 2.5, 4.5 and 6.5 units (a match each, so nothing else is in the way): it
// takes the wave's one hit of the booster's strength wherever it stands, and the push falls with
// the distance (the ring reaches a far jeep later and leaves it sooner, so it pushes it for less
// of its two seconds).
struct WaveHit {
  float push = 0, damage = 0;
};

WaveHit ShockwaveOnAJeepAt(float distance) {
  BoosterMatch m(BoosterGameplayType::Shockwave, 7);
  WaveHit hit;
  if (!m.started) {
    ADD_FAILURE() << "no match";
    return hit;
  }
  m.H().Step(60);
  TestLever::NoEnemies(*m.g);  // lever: only the placed jeep
  int jeep = -1;
  const auto& types = Variables::instance().enemies;
  for (size_t i = 0; i < types.size(); ++i)
    if (types[i].name == "Gun Jeep") jeep = static_cast<int>(i);
  const float x = m.PlayerX() + distance;
  Ref<Vehicle> target = m.g->Director()->PlaceEnemy(jeep, {x, m.g->GetGroundHeight(x) + 1, 0});
  if (!target) {
    ADD_FAILURE() << "no jeep";
    return hit;
  }
  m.H().Step(2);
  target->StopAllRoutines();  // lever: it stands and holds fire
  target->SetSpeed(0, 0);
  m.H().Step(60);  // it settles on the ground
  const float x0 = target->GetNode()->Position().x, health0 = target->CurrentHealth;
  m.PressBooster();
  m.H().Step(150);
  if (!target) {
    ADD_FAILURE() << "the jeep went";
    return hit;
  }
  hit.push = target->GetNode()->Position().x - x0;
  hit.damage = health0 - target->CurrentHealth;
  hit.damage = std::round(hit.damage * 1000) / 1000;
  return hit;
}

TEST(Boosters, AShockwavePushesLessTheFartherAnEnemyStands) {
  const Shockwave defaults;
  const float hit = Mathf::Lerp(defaults.minDamage, defaults.maxDamage, ShippedBooster(BoosterGameplayType::Shockwave, 7).GetValue());
  float lastPush = 1e9f;
  for (float d : {2.5f, 4.5f, 6.5f}) {
    const WaveHit h = ShockwaveOnAJeepAt(d);
    std::cout << "shockwave at " << d << " units: pushed " << h.push << ", damage " << h.damage << "\n";
    EXPECT_NEAR(h.damage, hit, 0.01f) << d << " units";
    EXPECT_GT(h.push, 0.f) << d << " units";
    EXPECT_LT(h.push, lastPush) << d << " units: pushed no less than a nearer jeep";
    lastPush = h.push;
  }
}

TEST(Boosters, AMineSparesItsLayerAndBlowsUpUnderAnEnemy) {
  BoosterMatch m(BoosterGameplayType::Mine, 7);
  ASSERT_TRUE(m.started);
  ASSERT_TRUE(m.DriveUntilEnemyWithin(22));
  m.PressBooster();
  auto mines = Live<Mine>(*m.g);
  ASSERT_EQ(mines.size(), 1u);
  Ref<Mine> mine(mines.front());
  EXPECT_NEAR(mine->GetNode()->Position().x, m.PlayerX(), 0.3f);
  // The player sits on it while it arms: nothing happens.
  m.H().Step(120);
  ASSERT_TRUE(mine);
  EXPECT_TRUE(mine->Armed());
  EXPECT_FALSE(mine->Triggered()) << "set off by the tank that laid it";
  const float v = m.booster.GetValue();
  EXPECT_NEAR(mine->FuseSeconds(), Mathf::Lerp(2.5f, 1.5f, v), 1e-4f);
  EXPECT_NEAR(mine->BlastRadius(), Mathf::Lerp(2.5f, 3.f, v), 1e-4f);
  // Back off by the nearest enemy's fighting distance: it closes in over the mine.
  float fightingDistance = 0;
  for (Enemy& e : m.g->State().enemies)
    if (e.vehicleContainer.Get() == m.EnemyAhead(40)) fightingDistance = e.settings->distanceTarget;
  m.H().PressButton("Left Button", 4);
  m.H().StepUntil([&] { return !mine || m.PlayerX() < mine->GetNode()->Position().x - fightingDistance; }, 60 * 10);
  m.H().ReleaseButton("Left Button", 4);
  const float playerHealth = m.Player().CurrentHealth;
  double triggeredAt = -1;
  float enemyHealthAtTrigger = 0;
  Ref<Vehicle> victim;
  const bool blown = m.H().StepUntil(
      [&] {
        TestLever::SetPlayerHealth(*m.g, playerHealth);
        if (!mine) return true;
        if (mine->Triggered() && triggeredAt < 0) {
          triggeredAt = Time::time;
          float nearest = 99;
          for (Enemy& e : m.g->State().enemies) {
            Vehicle* ev = e.vehicleContainer.Get();
            if (!ev) continue;
            const float d = std::fabs(ev->GetNode()->Position().x - mine->GetNode()->Position().x);
            if (d < nearest) nearest = d, victim = ev;
          }
          if (victim) enemyHealthAtTrigger = victim->CurrentHealth;
        }
        return mine->Detonated && triggeredAt >= 0;
      },
      60 * 40);
  ASSERT_TRUE(blown && triggeredAt >= 0) << "no enemy came over the mine";
  EXPECT_NEAR(Time::time - triggeredAt, mine ? mine->FuseSeconds() : 0.f, 0.1f);
  if (mine) {
    EXPECT_EQ(mine->beeps, 3);
  }
  if (victim) {
    EXPECT_LE(victim->CurrentHealth, enemyHealthAtTrigger - 9.f) << "the blast hurts the enemy";
  }
}

TEST(Boosters, CircleSawCutsAnEnemyAtItsDamagePerSecond) {
  BoosterMatch m(BoosterGameplayType::CircleSaw, 14);
  ASSERT_TRUE(m.started);
  EXPECT_FALSE(m.ButtonShown()) << "a saw works by itself";
  auto saws = Live<CircleSaw>(*m.g);
  ASSERT_EQ(saws.size(), 1u) << "the saw is mounted on the player's tank";
  Ref<CircleSaw> saw(saws.front());
  Vehicle* target = m.DriveUntilEnemyWithin(8);
  ASSERT_TRUE(target);
  m.HoldEnemyFire();
  Ref<Vehicle> enemy(target);
  const float before = target->CurrentHealth;
  // Ram it.
  m.H().PressButton("Right Button", 4);
  m.H().StepUntil([&] { return !saw || saw->contactSeconds >= 1.0f || !enemy; }, 60 * 10);
  m.H().ReleaseButton("Right Button", 4);
  ASSERT_TRUE(saw);
  ASSERT_GT(saw->contactSeconds, 0.5f) << "never reached the enemy";
  EXPECT_NEAR(saw->damageDealt / saw->contactSeconds, m.booster.GetValue(), 0.01f);
  if (enemy) {
    EXPECT_GE(before - enemy->CurrentHealth, saw->damageDealt - 0.01f);
  }
}

TEST(BoosterValue, GrowsLinearlyFromLevelZeroToTheTopLevel) {
  struct Case {
    float minValue, maxValue;
    int level;
    float value;
  };
  const Case cases[] = {
      {8, 20, 0, 8}, {8, 20, 7, 14}, {8, 20, 14, 20},
      {0.25f, 0.5f, 0, 0.25f}, {0.25f, 0.5f, 7, 0.375f}, {0.25f, 0.5f, 14, 0.5f},
      {0.1f, 1, 0, 0.1f}, {0.1f, 1, 7, 0.55f}, {0.1f, 1, 14, 1},
  };
  for (const Case& c : cases) {
    Booster b;
    b.minValue = c.minValue;
    b.maxValue = c.maxValue;
    b.Level = c.level;
    EXPECT_NEAR(b.GetValue(), c.value, 1e-5f) << c.minValue << ".." << c.maxValue << " at level " << c.level;
  }
}

}  // namespace
}  // namespace vt
