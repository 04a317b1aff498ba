// What a chest holds: drawn when it is opened, from the chest table of its rarity and the
// player's collection.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/core/extensions.h"
#include "game/save/player_data_manager.h"

namespace vt {
namespace {
// Adds the card to an equal entry if the list already holds one, so repeated draws show as one
// card with the summed count. The entry found keeps its own fields, isNew among them; only the
// count grows.
void MergeCard(ChestRewards& rewards, Card card) {
  auto it = std::find(rewards.cards.begin(), rewards.cards.end(), card);
  if (it != rewards.cards.end())
    it->count += card.count;
  else
    rewards.cards.push_back(std::move(card));
}

// A rarity with no drop entry in the settings still gives a stack of one card.
int StackDraw(const ChestGenerationSettings& settings, Rarity r) {
  const TankCardDrop* drop = settings.GetDrop(r);
  return drop ? drop->stackSize.Random() : 1;
}

// Takes the tank out of the list it was drawn from, so the same pool can't give it twice in one
// chest. The list must not be empty.
const Tank* TakeRandom(std::vector<const Tank*>& list) {
  const auto at = static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())));
  const Tank* t = list[at];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  return t;
}

size_t CountIn(const TanksByRarity& pools) {
  size_t n = 0;
  for (const auto& [r, list] : pools) n += list.size();
  return n;
}
}  // namespace

// Only draws the rewards; AddChestRewards is what credits them. Returns nullopt when the table has
// no settings for this rarity, so callers must check before use.
std::optional<ChestRewards> PlayerDataManager::GenerateChestRewards(Rarity rarity) {
  const ChestGenerationSettings* settings = variables().GetChestSettings(rarity);
  if (!settings) {
    Log::Error("Chest reward pool not found.");
    return std::nullopt;
  }
  ChestRewards rewards;
  rewards += GenerateTankRewards(*settings);
  // Tanks first won in this chest have no cards in the save yet, so the booster draw can't find
  // them by ownership. They are handed over here to let their boosters drop as well.
  std::vector<const Tank*> newTanks;
  for (const Card& c : rewards.cards)
    if (c.type == CardType::TankCard && c.isNew)
      if (const Tank* t = variables().GetTank(c.id)) newTanks.push_back(t);
  rewards += GenerateBoosterRewards(*settings, newTanks);
  // Tank cards come first in ascending rarity value, and the rank of 100 puts other cards behind
  // them. The stable sort keeps the draw order among equals.
  std::stable_sort(rewards.cards.begin(), rewards.cards.end(), [](const Card& a, const Card& b) {
    auto rank = [](const Card& c) { return c.type == CardType::TankCard ? static_cast<int>(c.rarity) : 100; };
    return rank(a) < rank(b);
  });
  rewards.coins += settings->coinCount.Random();
  if (Random::Value() <= settings->gemDropProbability) rewards.gems += settings->gemCount.Random();
  // Double chest rewards are always on.
  for (Card& c : rewards.cards) c.count *= 2;
  // Coins paid in place of cards are already in this sum, so they double too: 40 drawn plus 100 in
  // place of a card gives 280.
  rewards.coins *= 2;
  rewards.gems *= 2;
  return rewards;
}

