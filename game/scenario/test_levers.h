#pragma once
#include <string_view>

#include "game/core/enums.h"

namespace vt {

struct Tank;

class Scenario;
class TankGame;
class Vehicle;

/// Every way a scripted match skips ahead of play, in one place: `grep -rn TestLever` finds each
/// shortcut a test or a run takes. The levers change what a player could not reach quickly;
/// the consequences (kills, payouts, level ends, results) still run through the game's own code.
namespace TestLever {

/// No more enemies or coin rows on the road: the next spawn point moves out of reach.
void NoEnemies(TankGame& match);
/// Enemies spawn again, from `x` on (undoes NoEnemies).
void SpawnEnemiesFrom(TankGame& match, float x);
/// No boss until `LetBossCome`: the stage's boss kill count is put out of reach; returns the
/// count it had.
int HoldBossBack(TankGame& match);
/// The boss comes once the stage has `bossKills` kills again (the count HoldBossBack returned).
void LetBossCome(TankGame& match, int bossKills);
/// A vehicle in play stands at `share` of its full health (a wounded enemy, for its bar).
void SetHealthShare(Vehicle& vehicle, float share);
/// The stage's kill count stands at `kills` (the kills a player would have made so far).
void SetKills(TankGame& match, int kills);
/// The boss comes with the next kill: the kill count stands one short of the stage's boss.
void SkipToBoss(TankGame& match);
/// The boss comes at once: the kill count reaches the stage's boss count.
void BringBoss(TankGame& match);
/// Destroys the boss on the field through the bullet system's damage; false when none is on.
bool KillBoss(TankGame& match);
/// Destroys every regular enemy in play the same way; returns how many.
int KillEnemies(TankGame& match);
/// Tops the player's health up every frame of the scenario (a match that must reach the boss).
void KeepPlayerAlive(Scenario& scenario, bool on = true);
/// The player's tank stands at `health` (clamped to its maximum); nothing when no tank is alive.
void SetPlayerHealth(TankGame& match, float health);
/// Fills the player's tank up to its maximum; returns the health it had lost (0 when no tank is alive).
float FillPlayerHealth(TankGame& match);
/// Answers the revive offer of the player's death with yes, as the HUD's revive button does
/// (one per match); false when the match has already had its offer.
bool AcceptRevive(TankGame& match);

/// The player's save holds `amount` more of a currency (what matches and chests would have paid).
void GiveCurrency(CurrencyType currency, int amount);
/// The player's save holds `count` more cards of the tank (what chests would have dealt).
void GiveTankCards(const Tank& tank, int count);
/// Seeds the game's random numbers so that the next chest of `type` opened from the menu deals a
/// tank the player has no card of yet (a lucky chest, found by trying seeds on a copy of the
/// save); false when none of the first thousand seeds does.
bool SeedNextChestWithNewTank(ChestProgressionType type);
/// The player's save holds `count` more cards of the booster.
void GiveBoosterCards(std::string_view boosterId, int count);
/// The privacy notice answered with OK, as its button does (the backend sign-in waits for it).
void AgreePrivacyNotice();
/// The arena clock stands at `seconds` of its current half (a match that must reach sudden
/// death or its end without a minute of play).
void SetArenaClock(TankGame& match, float seconds);
/// Destroys every opposing arena tank and, with `playerSide`, the player's tank and its allies,
/// all in this one frame through the bullet system's damage; returns how many were hit.
int WreckArenaTanks(TankGame& match, bool playerSide = true);

}  // namespace TestLever

}  // namespace vt
