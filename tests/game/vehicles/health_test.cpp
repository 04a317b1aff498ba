/*
 * Tests what a tank's health changes about it: bar, blinking, triggers, damage parts, exhaust,
 * hat, uniform and wreckage. Most tests write CurrentHealth directly and then call SetHealth,
 * which compares the value as a fraction of the full 100 with the various thresholds; the blink is
 * instead picked up as frames run. The bar and the thrown pieces also need frames before their
 * effect can be seen. A small stand-alone world supplies ground height and counts scrap where a
 * test needs one.
 */
#include "game/vehicles/health_bar_holder.h"
#include "game/vehicles/match_markers.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/vehicles/driver.h"
#include "game/vehicles/vehicle_template.h"
#include "game/vehicles/vehicle_world.h"
#include "vehicle_fixture.h"

namespace vt {
namespace {

using test::DriveStats;
using test::VehicleTest;

// Leaves alpha out of the comparison; where opacity matters, the tests check it separately.
bool Near(Color a, Color b) {
  return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f;
}

// Builds a fresh tank for each test, with 100 health, so a health value reads directly as a
// percentage.
class HealthTest : public VehicleTest {
 protected:
  TankContainer* tank = nullptr;
  void SetUp() override {
    FlatGround();
    tank = VehicleTemplates::Instantiate("tank0", {0, 0.8f});
    ASSERT_NE(tank, nullptr);
    tank->SetStats(DriveStats());  // 100 health
  }
};

// Three colours are blended in two halves: low to half below 50, half to full above it. At 75 the
// blend is (0.75 - 0.5) / 0.5 = 0.5 between half and full, and 25 is likewise midway between half
// and low.
TEST_F(HealthTest, BarColoursAtFullHalfQuarterAndNone) {
  const MatchMarkers::HealthBar& look = MatchMarkers::Get().healthBar;
  struct Case {
    float health;
    Color expected;
  } cases[] = {
      {100, look.full},
      {50, look.half},
      {25, Color::Lerp(look.half, look.low, 0.5f)},
      {0, look.low},
      {75, Color::Lerp(look.half, look.full, 0.5f)},
  };
  for (const auto& c : cases) {
    tank->CurrentHealth = c.health;
    tank->SetHealth();
    EXPECT_TRUE(Near(tank->HealthBarColor(0), c.expected)) << c.health;
  }
  // Without colours the bar stays white whatever the health.
  tank->HealthColors = false;
  // At 10 a coloured bar would be close to the low colour, so white shows that the switch is
  // respected.
  tank->CurrentHealth = 10;
  tank->SetHealth();
  EXPECT_TRUE(Near(tank->HealthBarColor(0), Color::White()));
}

TEST_F(HealthTest, BarShowsColourAndLengthThroughItsRoutine) {
  tank->CurrentHealth = 25;
  tank->SetHealth();
  // The bar eases towards its new length over several frames, so time must pass before the
  // renderer and the scale are read.
  Run(1.5f);
  auto* bar = tank->healthBar->GetComponent<SpriteRenderer>();
  ASSERT_NE(bar, nullptr);
  const MatchMarkers::HealthBar& look = MatchMarkers::Get().healthBar;
  EXPECT_TRUE(Near(bar->color, Color::Lerp(look.half, look.low, 0.5f)));
  EXPECT_NEAR(tank->healthBar->LocalScale().x, 0.25f, 0.01f) << "the bar eases to the health fraction";
}

// The limit is 0.33 and not an exact third: 33 of 100 is slightly less than one third, yet it
// already stops the blink. Health is set without SetHealth here, so the running frames alone have
// to notice the change.
TEST_F(HealthTest, BlinkStartsBelowAThirdAndStopsAtAThird) {
  tank->BlinkHealth = true;
  tank->CurrentHealth = 34;
  Run(0.3f);
  EXPECT_EQ(tank->BlinkPhase(), 0) << "0.34 does not blink";
  tank->CurrentHealth = 32;
  Run(0.1f);
  EXPECT_GT(tank->BlinkPhase(), 0) << "0.32 blinks";
  tank->CurrentHealth = 33;
  Run(1.f / 60);
  EXPECT_EQ(tank->BlinkPhase(), 0) << "back at 0.33 the blink stops";
  tank->BlinkHealth = false;
  tank->CurrentHealth = 5;
  Run(0.2f);
  EXPECT_EQ(tank->BlinkPhase(), 0) << "only a blinking bar blinks";
}

TEST_F(HealthTest, TriggersAreAddedOnlyAboveTheirThresholdAndFireOnce) {
  int fired = 0;
  tank->CurrentHealth = 40;
  // The threshold is a fraction of full health, so 0.5 means 50. At 40 it has already been passed,
  // and adding it would fire for a loss that happened earlier.
  tank->AddHealthLossTrigger({0.5f, [&] { ++fired; }});
  EXPECT_TRUE(tank->triggerAtHealth.empty()) << "a threshold already passed is not added";

  tank->CurrentHealth = 60;
  tank->AddHealthLossTrigger({0.5f, [&] { ++fired; }});
  ASSERT_EQ(tank->triggerAtHealth.size(), 1u);
  tank->CurrentHealth = 51;
  tank->SetHealth();
  EXPECT_EQ(fired, 0);
  tank->CurrentHealth = 50;
  tank->SetHealth();
  EXPECT_EQ(fired, 1) << "fires at the threshold";
  tank->CurrentHealth = 20;
  tank->SetHealth();
  // Health rises above the threshold and falls through it again, which must not fire the trigger a
  // second time.
  tank->CurrentHealth = 80;
  tank->SetHealth();
  tank->CurrentHealth = 10;
  tank->SetHealth();
  EXPECT_EQ(fired, 1) << "and never again";
  // An entry that has fired is kept in the list and only ClearHealthTriggers removes it, so the
  // size of the list does not tell how many are still waiting.
  EXPECT_EQ(tank->triggerAtHealth.size(), 1u) << "triggered entries stay";
  tank->ClearHealthTriggers();
  EXPECT_TRUE(tank->triggerAtHealth.empty());
}

TEST_F(HealthTest, DamageStatesSwitchAtTheirThresholdAndStay) {
  Node* part = Node::Create("Part", tank->GetNode());
  part->SetActive(false);
  Node* never = Node::Create("Never", tank->GetNode());
  never->SetActive(false);
  // Each entry holds a health fraction, the active state to set and the node to set it on. The
  // first switches at 30 of 100.
  tank->setActiveAtHealth.push_back({0.3f, true, part});
  // A threshold of -1 is reached at -100, which takes damage of a full health bar beyond zero.
  tank->setActiveAtHealth.push_back({-1.f, true, never});
  tank->CurrentHealth = 31;
  tank->SetHealth();
  EXPECT_FALSE(part->ActiveSelf());
  tank->CurrentHealth = 30;
  tank->SetHealth();
  EXPECT_TRUE(part->ActiveSelf());
  tank->CurrentHealth = 100;
  tank->SetHealth();
  EXPECT_TRUE(part->ActiveSelf()) << "nothing switches back when health rises";
  tank->DisableAliveStuff();
  EXPECT_FALSE(never->ActiveSelf()) << "a state at −1 is never set by DisableAliveStuff";
  tank->CurrentHealth = -99;
  tank->SetHealth();
  EXPECT_FALSE(never->ActiveSelf());
  tank->CurrentHealth = -100;
  tank->SetHealth();
  EXPECT_TRUE(never->ActiveSelf()) << "only at −1 × full health";
}

TEST_F(HealthTest, ExhaustTakesTheNearDeathColour) {
  ASSERT_FALSE(tank->fumes.empty());
  const Color nearDeath = Variables::instance().nearDeathFumesColor;
  // Reads the first colour key afresh on each call, because SetHealth changes the smoke gradient
  // between the checks.
  auto smokeColour = [&] { return tank->fumes[0]->colorOverLifetime.Keys()[0].color; };
  tank->SetHealth();
  EXPECT_TRUE(Near(smokeColour(), Color::White())) << "a healthy tank's smoke is white";
  EXPECT_FLOAT_EQ(smokeColour().a, 0.75f) << "alpha keys are kept";
  tank->CurrentHealth = 0;
  tank->SetHealth();
  EXPECT_TRUE(Near(smokeColour(), nearDeath));
  // Below zero the blend must stay at its end; carried on past it, the colour would overshoot the
  // near-death one.
  tank->CurrentHealth = -40;
  tank->SetHealth();
  EXPECT_TRUE(Near(smokeColour(), nearDeath)) << "and stays so below 0";
  EXPECT_FLOAT_EQ(smokeColour().a, 0.75f);
}

TEST_F(HealthTest, HatFliesOffAboveTenDamageExceptOnSpaceLevels) {
  tank->SetHat(static_cast<int>(HatType::Normal));
  ASSERT_TRUE(tank->hat);
  EXPECT_FALSE(tank->KnockOffHat(10, HatType::Normal)) << "exactly 10 leaves it on";
  EXPECT_TRUE(tank->hat);
  tank->SetHat(static_cast<int>(HatType::Space));
  // The damage is above the limit this time, so the hat type of the level is the only reason for
  // the refusal.
  EXPECT_FALSE(tank->KnockOffHat(10.5f, HatType::Space)) << "never on a Space-hat level";
  tank->SetHat(static_cast<int>(HatType::Normal));
  // The pointer is taken beforehand because a successful knock clears the tank's own reference,
  // while the hat itself lives on as a loose body.
  Rigidbody2D* hat = tank->hat.Get();
  EXPECT_TRUE(tank->KnockOffHat(10.5f, HatType::Normal));
  EXPECT_FALSE(tank->hat);
  EXPECT_TRUE(hat->Simulated());
  EXPECT_EQ(hat->GetNode()->Parent(), nullptr) << "it leaves the vehicle";
  EXPECT_EQ(hat->GetNode()->Layer(), LayerMask::NameToLayer("Scrap"));
  EXPECT_FALSE(tank->ragdollHat->ActiveSelf()) << "the ragdoll will be bare-headed";
  // Height is compared before and after a short run, so the check covers an upward throw that
  // really moves the hat and not just a changed flag.
  Vec2 before = hat->Position();
  Run(0.2f);
  EXPECT_GT(hat->Position().y, before.y) << "the hit throws the hat up";
}

TEST_F(HealthTest, SetHatShowsExactlyOneHat) {
  tank->SetHat(1);
  EXPECT_FALSE(tank->hats[0]->ActiveSelf());
  EXPECT_TRUE(tank->hats[1]->ActiveSelf());
  EXPECT_TRUE(tank->ragdollHats[1]->ActiveSelf());
  EXPECT_EQ(tank->hat.Get(), tank->hats[1]->GetComponent<Rigidbody2D>());
  // An index with no matching hat is allowed: it hides the others and clears the reference.
  tank->SetHat(5);
  EXPECT_FALSE(tank->hat) << "no hat of that type: none shown";
  EXPECT_FALSE(tank->hats[0]->ActiveSelf());
}

TEST_F(HealthTest, UniformDressesTheDriverAndTheRagdoll) {
  auto* driver = tank->GetNode()->GetComponentInChildren<Driver>(true);
  ASSERT_NE(driver, nullptr);
  // Remembered because the uniform below sets no arm, and an unset part must leave the current
  // sprite alone.
  Sprite* oldArm = driver->ragdollArmRenderer->sprite;
  Uniform enemy;
  // One path carries the art/ prefix and the other does not; both forms have to lead to the same
  // sprites as the short names loaded below.
  enemy.hat = "art/vehicles/driver/enemy/hat";
  enemy.torso = "vehicles/driver/enemy/torso";
  driver->SetUniform(enemy);
  EXPECT_EQ(driver->hatRenderer->sprite, Sprite::Load("vehicles/driver/enemy/hat"));
  EXPECT_EQ(driver->ragdollHatRenderer->sprite, Sprite::Load("vehicles/driver/enemy/hat"));
  EXPECT_EQ(driver->torsoRenderer->sprite, Sprite::Load("vehicles/driver/enemy/torso"));
  EXPECT_EQ(driver->ragdollTorsoRenderer->sprite, Sprite::Load("vehicles/driver/enemy/torso"));
  EXPECT_EQ(driver->ragdollArmRenderer->sprite, oldArm) << "an unset part leaves the figure as it is";
  EXPECT_NE(oldArm, nullptr);
}

TEST_F(HealthTest, DisableAliveStuffStopsExhaustDustAndFlashes) {
  // Throttle, a muzzle flash and the wish to shoot are switched on first, so that there is
  // something for the call to stop.
  tank->SetMovement(-1);
  tank->muzzleFlashes[0]->SetActive(true);
  tank->WantingToShoot = true;
  tank->DisableAliveStuff();
  EXPECT_EQ(tank->fumes[0]->rateOverTime, 0);
  for (auto& d : tank->dustParticles) EXPECT_EQ(d->rateOverTime, 0);
  EXPECT_FALSE(tank->muzzleFlashes[0]->ActiveSelf());
  EXPECT_FALSE(tank->WantingToShoot);
}

// A minimal world with its ground line at 0 everywhere. It adds up the scrap reported to it and
// leaves the context for the test to fill in.
class CountingWorld : public VehicleWorld {
 public:
  int scrap = 0;
  float GetGroundHeight(float) override { return 0; }
  void AddScrap(int count) override { scrap += count; }
  void ShakeCamera(float) override {}
  Node* MatchNode() override { return nullptr; }
  const MatchContext& Context() const override { return context; }
  MatchContext context;
};

TEST_F(HealthTest, DetachScrapsThrowsEveryPieceAndCountsIt) {
  CountingWorld w;
  // The world hands out the fixture's physics through its context, so it is set before the tank is
  // given this world.
  w.context.physics = &physics;
  tank->world = &w;
  Node* wreckParent = Node::Create("Wrecks");
  tank->DetachScraps(wreckParent, 1.f, ScrapMode::Normal);
  // The total comes from the world's counter, so it shows that the pieces were reported as well as
  // thrown.
  EXPECT_EQ(w.scrap, 3);
  for (auto& s : tank->scraps) {
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Parent(), wreckParent);
    EXPECT_EQ(s->Layer(), LayerMask::NameToLayer("Scrap"));
    // Each piece must become a loose physical object: moved to the wreck parent, put on the scrap
    // layer, simulated and visible.
    EXPECT_TRUE(s->GetComponent<Rigidbody2D>()->Simulated());
    EXPECT_TRUE(s->GetComponent<SpriteRenderer>()->Enabled());
  }
  float y0 = tank->scraps[0]->Position().y;
  Run(0.3f);
  EXPECT_GT(tank->scraps[0]->Position().y, y0) << "pieces fly up";
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// The bar reads the same on a hull that rears up as on a level one, and a tank sunk into a hill
// still shows its bar over the grass.
TEST_F(HealthTest, TheBarStaysLevelAboveTheRootAndOverTheGround) {
  CountingWorld w;  // ground line at y = 0
  tank->world = &w;
  Node* holder = tank->healthBarBase->Parent();
  auto* keeper = holder->GetComponent<HealthBarHolder>();
  ASSERT_NE(keeper, nullptr);
  // The expected positions are built from the holder's own offset, so the test does not depend on
  // the template's numbers.
  const Vec2 offset = keeper->offset;
  struct Case {
    const char* what;
    float pitch, rootY, barY;
  } cases[] = {
      {"level", 0, 0.8f, 0.8f + offset.y},
      {"reared up", 55, 0.8f, 0.8f + offset.y},
      {"nosed down", -40, 0.8f, 0.8f + offset.y},
      {"sunk", 20, -3, MatchMarkers::Get().healthBar.groundClearance},
  };
  for (const Case& c : cases) {
    tank->GetNode()->SetPosition({2, c.rootY, 0});
    tank->GetNode()->SetEulerAngles({0, 0, c.pitch});
    // Called by hand instead of running a frame, so physics cannot move the tank away from the
    // pose just set.
    keeper->LateUpdate();
    const Vec3 p = holder->Position();
    EXPECT_NEAR(p.x, 2 + offset.x, 1e-3f) << c.what;
    // The bar sits at the root's height plus the offset, but never lower than the ground
    // clearance. For the sunk tank the root is at -3, so the clearance decides.
    EXPECT_NEAR(p.y, std::max(c.barY, MatchMarkers::Get().healthBar.groundClearance), 1e-3f) << c.what;
    EXPECT_NEAR(holder->Rotation2D(), 0, 1e-3f) << c.what;
  }
  // The world is a local of this test and the tank outlives it, so the pointer is cleared before
  // it would dangle.
  tank->world = nullptr;
}

}  // namespace
}  // namespace vt