ChestRewards PlayerDataManager::GenerateTankRewards(const ChestGenerationSettings& settings) {
  const Variables& v = variables();
  TanksByRarity incomplete = GetNonMaxedTanks();
  TanksByRarity fresh = GetTanksWithNoCards();
  TanksByRarity owned = GetTanksWithOwnedCards();
  int newTotal = static_cast<int>(CountIn(fresh));
  ChestRewards result;

  // The number of draws is fixed first, then how many of them may bring a new tank. With
  // newTankCardsMax 3, a probability of 0.5 and rolls of 0.2, 0.7 and 0.4, the allowance is 2.
  const int draws = settings.tankCardCount.Random();
  int newAllowance = 0;
  for (int i = 0; i < settings.newTankCardsMax; ++i)
    if (Random::Value() < settings.newTankCardProbability) ++newAllowance;
  if (draws == 0) return result;

  for (int d = 0; d < draws; ++d) {
    const Rarity r = settings.GetTankRarity(Random::Value());
    const auto order = GetRaritiesOrderedPriorityLow(r);
    // Must be read before the pick, while the pools still show whether the rolled rarity had an
    // unfinished tank left.
    const bool fallback = incomplete[r].empty() && CountIn(incomplete) > 0;

    const Tank* picked = nullptr;
    // New tanks are used up first, nearest rarity in the order given; later draws go to tanks that
    // already have cards and are not complete.
    if (newAllowance >= 1 && newTotal >= 1) {
      for (Rarity o : order)
        if (!fresh[o].empty()) {
          picked = TakeRandom(fresh[o]);
          break;
        }
      --newAllowance;
      --newTotal;
    } else {
      for (Rarity o : order)
        if (!owned[o].empty()) {
          picked = TakeRandom(owned[o]);
          break;
        }
      if (!picked) {
        // With no owned tank left to fill, the draw pays coins: a card value of 5 and a stack of
        // 20 give 100 coins.
        result.coins += v.GetTankCardCoinValue(r) * StackDraw(settings, r);
        continue;
      }
    }
    if (!picked) continue;
    // TakeRandom removed the tank only from its own pool. This copy must follow, or the fallback
    // test of later draws would count a tank that is gone.
    std::erase(incomplete[r], picked);

    const bool hasCards = GetTankCardCount(*picked) > 0;
    int stack = hasCards ? StackDraw(settings, r) : 1;
    if (fallback && picked->coinValue > 0) {
      // Keep the coin worth of the stack when the card comes from another rarity.
      int value = 1;
      for (const Tank& t : v.tanks)
        if (t.rarity == r) value = t.coinValue;
      // A stack of 20 worth 5 each is worth 100, so a card worth 20 gives a stack of 5. Integer
      // division can reach 0, hence the minimum of 1.
      stack = std::max(1, stack * value / picked->coinValue);
    }
    Card card = picked->CreateCards(stack);
    card.isNew = !hasCards;
    MergeCard(result, std::move(card));
  }
  return result;
}

ChestRewards PlayerDataManager::GenerateBoosterRewards(const ChestGenerationSettings& settings,
                                                       const std::vector<const Tank*>& newTanks) {
  const Variables& v = variables();
  ChestRewards result;
  const int draws = settings.boosterCardCount.Random();
  std::vector<Booster> candidates = GetBoostersForOwnedTanks();
  // These are added without the card limit that GetBoostersForOwnedTanks applies.
  for (const Tank* t : newTanks)
    for (Booster& b : GetTankBoosters(*t)) candidates.push_back(std::move(b));
  // The search for an unseen booster below takes the first match, so this shuffle is what makes
  // that choice random.
  Extensions::Shuffle(candidates);
  if (draws == 0) return result;

  for (int i = 0; i < draws; ++i) {
    if (i <= static_cast<int>(candidates.size()) && !candidates.empty()) {
      // This pick stands when the branch below finds no booster of the kind it looks for.
      Booster pick = Extensions::Random(candidates);
      bool removed = false;
      if (Random::Value() < settings.newBoosterCardProbability) {
        auto unseen = std::find_if(candidates.begin(), candidates.end(), [](const Booster& b) { return b.Count == 0; });
        if (unseen != candidates.end()) {
          pick = *unseen;
          candidates.erase(unseen);
          removed = true;
        }
      } else {
        // Holds pointers into candidates, so the pick is copied out before anything is erased from
        // that vector.
        std::vector<const Booster*> withCards;
        for (const Booster& b : candidates)
          if (b.Count > 0) withCards.push_back(&b);
        if (!withCards.empty()) pick = *Extensions::Random(withCards);
      }
      if (!removed) {
        auto same = std::find_if(candidates.begin(), candidates.end(), [&](const Booster& b) { return b.id == pick.id; });
        if (same != candidates.end()) candidates.erase(same);
      }
      Card card = pick.CreateCards(settings.boosterStackSize.Random());
      card.isNew = GetBoosterCardCount(pick.id) == 0;
      MergeCard(result, std::move(card));
    } else {
      // A draw that gets no booster pays the coinValue of one from GetRandomBooster, which is
      // given the card count of the first tank's first booster, or 0 without one.
      int firstCount = 0;
      if (!v.tanks.empty() && !v.tanks.front().boosters.empty())
        firstCount = GetBoosterCardCount(v.tanks.front().boosters.front());
      result.coins += v.GetRandomBooster(firstCount).coinValue;
    }
  }
  return result;
}

}  // namespace vt
