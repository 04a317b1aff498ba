#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/core/enums.h"

namespace vt {

/// An image by asset name ("art/tank0_hull"); resolved by the renderer when drawn.
using SpriteName = std::string;
/// A template object by asset name ("vehicles/tank0"); cloned by the game.
using TemplateName = std::string;

/// One stack of cards of a reward, an offer or a chest. Two cards are the same card when
/// their ids are equal, whatever their counts.
struct Card {
  std::string id;
  int count = 0;
  CardType type = CardType::BoosterCard;
  Rarity rarity = Rarity::Common;
  bool isNew = false;  ///< the player had none of it

  bool operator==(const Card& other) const { return id == other.id; }
};

/// What a chest or a reward gives.
struct ChestRewards {
  std::vector<Card> cards;
  int coins = 0;
  int gems = 0;

  /// Appends the cards and adds the currencies; changes and returns this reward.
  ChestRewards& operator+=(const ChestRewards& other) {
    cards.insert(cards.end(), other.cards.begin(), other.cards.end());
    coins += other.coins;
    gems += other.gems;
    return *this;
  }
};

/// A price: an amount of one currency.
struct TransactionCost {
  CurrencyType currency = CurrencyType::Coins;
  int amount = 0;

  TransactionCost() = default;
  TransactionCost(CurrencyType currency_, int amount_) : currency(currency_), amount(amount_) {}
  bool operator==(const TransactionCost&) const = default;
};

/// A closed integer range. Random draws exclude the maximum (1…4 gives 1, 2 or 3).
struct MinMaxInt {
  int min = 0;
  int max = 0;

  MinMaxInt() = default;
  MinMaxInt(int min_, int max_) : min(min_), max(max_) {}

  /// A draw from min to max − 1; min when the range is empty.
  int Random() const { return vt::Random::Range(min, max); }
  int ClampInside(int v) const { return std::clamp(v, min, std::max(min, max)); }
  bool ContainsInclusive(int v) const { return min <= v && v <= max; }
  bool ContainsExclusive(int v) const { return min <= v && v <= max - 1; }
  bool operator==(const MinMaxInt&) const = default;
};

/// A closed float range. Random draws include both ends.
struct MinMaxFloat {
  float min = 0;
  float max = 0;

  MinMaxFloat() = default;
  MinMaxFloat(float min_, float max_) : min(min_), max(max_) {}

  float Random() const { return vt::Random::Range(min, max); }
  float ClampInside(float v) const { return std::clamp(v, min, std::max(min, max)); }
  bool operator==(const MinMaxFloat&) const = default;
};

/// Anything that can be a card: the base of the tank and booster records.
struct Collectible {
  std::string name;
  std::string id;  ///< the stable key of the save store and the wire
  CardType cardType = CardType::TankCard;
  Rarity rarity = Rarity::Common;
  SpriteName fullSprite;
  SpriteName bigCard;
  SpriteName card;
  int coinValue = 0;  ///< coins one card is worth when a chest cannot give the card itself

  /// A stack of this collectible's cards; the name stands in for an empty id.
  Card CreateCards(int stackSize) const {
    Card c;
    c.id = id.empty() ? name : id;
    c.count = stackSize;
    c.type = cardType;
    c.rarity = rarity;
    return c;
  }
};

}  // namespace vt
