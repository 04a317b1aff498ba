/*
 * Checks what follows a kill: the pay for it, the debris, the player's thrown driver, and the
 * pickups and sounds around them. The tests call VehicleDestruction directly on box tanks, so no
 * shell has to fly. State in TestMatch and the saved totals outlasts a single case, which is why
 * the loops reset the score, clear the enemy lists or compare differences. Weak Ref handles show
 * whether a node has been destroyed, since they turn false when it goes.
 */
#include "engine/render/sprite_renderer.h"
#include "game/combat/combat_templates.h"
#include "game/combat/pickups.h"
#include "game/save/player_data_manager.h"
#include "tests/game/combat/combat_fixture.h"

namespace vt::test {
namespace {

class DestructionTest : public CombatTest {
 protected:
  void SetUp() override { Ground(); }

  /// Two loose armour plates on a vehicle, attached and inactive as on a living tank.
  void AddScrap(Vehicle* v) {
    // The plates sit at x = -0.4 and 0.4 above the hull. With simulation and collider off they
    // ride along with the vehicle until something releases them.
    for (int i = 0; i < 2; ++i) {
      Node* n = v->GetNode()->CreateChild("Scrap");
      n->SetLocalPosition({-0.4f + 0.8f * static_cast<float>(i), 0.7f, 0});
      auto* body = n->AddComponent<Rigidbody2D>();
      body->SetMass(2);  // heavy enough to land within a few seconds of the throw
      body->SetSimulated(false);
      auto* c = n->AddComponent<BoxCollider2D>();
      c->SetSize({0.3f, 0.2f});
      c->SetEnabled(false);
      n->AddComponent<SpriteRenderer>();
      v->scraps.push_back(n);
    }
  }
};

// In Adventure two cleared stages turn a reward of 10 into 30 points, 10 × 3, while the coins stay
// at 10. In Boss Rush both grow with the stage: the second boss pays 10 × 2 coins and 50 × 2
// points. Arena pays nothing.
TEST_F(DestructionTest, KillsPayPerMode) {
  vars->bossRushStageReward = 10;
  struct Case {
    GameMode mode;
    int stagesCleared, reward;
    int coins, points;
  } cases[] = {
      {GameMode::Adventure, 2, 10, 10, 30},  // stage bonus on the points, not on the coins
      {GameMode::BossRush, 0, 50, 10, 50},   // first boss
      {GameMode::BossRush, 1, 50, 20, 100},  // second boss
      {GameMode::Arena, 0, 50, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.stagesCleared);
    match.mode = c.mode;
    match.state.stagesCleared = c.stagesCleared;
    // The match state is shared by all cases, so each has to start from zero for the absolute
    // checks below.
    match.state.score = match.state.coinsGotten = 0;
    enemyType.scoreReward = c.reward;
    Vehicle* e = Enemy("E", 10);
    // Saved coins and XP keep growing from case to case, so only the difference counts. XP rises
    // by the points, not by the coins.
    int coinsBefore = PlayerDataManager::GetCoins(), xpBefore = PlayerDataManager::GetXP();
    destruction->AddScore(*e);
    EXPECT_EQ(match.state.coinsGotten, c.coins);
    EXPECT_EQ(match.state.score, c.points);
    EXPECT_EQ(PlayerDataManager::GetCoins() - coinsBefore, c.coins);
    EXPECT_EQ(PlayerDataManager::GetXP() - xpBefore, c.points);
    if (c.mode == GameMode::BossRush) {
      // The kill itself moves the stage count on, and the next boss pays more because of it.
      EXPECT_EQ(match.state.stagesCleared, c.stagesCleared + 1);
    }
    match.enemyVehicles.clear();
    match.enemySettings.clear();
  }
}

// Each threshold is tested on both sides: 19 and 20, then 39 and 40. A low-end device gets the
// immediate fade even with no scrap lying about.
TEST_F(DestructionTest, ScrapModeFollowsTheLooseScrapCount) {
  struct Case {
    int loose;
    bool lowEnd;
    ScrapMode mode;
  } cases[] = {{0, false, ScrapMode::Normal},          {19, false, ScrapMode::Normal},
               {20, false, ScrapMode::FadeOnCollision}, {39, false, ScrapMode::FadeOnCollision},
               {40, false, ScrapMode::FadeImmediate},   {0, true, ScrapMode::FadeImmediate}};
  for (const Case& c : cases) EXPECT_EQ(VehicleDestruction::ScrapModeFor(c.loose, c.lowEnd), c.mode) << c.loose;
}

TEST_F(DestructionTest, CrowdedScrapFadesOnItsFirstBounceOrAtOnce) {
  // One count from each crowded band, far enough from 20 and 40 that two more plates do not change
  // the mode.
  for (int loose : {25, 45}) {
    SCOPED_TRACE(loose);
    // Set directly, which spares the test from scattering dozens of real pieces.
    destruction->currentScrapCount = loose;
    Vehicle* e = Enemy("Wreck", 10);
    AddScrap(e);
    Run(0.1f);
    e->CurrentHealth = 0;
    destruction->DestroyVehicle(*e, 1, false);
    std::vector<Scrap*> pieces;
    // AddScrap adds no Scrap component, so finding one here proves that the destruction put it on.
    for (auto& s : e->scraps) pieces.push_back(s->GetComponent<Scrap>());
    for (Scrap* s : pieces) {
      ASSERT_NE(s, nullptr);
      EXPECT_TRUE(s->IsActive);
      // With 45 loose pieces the fade has begun before a single frame runs; with 25 it has to wait
      // for the landing.
      EXPECT_EQ(s->IsFadingOut, loose == 45);
    }
    Run(3);  // thrown up, landed
    for (Scrap* s : pieces) EXPECT_TRUE(s->IsFadingOut);
    // Destroyed twice in one frame: paid and blown apart once.
    int score = match.state.score;
    destruction->DestroyVehicle(*e, 1, false);
    EXPECT_EQ(match.state.score, score);
    match.enemyVehicles.clear();
    match.enemySettings.clear();
  }
}

TEST_F(DestructionTest, TheDeadPlayerIsFollowedAsAFlyingDriver) {
  Vehicle* p = Tank("Player", 0, "PlayerTank");
  match.player = p;
  Node* rag = p->GetNode()->CreateChild("DriverRagdoll");
  rag->SetLocalPosition({0, 1, 0});
  auto* rb = rag->AddComponent<Rigidbody2D>();
  rb->SetMass(0.2f);
  rag->AddComponent<BoxCollider2D>()->SetSize({0.2f, 0.4f});
  // Starts switched off, as a child of the tank, so the test can see that the kill both activates
  // it and moves it away.
  rag->SetActive(false);
  p->driverRagdoll = rag;
  p->ragdollRigidbody = rb;
  Run(0.1f);
  destruction->DestroyVehicle(*p, 1, true);
  EXPECT_EQ(match.followed, rag);
  EXPECT_TRUE(rag->ActiveSelf());
  // The driver has to leave the tank, because the wreck is destroyed later and would take its
  // children with it.
  EXPECT_EQ(rag->Parent(), matchNode);
  EXPECT_NE(rag->GetComponent<PlayOnCollision>(), nullptr);
  Run(0.1f);
  // Gravity takes about 0.7 off the speed in this tenth of a second, so the throw must start
  // faster than 1.7 upwards.
  EXPECT_GT(rb->Velocity().y, 1);
  // The wreck fades and goes after its scrap time.
  Ref<Node> wreck = p->GetNode();
  // The player's wreck goes by the enemy scrap times too; the extra 0.3 s is slack for frame
  // steps.
  Run(vars->enemyScrapDuration + vars->enemyScrapFadeOutTime + 0.3f);
  EXPECT_FALSE(wreck);
}

TEST_F(DestructionTest, HealthPacksHealOverASecondUpToFullHealth) {
  struct Case {
    // The percentage is of full health, not of what is missing: half of 200 added to 150 would be
    // 250 and is capped at 200, while a quarter added to 50 gives 100.
    float health, full, percentage, expected;
  } cases[] = {{150, 200, 0.5f, 200}, {50, 200, 0.25f, 100}};
  for (const Case& c : cases) {
    Vehicle* p = Tank("Player", 0, "PlayerTank", c.full);
    p->CurrentHealth = c.health;
    VehicleDestruction::GivePlayerHealth(p, c.percentage);
    Run(0.5f);
    EXPECT_GT(p->CurrentHealth, c.health);
    // The small tolerance matters for the capped case, which needs only 50 of its 100 points and
    // may already be full at half time.
    EXPECT_LT(p->CurrentHealth, c.expected + 1e-3f);
    Run(1);
    EXPECT_NEAR(p->CurrentHealth, c.expected, 1e-3f) << c.health << "/" << c.full;
    Destroy(p->GetNode());
    // Lets the destroyed tank disappear before the next one is built on the same spot.
    Run(0.1f);
  }
}

TEST_F(DestructionTest, PickupsFromTheirTemplates) {
  Vehicle* p = Tank("Player", 0, "PlayerTank", 200);
  Vehicle* rival = Tank("Rival", 8, "PlayerTankRight", 200);
  match.player = p;
  p->CurrentHealth = 100;
  rival->CurrentHealth = 100;
  // A coin only the player's side collects.
  Node* coin = CombatTemplates::Instantiate("pickups/coin", matchNode, {0, 0.5f, 0});
  // Lies on the rival just as the first coin lies on the player, so the tank's layer is what makes
  // the difference.
  Node* rivalCoin = CombatTemplates::Instantiate("pickups/coin", matchNode, {8, 0.5f, 0});
  ASSERT_NE(coin, nullptr);
  // A health pack falling onto the rival heals the rival.
  Node* pack = CombatTemplates::Instantiate("pickups/healthPack", matchNode, {8, 2, 0});
  ASSERT_NE(pack, nullptr);
  Ref<Node> coinRef = coin, rivalCoinRef = rivalCoin, packRef = pack;
  Run(1.5f);
  EXPECT_FALSE(coinRef);
  EXPECT_TRUE(rivalCoinRef);
  EXPECT_EQ(match.state.coinsGotten, 1);
  // The rival gains 40, a fifth of its full 200, and the player 8 units away gains nothing.
  EXPECT_NEAR(rival->CurrentHealth, 140, 1e-2f);
  EXPECT_EQ(p->CurrentHealth, 100);
  Run(2.5f);
  EXPECT_FALSE(packRef);
}

TEST_F(DestructionTest, ImpactSoundWaitsHalfASecond) {
  Node* part = Node::Create("Part");
  part->SetPosition({0, 1, 0});
  part->AddComponent<Rigidbody2D>()->SetMass(0.2f);
  auto* c = part->AddComponent<BoxCollider2D>();
  c->SetSize({0.3f, 0.3f});
  // Keeps the part bouncing, so there are more contacts than permitted sounds.
  c->SetBounciness(0.9f);
  auto* sound = part->AddComponent<PlayOnCollision>();
  sound->audioName = "tankPartHitsAnything";
  Run(3);
  // Many bounces, at most one sound in every half second.
  EXPECT_GE(sound->played, 1);
  // Three seconds hold six half-second gaps, which allows at most seven sounds, counting one at
  // the very start.
  EXPECT_LE(sound->played, 7);
}

}  // namespace
}  // namespace vt::test
