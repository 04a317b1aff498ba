#pragma once
#include <string>
#include <vector>

#include "game/core/enums.h"

namespace vt {

/// A daily card offer of the shop: coin offers sell tank cards, gem offers one premium card.
struct ShopItem {
  int index = 0;  ///< position in the set
  ShopItemType type = ShopItemType::TankCard;
  Rarity rarity = Rarity::Common;
  CurrencyType currency = CurrencyType::Coins;
  int price = 0;
  int discount = 0;  ///< percent
  std::string id;    ///< tank id ("tank3")
  int count = 0;     ///< cards
  bool bought = false;
  bool isNew = false;  ///< not stored

  bool operator==(const ShopItem&) const = default;
};

/// The stored form of a set: a JSON array of objects with the integer members "Index",
/// "Type", "Rarity", "Currency", "Price", "Discount", "Id" (the number after "tank"), "Count"
/// and "Bought" (1 or 0). False when an id is not of the form "tank" + number.
bool SerializeShopItems(const std::vector<ShopItem>& items, std::string& out);
/// None of the offers when the text is unreadable.
std::vector<ShopItem> DeserializeShopItems(const std::string& text);

}  // namespace vt
