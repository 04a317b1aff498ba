/*
 * Writes straight into the match state, a vehicle's health or the save, so that the game's own
 * checks then find a situation that play would take long to reach. The boss can be steered from
 * both sides: by moving the kill count it needs, or by raising the kills made. Destroying vehicles
 * goes through the bullet system instead, one hit for each living target. The chest lever tries
 * seeds on the live store and puts the store back after each try.
 */
#include "game/scenario/test_levers.h"

#include <algorithm>
#include <vector>

#include "engine/core/node.h"
#include "game/combat/bullet_system.h"
#include "game/enemies/enemy_director.h"
#include "game/match/tank_game.h"
#include "game/save/player_data_manager.h"
#include "engine/core/random.h"
#include "game/save/tank_prefs.h"
#include "game/scenario/scenario.h"
#include "game/vehicles/tank_container.h"
#include "game/vehicles/vehicle.h"

namespace vt::TestLever {

namespace {
// The director's figure for the current stage takes precedence; the stored count, which
// HoldBossBack overwrites, is read when there is no director.
int BossKills(TankGame& match) {
  const MatchState& s = match.State();
  return match.Director() ? match.Director()->GetBossKillCount(s.stagesCleared) : s.nextBossKillCount;
}

// A hit of more than the vehicle's health, where it stands.
bool Wreck(TankGame& match, Vehicle* vehicle) {
  // Null and dead vehicles are refused here, so callers can pass their handles unchecked and count
  // just the hits made.
  if (!vehicle || vehicle->CurrentHealth <= 0 || !match.Bullets()) return false;
  const Vec3 at = vehicle->GetNode()->Position();
  match.Bullets()->ApplyDamage(*vehicle, vehicle->CurrentHealth + 1, false, {at.x, at.y});
  return true;
}
}  // namespace

void NoEnemies(TankGame& match) { match.State().nextSpawnPosition = 1e9f; }

void SpawnEnemiesFrom(TankGame& match, float x) { match.State().nextSpawnPosition = x; }

// Keep the result of the first call: a second one before LetBossCome returns 1000.
int HoldBossBack(TankGame& match) {
  const int kills = match.State().nextBossKillCount;
  match.State().nextBossKillCount = 1000;
  return kills;
}

void LetBossCome(TankGame& match, int bossKills) { match.State().nextBossKillCount = bossKills; }

void SetHealthShare(Vehicle& vehicle, float share) { vehicle.CurrentHealth = vehicle.GetStats().health * share; }

void SetKills(TankGame& match, int kills) { match.State().enemiesKilled = kills; }

void SkipToBoss(TankGame& match) {
  // The maximum keeps the count from falling: with a boss at 10 kills, 4 becomes 9 but 12 stays
  // 12.
  match.State().enemiesKilled = std::max(match.State().enemiesKilled, BossKills(match) - 1);
}

void BringBoss(TankGame& match) { match.State().enemiesKilled = std::max(match.State().enemiesKilled, BossKills(match)); }

bool KillBoss(TankGame& match) {
  auto& boss = match.State().boss;
  return boss && Wreck(match, boss->vehicleContainer.Get());
}

int KillEnemies(TankGame& match) {
  int n = 0;
  for (Enemy& e : match.State().enemies) n += Wreck(match, e.vehicleContainer.Get()) ? 1 : 0;
  return n;
}

void SetArenaClock(TankGame& match, float seconds) { match.State().arenaTime = seconds; }

int WreckArenaTanks(TankGame& match, bool playerSide) {
  // The targets are gathered before the first hit, so the match's lists are not being walked while
  // damage is applied.
  std::vector<Vehicle*> tanks;
  if (playerSide) {
    tanks.push_back(match.playerTankContainer.Get());
    for (auto& v : match.State().arenaAllies) tanks.push_back(v.Get());
  }
  for (auto& v : match.State().arenaEnemies) tanks.push_back(v.Get());
  int n = 0;
  for (Vehicle* v : tanks) n += Wreck(match, v) ? 1 : 0;
  return n;
}

void KeepPlayerAlive(Scenario& scenario, bool on) { scenario.keepPlayerAlive = on; }

void SetPlayerHealth(TankGame& match, float health) {
  TankContainer* player = match.playerTankContainer.Get();
  if (!player || player->CurrentHealth <= 0) return;
  player->CurrentHealth = std::min(health, player->GetStats().health);
}

float FillPlayerHealth(TankGame& match) {
  TankContainer* player = match.playerTankContainer.Get();
  if (!player || player->CurrentHealth <= 0) return 0;
  // At 70 of 100 this returns 30. Health above the maximum counts as nothing lost, yet is still
  // brought down to the maximum.
  const float lost = std::max(0.f, player->GetStats().health - player->CurrentHealth);
  player->CurrentHealth = player->GetStats().health;
  return lost;
}

bool AcceptRevive(TankGame& match) {
  MatchState& s = match.State();
  if (s.reviveTried) return false;
  s.reviveTried = true;
  s.reviveUsed = true;
  return true;
}

void GiveCurrency(CurrencyType currency, int amount) {
  // A currency other than Coins is paid as gems.
  if (currency == CurrencyType::Coins) PlayerDataManager::AddCoins(amount);
  else PlayerDataManager::AddGems(amount);
}

void GiveTankCards(const Tank& tank, int count) { PlayerDataManager::AddTankCards(tank, count, false); }

bool SeedNextChestWithNewTank(ChestProgressionType type) {
  // A full copy, because the trial openings below write to the live store.
  const SaveStore saved = TankPrefs::Data();
  for (unsigned seed = 1; seed <= 1000; ++seed) {
    // The menu's chest button: the rarity stored, the next one drawn, then the contents.
    Random::Seed(seed);
    const Rarity rarity = PlayerDataManager::GetNextChestRarity(type);
    PlayerDataManager::ChestOpened(type);
    const auto rewards = PlayerDataManager::GenerateChestRewards(rarity);
    // Restored before the result is judged, so the store is unchanged on success and failure
    // alike, and each seed starts from the same save.
    TankPrefs::Data() = saved;
    const bool newTank = rewards && std::any_of(rewards->cards.begin(), rewards->cards.end(), [](const Card& c) {
                           return c.type == CardType::TankCard && c.isNew;
                         });
    if (newTank) {
      // The trial has used up random draws. Seeding again lets the real opening repeat them,
      // provided nothing else draws in between.
      Random::Seed(seed);
      return true;
    }
  }
  // The store is back as it was, but the generator stays where the last trial left it.
  return false;
}

void GiveBoosterCards(std::string_view boosterId, int count) { PlayerDataManager::AddBoosterCards(boosterId, count); }

void AgreePrivacyNotice() { TankPrefs::SetInt("privacyPolicyAgreed", 1); }

}  // namespace vt::TestLever
