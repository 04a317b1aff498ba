/*
 * Turns shop offers into JSON text and back, storing each tank id as its bare number. Both
 * directions are all or nothing: one bad id fails the write, and one bad element makes the read
 * return an empty list.
 */
#include "game/save/shop_item.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace vt {
namespace {
// "tank12" → 12; none for anything else.
bool TankNumber(const std::string& id, int& out) {
  if (id.rfind("tank", 0) != 0 || id.size() == 4) return false;
  auto [end, ec] = std::from_chars(id.data() + 4, id.data() + id.size(), out);
  // Parsing stops at the first non-digit, so "tank12b" yields 12 but is refused because the end
  // was not reached. A number too large for int is refused through ec.
  return ec == std::errc() && end == id.data() + id.size();
}
}  // namespace

bool SerializeShopItems(const std::vector<ShopItem>& items, std::string& out) {
  nlohmann::json array = nlohmann::json::array();
  for (const ShopItem& item : items) {
    int number = 0;
    if (!TankNumber(item.id, number)) return false;
    // The library's default object sorts its members by name, so the text starts with "Bought"
    // whatever the order here.
    array.push_back({{"Index", item.index},
                     {"Type", static_cast<int>(item.type)},
                     {"Rarity", static_cast<int>(item.rarity)},
                     {"Currency", static_cast<int>(item.currency)},
                     {"Price", item.price},
                     {"Discount", item.discount},
                     {"Id", number},
                     {"Count", item.count},
                     {"Bought", item.bought ? 1 : 0}});
  }
  // Assigned only after every id has passed, so a failed call leaves the caller's text as it was.
  out = array.dump();
  return true;
}

std::vector<ShopItem> DeserializeShopItems(const std::string& text) {
  std::vector<ShopItem> items;
  if (text.empty()) return items;
  try {
    const auto array = nlohmann::json::parse(text);
    if (!array.is_array()) return {};
    for (const auto& o : array) {
      ShopItem item;
      // at() throws on a missing member and get<int>() on a text value; the catch below then drops
      // the offers already read too.
      item.index = o.at("Index").get<int>();
      item.type = static_cast<ShopItemType>(o.at("Type").get<int>());
      item.rarity = static_cast<Rarity>(o.at("Rarity").get<int>());
      item.currency = static_cast<CurrencyType>(o.at("Currency").get<int>());
      item.price = o.at("Price").get<int>();
      item.discount = o.at("Discount").get<int>();
      item.id = "tank" + std::to_string(o.at("Id").get<int>());
      item.count = o.at("Count").get<int>();
      // Only 1 counts as bought; 0 or 2 reads as false.
      item.bought = o.at("Bought").get<int>() == 1;
      items.push_back(std::move(item));
    }
  } catch (const std::exception&) {
    return {};
  }
  return items;
}

}  // namespace vt
