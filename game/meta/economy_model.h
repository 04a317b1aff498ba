#pragma once
#include <vector>

namespace vt {

/// What one played match paid the player: its length, its coins and its adventure chest points
/// (a point per stage cleared).
struct MatchYield {
  double seconds = 0;
  int coins = 0;
  int chestPoints = 0;
};

/// A new player's progression over played matches. Minutes are minutes of play; −1: not
/// reached within the run.
struct EconomyReport {
  // Over one pass through the matches.
  double minutes = 0;
  int coinsFromMatches = 0;
  int coinsFromChests = 0;
  int gemsFromChests = 0;
  int chestsOpened = 0;
  int tankCards = 0;
  int boosterCards = 0;
  int upgradesBought = 0;
  // Milestones, with the matches played again in order until each is reached.
  double minutesToFirstUpgrade = -1;
  double minutesToFirstRareTank = -1;
  double minutesToMaxedCommonTank = -1;
};

/// Plays the economy of a new player through the save store's own rules: from a first start
/// (one Cobra card, the first adventure chest ready), each match's coins and chest points are
/// paid in, every ready chest is opened and credited, and the coins go on the cheapest tank
/// level-up the player can pay for, at once. The matches repeat in order until every milestone
/// is reached or `maxHours` of play have passed. Works on the process's save store: it starts
/// from an empty one and leaves it empty; callers point the data folder somewhere harmless.
EconomyReport PlayEconomy(const std::vector<MatchYield>& matches, double maxHours = 200);

}  // namespace vt
