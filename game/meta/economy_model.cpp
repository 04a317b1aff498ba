/*
 * Plays a list of match results through PlayerDataManager as a new player and reports what they
 * earn and how soon milestones are reached. After each match, ready chests are opened before coins
 * are spent, so chest rewards can pay for upgrades at once. The list repeats until the milestones
 * are met or time is up, while the totals cover its first pass only. TankPrefs is reset before and
 * after the run.
 */
#include "game/meta/economy_model.h"

#include "game/data/variables.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"

namespace vt {

namespace {

void StartAsNewPlayer() {
  TankPrefs::Reset();
  const Variables& v = Variables::instance();
  if (const Tank* first = v.GetTank(0)) PlayerDataManager::SetTankCardCount(*first, 1);
  // Progress starts at the full amount, so the first chest does not wait for points from matches.
  PlayerDataManager::SetChestProgress(ChestProgressionType::Adventure,
                                      v.GetChestPointsNeeded(ChestProgressionType::Adventure));
}

// Opens every ready adventure chest as the main menu's chest button does.
void OpenReadyChests(EconomyReport& r, bool counting) {
  while (PlayerDataManager::IsReadyToOpenChest(ChestProgressionType::Adventure)) {
    // Read before ChestOpened, which moves the chest progress on.
    const Rarity rarity = PlayerDataManager::GetNextChestRarity(ChestProgressionType::Adventure);
    PlayerDataManager::ChestOpened(ChestProgressionType::Adventure);
    const auto rewards = PlayerDataManager::GenerateChestRewards(rarity);
    if (!rewards) return;
    PlayerDataManager::AddChestRewards(*rewards);
    // Rewards are added on later passes too; only the report's totals stop growing.
    if (!counting) continue;
    ++r.chestsOpened;
    r.coinsFromChests += rewards->coins;
    r.gemsFromChests += rewards->gems;
    for (const Card& c : rewards->cards) (c.type == CardType::TankCard ? r.tankCards : r.boosterCards) += c.count;
  }
}

// Buys the cheapest level-up the player can pay for, again while one is affordable.
int SpendOnUpgrades() {
  const Variables& v = Variables::instance();
  int bought = 0;
  while (true) {
    const Tank* cheapest = nullptr;
    int price = 0;
    for (const Tank& t : v.tanks) {
      if (!PlayerDataManager::CanLevelUpTank(t) || PlayerDataManager::IsTankFullyUpgraded(t)) continue;
      const int p = PlayerDataManager::GetCoinsNeededForLevelUp(t);
      // The strict comparison leaves a tie with the earlier tank in the list.
      if (p <= PlayerDataManager::GetCoins() && (!cheapest || p < price)) cheapest = &t, price = p;
    }
    // A refused purchase also ends the loop; otherwise the same tank would be picked forever.
    if (!cheapest || !PlayerDataManager::BuyTankUpgrade(*cheapest)) return bought;
    ++bought;
  }
}

bool OwnsRareTank() {
  for (const Tank& t : Variables::instance().tanks)
    if (t.rarity == Rarity::Rare && !PlayerDataManager::IsTankLocked(t)) return true;
  return false;
}

bool HasMaxedCommonTank() {
  for (const Tank& t : Variables::instance().tanks)
    if (t.rarity == Rarity::Common && PlayerDataManager::IsTankFullyUpgraded(t)) return true;
  return false;
}

}  // namespace

EconomyReport PlayEconomy(const std::vector<MatchYield>& matches, double maxHours) {
  EconomyReport r;
  // Leaves before any reset, and keeps the modulo below from dividing by zero.
  if (matches.empty()) return r;
  StartAsNewPlayer();
  // The first start plays a match before the menu, and so before its first chest.
  double minutes = 0;
  for (size_t i = 0; minutes < maxHours * 60; ++i) {
    const bool firstPass = i < matches.size();
    // With three matches, i = 4 plays the second one again.
    const MatchYield& m = matches[i % matches.size()];
    minutes += m.seconds / 60;
    PlayerDataManager::AddCoins(m.coins, false, false);
    PlayerDataManager::AddToChestProgress(ChestProgressionType::Adventure, m.chestPoints);
    OpenReadyChests(r, firstPass);
    const int bought = SpendOnUpgrades();
    if (firstPass) {
      r.minutes = minutes;
      r.coinsFromMatches += m.coins;
      r.upgradesBought += bought;
    }
    // A negative time means the milestone has not been reached, so only the first hit is stored.
    if (bought > 0 && r.minutesToFirstUpgrade < 0) r.minutesToFirstUpgrade = minutes;
    if (r.minutesToFirstRareTank < 0 && OwnsRareTank()) r.minutesToFirstRareTank = minutes;
    if (r.minutesToMaxedCommonTank < 0 && HasMaxedCommonTank()) r.minutesToMaxedCommonTank = minutes;
    if (!firstPass && r.minutesToFirstUpgrade >= 0 && r.minutesToFirstRareTank >= 0 && r.minutesToMaxedCommonTank >= 0) break;
  }
  TankPrefs::Reset();
  return r;
}

}  // namespace vt
