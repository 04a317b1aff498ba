#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/math/mathf.h"
#include "engine/platform/paths.h"
#include "game/ai/ai_behaviour.h"
#include "game/ai/ai_controller.h"
#include "game/ai/ai_settings.h"
#include "game/combat/weapon.h"
#include "game/data/records.h"
#include "game/vehicles/vehicle.h"

namespace vt::AI {
namespace {

/// The arena as the AI sees it: a ground function, two walls, an aim check that answers what
/// the test says, and delayed actions recorded instead of run.
struct TestWorld : AIWorld {
  std::function<float(float)> ground = [](float) { return 0.f; };
  float back = 0, front = 60;
  float shotMiss = FLT_MAX;
  std::vector<std::pair<float, std::function<void()>>> delayed;
  int boostersUsed = 0, deaths = 0;
  float GroundHeightAt(float x) override { return ground(x); }
  float BackWallX() const override { return back; }
  float FrontWallX() const override { return front; }
  float PredictShot(const BulletDefinition&, Vec3, Vec3, int, Vehicle*) override { return shotMiss; }
  void Delay(float t, std::function<void()> a) override { delayed.emplace_back(t, std::move(a)); }
  void DoBooster(Vehicle&) override { ++boostersUsed; }
  void ArenaPlayerDied(TankData&) override { ++deaths; }
  void SetArenaPlayerCollision(Vehicle&, bool) override {}
};

class AITest : public ::testing::Test {
 protected:
  Application app;
  TestWorld world;
  AISettings settings = AISettings::LoadFromAssets();

  AITest() {
    Random::Seed(3);
    app.GetWorld().CreateScene("Test");
  }

