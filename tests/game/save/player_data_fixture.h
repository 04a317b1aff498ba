/*
 * Builds the configuration and the clean starting state shared by the player data and chest tests.
 * MakeTestVariables fills a Variables object in code, so expected numbers do not depend on the
 * shipped assets. PlayerDataTest installs that object as the global instance, resets the manager
 * and initializes the preferences on top of the save folder that its base class prepares. The
 * tests rely on exact values here, so changing a cost, limit or id changes their expected results
 * too.
 */
#pragma once
#include <memory>

#include "game/data/variables.h"
#include "game/save/player_data_manager.h"
#include "tests/game/save/save_test_support.h"

namespace vt::test {

/// A small hand-made configuration: nine tanks (three per rarity), two boosters per tank, five
/// levels, three chest rarities. Card costs per level: Common 2, Rare 1, Epic 1 (14 levels).
inline std::shared_ptr<Variables> MakeTestVariables() {
  auto v = std::make_shared<Variables>();
  v->tankLevelMinMax = {0, 14};
  const Rarity rarities[] = {Rarity::Common, Rarity::Rare, Rarity::Epic};
  for (Rarity r : rarities) {
    TankRarityProgression p;
    p.rarity = r;
    // Fourteen levels at 2 cards make 28 cards for a complete Common tank; at 1 card, Rare and
    // Epic tanks are complete at 14.
    p.levelUpCostCards.assign(14, r == Rarity::Common ? 2 : 1);
    p.levelUpCostCoins.assign(14, 10);
    p.cardGemValue = r == Rarity::Common ? 1.f : r == Rarity::Rare ? 3.f : 8.f;
    v->tankRarityProgression.push_back(p);
  }
  for (int i = 0; i < 9; ++i) {
    Tank t;
    t.id = "tank" + std::to_string(i);
    t.name = "Tank " + std::to_string(i);
    t.cardType = CardType::TankCard;
    // Integer division groups the tanks: 0 to 2 are Common, 3 to 5 Rare, 6 to 8 Epic.
    t.rarity = rarities[i / 3];
    t.coinValue = i < 3 ? 5 : i < 6 ? 20 : 50;
    for (int s = 0; s < 3; ++s) {
      TankSkin paint;
      paint.name = "paint" + std::to_string(s);
      paint.price = 100 * s;
      t.tankSkins.push_back(paint);
    }
    for (char c : {'a', 'b'}) {
      Booster b;
      b.id = "booster" + std::to_string(i) + c;
      b.name = b.id;
      b.cardType = CardType::BoosterCard;
      b.type = BoosterGameplayType::Airstrike;
      b.coinValue = 3;
      // The tank refers to its boosters by id, so this must match the entry added to v->boosters.
      t.boosters.push_back(b.id);
      v->boosters.push_back(b);
    }
    v->tanks.push_back(t);
    v->tankOrder.push_back(i);
  }
  // Running totals rather than amounts per step: the second upgrade needs 4 cards in all, and 16
  // is the most a booster holds.
  v->boosterCardsPerLevelUp = {2, 4, 8, 16};
  v->boosterLevelUpCosts = {0, 100, 200, 300};
  for (int i = 0; i < 5; ++i) {
    Level l;
    l.name = "Level " + std::to_string(i + 1);
    l.leaderboard = i;
    v->levels.push_back(l);
  }
  for (int i = 0; i < 7; ++i) v->leaderboardTable.leaderboardIds[static_cast<size_t>(i)] = "LB" + std::to_string(i);
  // Starts at 1; slot 0 gets no test id.
  for (int i = 1; i < 34; ++i) v->achievementTable.achievementIds[static_cast<size_t>(i)] = "ACH" + std::to_string(i);
  // The last number picks the achievement: reaching Corporal at 100 experience reports ACH2.
  v->ranks = {Rank{0, "Private", {}, {}, 1}, Rank{100, "Corporal", {}, {}, 2}, Rank{300, "Sergeant", {}, {}, 3}};
  // After the trophy limit come the loss and the gain for one match: 150 falls to 130, 100 rises
  // to 130.
  v->rankStats = {RankStats{"Bronze", 100, 20, 30, 0, {}, {}, {}, {}}, RankStats{"Silver", 200, 20, 30, 0, {}, {}, {}, {}},
                  RankStats{"Gold", 300, 20, 30, 0, {}, {}, {}, {}}};
  v->winStreakBonuses = {0, 5, 10};
  // A score of 50 reports ACH10, one of 500 also ACH11.
  v->scoreAchievements = {ScoreAchievement{50, 10}, ScoreAchievement{500, 11}};
  v->chests = {ChestStruct{Rarity::Common, 10, 70, {}}, ChestStruct{Rarity::Rare, 50, 25, {}},
               ChestStruct{Rarity::Epic, 200, 5, {}}};
  v->chestProgression = {ChestProgression{ChestProgressionType::Pvp, 10},
                         ChestProgression{ChestProgressionType::Adventure, 10}};
  for (Rarity r : rarities) {
    ChestGenerationSettings s;
    s.rarity = r;
    s.newTankCardProbability = 0.5f;
    s.newTankCardsMax = 1;
    s.newBoosterCardProbability = 0.5f;
    s.gemDropProbability = 0.5f;
    s.tankCardPool = {TankCardDrop{Rarity::Common, 0.6f, {2, 5}}, TankCardDrop{Rarity::Rare, 0.3f, {1, 3}},
                      TankCardDrop{Rarity::Epic, 0.1f, {1, 2}}};
    // The upper end is excluded, so this gives 2 to 4.
    s.tankCardCount = {2, 5};
    s.boosterCardCount = {1, 4};
    s.boosterStackSize = {1, 4};
    s.coinCount = {10, 50};
    s.gemCount = {1, 6};
    v->chestRewards.push_back(s);
  }
  v->dailyBonusAmounts = {1, 2, 3, 4, 5, 6, 10};
  v->dollarGemValue = 10;
  v->gemCoinValue = 140;
  v->premiumOfferMultiplier = 1.5f;
  v->premiumOfferProbabilities = {TankCardDrop{Rarity::Common, 0.5f, {}}, TankCardDrop{Rarity::Rare, 0.35f, {}},
                                  TankCardDrop{Rarity::Epic, 0.15f, {}}};
  v->premiumDailyOfferDiscounts = {0.1f, 0.2f};
  v->dailyOfferDiscount = {0.1f, 0.3f};
  v->dailyOfferStackSize = {0.5f, 1.f};
  v->easterEggCoins = 25;
  return v;
}

class PlayerDataTest : public SaveFolderTest {
 public:
  void SetUp() override {
    SaveFolderTest::SetUp();
    // The configuration must be in place before the manager and the preferences are used.
    vars = MakeTestVariables();
    Variables::SetInstance(vars);
    PlayerDataManager::ResetForTests();
    TankPrefs::Initialize();
  }
  void TearDown() override {
    // Undoes SetUp in reverse, clearing the manager while the configuration is still installed.
    PlayerDataManager::ResetForTests();
    Variables::SetInstance(nullptr);
    SaveFolderTest::TearDown();
  }
  const Tank& T(int i) const { return vars->tanks[static_cast<size_t>(i)]; }
  /// Gives every tank all its cards.
  void CompleteAllTanks() {
    // 1000 is above every maximum; the setter clamps it to 28 or 14.
    for (const Tank& t : vars->tanks) PlayerDataManager::SetTankCardCount(t, 1000);
  }

  // The same object the global instance points to, so a test can edit it to change the rules in
  // force.
  std::shared_ptr<Variables> vars;
};

}  // namespace vt::test