  Vehicle* MakeVehicle(float x, float health = 100) {
    Node* n = Node::Create("tank");
    n->SetLocalPosition({x, 0, 0});
    auto* v = n->AddComponent<Vehicle>();
    Stats s;
    s.health = health;
    v->SetStats(s);
    v->CurrentHealth = health;
    return v;
  }
  std::unique_ptr<TankData> Data(Team team, Vehicle* v, int rating = 500) {
    return std::make_unique<TankData>(team, v, rating, Vec2{world.back, 0}, Vec2{world.front, 0});
  }
  /// A 1v1 arena: the player (team Left) at `playerX`, the AI (team Right) at `aiX`.
  std::unique_ptr<AIController> OneVsOne(float playerX, float aiX, int aiRating = 500) {
    auto c = std::make_unique<AIController>(settings, world);
    c->Init(SampleTerrain(world, world.front, world.back));
    std::vector<std::unique_ptr<TankData>> ai;
    ai.push_back(Data(Team::Right, MakeVehicle(aiX), aiRating));
    c->AddPlayers(Data(Team::Left, MakeVehicle(playerX)), std::move(ai));
    return c;
  }
};

TEST(AIDifficulty, RatingToDifficultyAndCurveValues) {
  struct Case {
    int rating;
    float difficulty;
  } ratings[] = {{0, 0}, {500, 500.f / 999}, {999, 1}, {1500, 1}, {-20, 0}};
  for (auto c : ratings) EXPECT_FLOAT_EQ(DifficultyFromRating(c.rating), c.difficulty) << c.rating;

  const MinMaxFloat range{0.2f, 1.2f};
  const Curve half = Curve::Constant(0.5f), rising = Curve::Linear({{0, 0}, {1, 1}});
  struct CurveCase {
    const char* what;
    const Curve* curve;
    float difficulty, variance, expected;
  } cases[] = {
      {"curve 0.5, no variance: the middle", &half, 0.3f, 0, 0.7f},
      {"curve output 1: the range minimum", &rising, 1, 0, 0.2f},
      {"curve output 0: the range maximum", &rising, 0, 0, 1.2f},
      {"variance spreads by a share of the range", &rising, 0.5f, 0.1f, 0.8f},
      {"variance never leaves the range (top)", &rising, 0, 0.3f, 1.2f},
      {"variance never leaves the range (bottom)", &rising, 1, -0.3f, 0.2f},
  };
  for (const auto& c : cases) EXPECT_NEAR(EvaluateCurve(*c.curve, range, c.difficulty, c.variance), c.expected, 1e-5f) << c.what;
}

TEST_F(AITest, ShippedSettingsLoadAndBadFilesAreRefused) {
  for (int b = 0; b < 5; ++b) EXPECT_NE(settings.Profile(static_cast<Behaviour>(b)), nullptr);
  // A skilled AI reacts faster than a novice with the shipped curves.
  settings.curveVarianceMax = 0;
  EXPECT_LT(EvaluateCurve(settings.shootReactionCurve, settings.shootReactionDelay, 1, 0),
            EvaluateCurve(settings.shootReactionCurve, settings.shootReactionDelay, 0, 0));

  const auto dir = std::filesystem::temp_directory_path() / "vt_ai_settings_test";
  std::filesystem::create_directories(dir);
  std::ifstream in(Paths::Assets() / "config" / "ai.json");
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Case {
    const char* what;
    std::string from, to;
  } cases[] = {
      {"misspelt field", "\"curveVarianceMax\"", "\"curveVarianceMx\""},
      {"range upside down", "\"shootReactionDelay\": [0.05, 2.2]", "\"shootReactionDelay\": [2.2, 0.05]"},
      {"unknown behaviour", "\"startAsProfile\": \"Defensive\"", "\"startAsProfile\": \"Sneaky\""},
      {"curve outside 0…1", "\"shootReactionCurve\": [[0, 0], [1, 1]]", "\"shootReactionCurve\": [[0, 0], [1, 1.6]]"},
      {"zero stationary window", "\"stationaryCheckTime\": 1.5", "\"stationaryCheckTime\": 0"},
  };
  for (const auto& c : cases) {
    std::string text = good;
    auto at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, c.from.size(), c.to);
    std::ofstream(dir / "ai.json") << text;
    EXPECT_THROW(AISettings::Load(dir / "ai.json"), std::runtime_error) << c.what;
  }
}

TEST_F(AITest, TerrainSamplesOnAKnownHillRow) {
  // Hills every 20 units (tops at 0, 20, 40), valleys between (10, 30).
  world.back = -2;
  world.front = 42;
  world.ground = [](float x) { return 3 * std::cos(2 * Mathf::PI * x / 20); };
  TerrainSamples s = SampleTerrain(world, world.front, world.back);
  ASSERT_EQ(s.maxima.size(), 3u);
  ASSERT_EQ(s.minima.size(), 2u);
  // The list runs from the front wall towards the back wall.
  const float tops[] = {40, 20, 0}, valleys[] = {30, 10};
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(s.maxima[i].x, tops[i], 0.26f);
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(s.minima[i].x, valleys[i], 0.26f);
  // Steepest climbs towards −x are at 5 and 25 and 35…; the slope lists hold both kinds.
  EXPECT_FALSE(s.maximaDerivatives.empty());
  EXPECT_FALSE(s.minimaDerivatives.empty());

  AIController c(settings, world);
  c.Init(s);
  ASSERT_EQ(c.ltrUphillPositions.size(), 3u);
  // Climbing the top at 20 from the valley at 10: a spot on the slope about 5° steeper than the
  // mean climb (atan(6/10) ≈ 31°).
  const float mean = std::atan2(6.f, 10.f) * Mathf::Rad2Deg;
  const Vec2 ltr = c.ltrUphillPositions[1], rtl = c.rtlUphillPositions[1];
  EXPECT_GT(ltr.x, 10);
  EXPECT_LT(ltr.x, 20);
  EXPECT_LT(std::fabs(c.GetGroundAngleAtLocation(ltr.x) - (mean + 5)), 3);
  EXPECT_GT(rtl.x, 20);
  EXPECT_LT(rtl.x, 30);
  EXPECT_NEAR(rtl.x - 20, 20 - ltr.x, 0.2f);  // the row is symmetric
  // The top at 0 has no valley on its left: the search starts 5 units to its left.
  EXPECT_GE(c.ltrUphillPositions[2].x, -5);
  EXPECT_LT(c.ltrUphillPositions[2].x, 0);

  // Points of interest: a team's firing spots first, in the asked direction only.
  EXPECT_NEAR(c.GetClosestPOI(Direction::Right, Team::Left, {12, 0}).x, ltr.x, 1e-4f);
  EXPECT_NEAR(c.GetClosestPOI(Direction::Left, Team::Right, {28, 0}).x, rtl.x, 1e-4f);

  // A straight slope has no point 5° steeper than its mean: the spot is the valley bottom.
  world.ground = [](float x) { return 0.5f * x; };
  EXPECT_EQ(c.GetUpHillShootPosition({2, 1}, {12, 6}), (Vec2{2, 1}));
  EXPECT_NEAR(c.GetGroundAngleAtLocation(5), std::atan(0.5f) * Mathf::Rad2Deg, 1e-3f);
}

TEST_F(AITest, StationaryWindowTable) {
  struct Case {
    const char* what;
    float movedPerFrame;  // at 4 frames a window
    bool stationaryAfter;
  } cases[] = {
      {"0.4 units in a window of limit 0.5: stationary", 0.1f, true},
      {"0.6 units: moving", 0.15f, false},
      {"not moving at all", 0, true},
  };
  for (const auto& c : cases) {
    Vehicle* v = MakeVehicle(10);
    TankData t = *Data(Team::Left, v);
    t.stationaryCheckTime = 1;
    t.stationaryDistanceMax = 0.5f;
    // The first window: nothing is decided before it has run out.
    for (int i = 0; i < 4; ++i) {
      v->GetNode()->SetLocalPosition({10 + c.movedPerFrame * static_cast<float>(i + 1), 0, 0});
      t.Update(0.25f);
      EXPECT_FALSE(t.IsStationary) << c.what << " frame " << i;
    }
    const float travelled = t.recentDistanceTravelled;
    t.Update(0.25f);  // the window's end is checked on the next update
    EXPECT_NEAR(travelled, 4 * c.movedPerFrame, 1e-5f) << c.what;
    EXPECT_EQ(t.IsStationary, c.stationaryAfter) << c.what;
    EXPECT_EQ(t.stationaryTimer, 0.25f) << c.what;
  }
}

TEST_F(AITest, LeadersAlliesAndUnsetPoints) {
  auto c = OneVsOne(5, 50);
  TankData& player = *c->allPlayers[0];
  TankData& ai = *c->allPlayers[1];
  // Alone on its side, the AI's "closest ally" is itself: it is always the last man standing.
  EXPECT_EQ(c->GetClosestAlly(ai), &ai);
  EXPECT_TRUE(c->aiBehaviours[0]->IsLastManStanding);
  EXPECT_EQ(c->GetEnemyLeader(ai), &player);
  // A wiped-out side still answers with its first tank.
  player.vehicle->CurrentHealth = 0;
  EXPECT_EQ(c->GetEnemyLeader(ai), &player);
  for (Team t : {Team::Left, Team::Right})
    EXPECT_FALSE(TankData(t, nullptr, 0, {0, 0}, {60, 0}).IsPointBehind(AIBehaviour::kUnset));
  EXPECT_TRUE(player.IsPointBehind({1, 0}));
  EXPECT_TRUE(ai.IsPointBehind({55, 0}));
}

TEST_F(AITest, WaypointChoicePerBehaviour) {
  // Flat ground: no points of interest, so POI(dir) is the search start plus one unit.
  struct Case {
    const char* what;
    Behaviour behaviour;
    float playerX, aiX;
    bool canHit;
    AIBehaviour::State state;
    float waypointX;  // NaN: unset
  } cases[] = {
      {"aggressive, far: forward 5 + 1", Behaviour::Aggressive, 10, 40, false, AIBehaviour::State::MovingToWaypoint, 34},
      {"aggressive, in the band, in the line of fire: stop", Behaviour::Aggressive, 20, 30, true,
       AIBehaviour::State::Camping, NAN},
      {"aggressive, in the band, no line: two units on", Behaviour::Aggressive, 20, 30, false,
       AIBehaviour::State::MovingToWaypoint, 28},
      {"aggressive, too close: two units back", Behaviour::Aggressive, 25, 28, false,
       AIBehaviour::State::MovingToWaypoint, 30},
      {"defensive, too close: back by min", Behaviour::Defensive, 20, 25, false, AIBehaviour::State::MovingToWaypoint,
       25 + 9 + 1},
      {"defensive, in the band, in the line of fire: stop", Behaviour::Defensive, 20, 32, true,
       AIBehaviour::State::Camping, NAN},
      {"defensive, too far: forward", Behaviour::Defensive, 10, 40, false, AIBehaviour::State::MovingToWaypoint, 36},
      {"leader, too far: back from d forward", Behaviour::Leader, 10, 40, false, AIBehaviour::State::MovingToWaypoint,
       40 - 30 + 1},
      {"leader, in the line of fire: stop", Behaviour::Leader, 20, 30, true, AIBehaviour::State::Camping, NAN},
      {"follower, no line of fire: forward", Behaviour::Follower, 20, 30, false, AIBehaviour::State::MovingToWaypoint,
       26},
  };
  for (const auto& c : cases) {
    auto ctl = OneVsOne(c.playerX, c.aiX);
    AIBehaviour& b = *ctl->aiBehaviours[0];
    b.LockBehaviour(c.behaviour, true);  // locked: the last-man rule would make it aggressive
    b.UpdateProperties();
    b.CanHitEnemy = c.canHit;
    b.state = AIBehaviour::State::RequestingNewWaypoint;
    b.Waypoint = AIBehaviour::kUnset;
    b.UpdateWaypoint();
    EXPECT_EQ(b.state, c.state) << c.what;
    if (std::isnan(c.waypointX))
      EXPECT_FALSE(b.WaypointSet()) << c.what;
    else
      EXPECT_NEAR(b.Waypoint.x, c.waypointX, 1e-4f) << c.what;
  }
}

TEST_F(AITest, PlanningRulesAndWallClamp) {
  auto c = OneVsOne(10, 40);
  AIBehaviour& b = *c->aiBehaviours[0];
  // Started Defensive (the shipped start), a lone AI turns aggressive at its first planning turn.
  EXPECT_EQ(b.CurrentBehaviour, Behaviour::Aggressive);
  // A waypoint beyond the front wall stays preferDistance.min short of it.
  b.SetWaypoint({100, 0});
  EXPECT_FLOAT_EQ(b.Waypoint.x, world.front - b.profile->preferDistance.min);
  EXPECT_EQ(b.state, AIBehaviour::State::MovingToWaypoint);
  b.SetWaypoint({-100, 0}, true);
  EXPECT_FLOAT_EQ(b.Waypoint.x, world.back + b.profile->preferDistance.min);
  EXPECT_EQ(b.state, AIBehaviour::State::Resolving);
  // A stop clears the waypoint; the tank camps until its stationary window runs out.
  b.Stop();
  b.UpdateProperties();
  EXPECT_EQ(b.DistanceToTarget, AIBehaviour::kInf);
  b.self.stationaryTimer = 0;
  b.UpdateState();
  EXPECT_EQ(b.state, AIBehaviour::State::Camping);
  b.self.stationaryTimer = b.self.stationaryCheckTime;
  b.UpdateState();
  EXPECT_EQ(b.state, AIBehaviour::State::RequestingNewWaypoint);
  // Driving: a waypoint towards −x is throttle +1 (positive throttle rolls towards −x).
  b.SetWaypoint({20, 0});
  b.UpdateProperties();
  b.Move();
  EXPECT_EQ(b.GetVehicle()->Movement(), 1.f);
  // A tank death makes every survivor charge, locked aggressive.
  c->ChargeAll();
  EXPECT_TRUE(b.BehaviourLock);
  EXPECT_EQ(b.state, AIBehaviour::State::Resolving);
}

TEST_F(AITest, ReactionDelaysAndTheTwentyUnitRule) {
  settings.curveVarianceMax = 0;
  settings.shootReactionCurve = Curve::Constant(0.5f);
  settings.shootReactionDelay = {0.2f, 1.0f};
  settings.afterShootDelayCurve = Curve::Constant(1);
  settings.afterShootDelay = {0.3f, 2};
  BulletDefinition cannon;
  cannon.type = BulletType::Cannon;
  struct Case {
    const char* what;
    float aiX;
    float miss;
    size_t delays;
  } cases[] = {
      {"in the line of fire at 15 units: press, release, unlock", 25, 0, 3},
      {"in the line of fire but 25 units away: never", 35, 0, 0},
      {"nothing in the line of fire", 25, FLT_MAX, 0},
  };
  for (const auto& c : cases) {
    world.delayed.clear();
    world.shotMiss = c.miss;
    auto ctl = OneVsOne(10, c.aiX);
    AIBehaviour& b = *ctl->aiBehaviours[0];
    Node* marker = Node::Create("marker", b.GetVehicle()->GetNode());
    auto* w = b.GetVehicle()->GetNode()->AddComponent<Weapon>();
    w->BulletDef = &cannon;
    w->turretMarker = marker;
    // The weapon came after the behaviour: give it the same way construction finds it.
    AIBehaviour fresh(*ctl, b.self, Behaviour::Aggressive);
    world.delayed.clear();
    fresh.UpdateProperties();
    fresh.UpdateShooting();
    ASSERT_EQ(world.delayed.size(), c.delays) << c.what;
    EXPECT_EQ(fresh.CanHitEnemy, c.delays > 0) << c.what;
    if (c.delays == 0) continue;
    EXPECT_NEAR(world.delayed[0].first, 0.6f, 1e-5f) << c.what;        // the reaction: middle of 0.2…1
    EXPECT_NEAR(world.delayed[1].first, 0.6f + 0.3f, 1e-5f) << c.what;  // + the fastest after-shot delay
    EXPECT_GE(world.delayed[2].first, 0.9f) << c.what;
    EXPECT_LT(world.delayed[2].first, 0.9f + cannon.maxTime) << c.what;
    // While locked no new decision is taken.
    fresh.UpdateShooting();
    EXPECT_EQ(world.delayed.size(), c.delays) << c.what;
    EXPECT_FALSE(fresh.CanHitEnemy) << c.what;
  }
}

TEST_F(AITest, BoosterHand) {
  struct Case {
    const char* what;
    BoosterGameplayType type;
    float aiX;
    float healthAfterHit;  // fraction
    bool usedBeforeTime, usedAfterTime;
  } cases[] = {
      {"shockwave: only once its time has come and the enemy is within 5", BoosterGameplayType::Shockwave, 14, 1, false,
       true},
      {"shockwave: enemy 20 units away, never", BoosterGameplayType::Shockwave, 30, 1, false, false},
      {"repair kit at full health: waits for its threshold", BoosterGameplayType::RepairKit, 40, 1, false, false},
      {"repair kit once hit below the threshold", BoosterGameplayType::RepairKit, 40, 0.3f, false, true},
      {"circle saw: 'used' on the first frame", BoosterGameplayType::CircleSaw, 40, 1, true, true},
  };
  for (const auto& c : cases) {
    world.boostersUsed = 0;
    auto ctl = std::make_unique<AIController>(settings, world);
    ctl->Init(SampleTerrain(world, world.front, world.back));
    Vehicle* v = MakeVehicle(c.aiX);
    Booster booster;
    booster.type = c.type;
    v->SetTankBooster(booster);
    std::vector<std::unique_ptr<TankData>> ai;
    ai.push_back(Data(Team::Right, v));
    ctl->AddPlayers(Data(Team::Left, MakeVehicle(10)), std::move(ai));
    AIBehaviour& b = *ctl->aiBehaviours[0];
    b.UseBoosterTime = 2;
    v->CurrentHealth = 100 * c.healthAfterHit;
    ctl->Update(0.01f);
    EXPECT_EQ(world.boostersUsed > 0, c.usedBeforeTime) << c.what;
    b.totalTimeAwake = 2;
    ctl->Update(0.01f);
    ctl->Update(0.01f);
    EXPECT_EQ(world.boostersUsed > 0, c.usedAfterTime) << c.what;
    EXPECT_LE(world.boostersUsed, 1) << c.what;
  }
}

}  // namespace
}  // namespace vt::AI
