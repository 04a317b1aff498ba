// Progress chests, the daily chest, daily offers, the reward calendar, the easter egg and
// the prompts: the time-driven part of the player data.
#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "game/core/extensions.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/services/services.h"

namespace vt {
namespace {
std::string Kind(ChestProgressionType type) { return std::string(EnumName(type)); }
}  // namespace

// Gives no value when the stored text is not a readable date. The callers supply the fallback, and
// the choice differs: a missing time can mean "ready now", "no offer" or "first visit".
std::optional<DateTime> PlayerDataManager::GetTime(std::string_view key) {
  return DateTime::ParseGeneral(TankPrefs::GetString(key, ""));
}
void PlayerDataManager::SetTime(std::string_view key, DateTime time) { TankPrefs::SetString(key, time.ToGeneralString()); }

// ---------------------------------------------------------------- progress chests

int PlayerDataManager::GetChestProgress(ChestProgressionType type) { return TankPrefs::GetInt("chestProgress" + Kind(type)); }
void PlayerDataManager::SetChestProgress(ChestProgressionType type, int value) {
  TankPrefs::SetInt("chestProgress" + Kind(type), value);
}
void PlayerDataManager::AddToChestProgress(ChestProgressionType type, int amount) {
  SetChestProgress(type, GetChestProgress(type) + amount);
}
// A fraction, not a 0 to 100 figure, and not clamped: 150 points of 100 needed gives 1.5.
float PlayerDataManager::GetChestProgressPercentage(ChestProgressionType type) {
  return static_cast<float>(GetChestProgress(type)) / static_cast<float>(variables().GetChestPointsNeeded(type));
}
bool PlayerDataManager::IsReadyToOpenChest(ChestProgressionType type) {
  return GetChestProgress(type) >= variables().GetChestPointsNeeded(type);
}
Rarity PlayerDataManager::GetNextChestRarity(ChestProgressionType type) {
  return static_cast<Rarity>(TankPrefs::GetInt("chestRarity" + Kind(type)));
}
const ChestStruct& PlayerDataManager::GetNextChest(ChestProgressionType type) {
  return variables().GetChest(GetNextChestRarity(type));
}
// Takes off the cost instead of zeroing, so a surplus carries over: 130 points with 100 needed
// leaves 30. Readiness is not checked here, so call it after IsReadyToOpenChest or the progress
// can go negative. The rarity is redrawn as well, so read GetNextChest before this call.
void PlayerDataManager::ChestOpened(ChestProgressionType type) {
  SetChestProgress(type, GetChestProgress(type) - variables().GetChestPointsNeeded(type));
  SetNextChestRarity(type);
}

// The weights need not add up to 1, because the draw is scaled by their sum. With weights 70, 25
// and 5, a draw of 0.8 gives r = 80; that is not below 70, so r becomes 10, which is below 25, and
// the second entry wins.
Rarity PlayerDataManager::ChestRarityForDraw(float draw) {
  const auto& chests = variables().chests;
  if (chests.empty()) return Rarity::Common;
  float sum = 0;
  for (const ChestStruct& c : chests) sum += c.dropProbability;
  float r = sum * draw;
  for (size_t i = 0; i < chests.size(); ++i) {
    // The last entry is taken without a comparison, so a draw of exactly 1 or a rounding error
    // still lands on a chest.
    if (i + 1 == chests.size() || r < chests[i].dropProbability) return chests[i].rarity;
    r -= chests[i].dropProbability;
  }
  return chests.back().rarity;
}

void PlayerDataManager::SetNextChestRarity(ChestProgressionType type) {
  TankPrefs::SetInt("chestRarity" + Kind(type), static_cast<int>(ChestRarityForDraw(Random::Value())));
}

// ---------------------------------------------------------------- daily chest

DateTime PlayerDataManager::GetDailyChestResetTime() { return GetTime("dailyChestResetTime").value_or(GameClock::Today()); }
// With no stored reset time the fallback is the start of today, so a new player's chest is ready
// at once.
bool PlayerDataManager::IsDailyChestReady() { return GameClock::Now() > GetDailyChestResetTime(); }

// The chest and its reminder follow different clocks. Opened at 18:00, the chest is ready again
// from midnight, but the notification is due at 18:00 the next day.
void PlayerDataManager::DailyChestOpened() {
  NotificationService& n = Services::Notifications();
  n.ClearBadge();
  // The pending request is withdrawn before the new one goes in under the same id, so an earlier
  // reminder does not fire as well.
  n.RemoveScheduled("chestReady");
  n.Schedule(Services::FrontEnd().Term("ChestReadyNotification"), "chestReady", GameClock::Now().AddDays(1));
  const DateTime tomorrow = GameClock::Today().AddDays(1);
  SetNextDailyChestAlert(tomorrow);
  SetTime("dailyChestResetTime", tomorrow);
  // Both times are written before this one save, so they reach the disk and the cloud together.
  TankPrefs::SaveAndSendToCloud(false);
}

DateTime PlayerDataManager::GetNextDailyChestAlertTime() {
  return GetTime("nextDailyChestAlert").value_or(GetDailyChestResetTime());
}
void PlayerDataManager::SetNextDailyChestAlert(DateTime time) { SetTime("nextDailyChestAlert", time); }
bool PlayerDataManager::IsTimeForDailyChestAlert() { return GameClock::Now() > GetNextDailyChestAlertTime(); }

void PlayerDataManager::HandleDailyChestNotification() {
  NotificationService& n = Services::Notifications();
  // The reminder needs both a ready chest and a rewarded video to open it with. If either is
  // lacking, an earlier reminder is withdrawn along with the badge.
  if (IsDailyChestReady() && Services::FrontEnd().IsRewardedVideoAvailable("DailyChest")) {
    n.Schedule(Services::FrontEnd().Term("ChestReadyNotification"), "chestUnopened", GameClock::Now().AddMinutes(10));
  } else {
    n.RemoveScheduled("chestUnopened");
    n.ClearBadge();
  }
}

// ---------------------------------------------------------------- daily offers

bool PlayerDataManager::HasActiveDailyOffer() {
  auto reset = GetTime("dailyOfferResetTime");
  // A missing time counts as no active offer. Expiry does not delete the stored items;
  // GetActiveDailyOffers still returns them.
  return reset && GameClock::Now() < *reset;
}

// Offers end at midnight, not after 24 hours: a set made at 23:00 lasts one hour.
void PlayerDataManager::SetDailyOfferTime() { SetTime("dailyOfferResetTime", GameClock::Today().AddDays(1)); }

// The price is the card's gem value, times a unit price, times the number of cards, less the
// discount. For coins with a card value of 2, gemCoinValue 100, a maximum level of 10, 5 cards and
// a discount of 0.25, the unit is 10 and the price 0.75 * 2 * 10 * 5 = 75, with 25 stored as the
// discount.
ShopItem PlayerDataManager::GenerateDailyOffer(const Tank& tank, int count, CurrencyType currency) {
  const Variables& v = variables();
  const bool gems = currency == CurrencyType::Gems;
  // A gem offer is one card whatever count says; a coin offer has at least three.
  const int cards = gems ? 1 : std::max(3, count);
  const TankRarityProgression* progression = v.GetTankLevelUpRequirements(tank.rarity);
  const double value = progression ? progression->cardGemValue : 0.0;
  double discount = 0;
  double unit = 0;
  if (gems) {
    if (!v.premiumDailyOfferDiscounts.empty()) discount = Extensions::Random(v.premiumDailyOfferDiscounts);
    unit = static_cast<double>(v.dollarGemValue) * v.premiumOfferMultiplier;
  } else {
    discount = Random::Range(v.dailyOfferDiscount.min, v.dailyOfferDiscount.max);
    unit = v.tankLevelMinMax.max != 0 ? static_cast<double>(v.gemCoinValue) / v.tankLevelMinMax.max : 0.0;
  }
  ShopItem item;
  item.type = gems ? ShopItemType::PremiumCard : ShopItemType::TankCard;
  item.currency = currency;
  item.id = tank.id;
  item.rarity = tank.rarity;
  // Rounding up and the floor of 1 keep an offer from being free, even when a missing progression
  // or a zero maximum level makes the product 0.
  item.price = std::max(1, static_cast<int>(std::ceil((1.0 - discount) * value * unit * cards)));
  item.discount = static_cast<int>(std::lround(discount * 100.0));
  item.count = cards;
  item.bought = false;
  return item;
}

// Builds the list only; storing it and setting the expiry are left to SetDailyOffers and
// SetDailyOfferTime. Both pools are local copies that shrink as tanks are drawn, so offerFrom does
// not pick the same tank twice.
std::vector<ShopItem> PlayerDataManager::GenerateDailyOffers() {
  const Variables& v = variables();
  TanksByRarity fresh = GetTanksWithNoCards();
  TanksByRarity owned = GetTanksWithOwnedCards();
  const bool firstDay = firstOnline_.Date() == GameClock::Today();
  // One more than the rarity groups of owned tanks, at most 4; there are always three groups.
  const int capacity = std::clamp(static_cast<int>(owned.size()) + 1, 1, 4);
  std::vector<ShopItem> offers;

  // The list for this rarity must not be empty, since a random element is taken from it; the
  // callers below check first. The multiplier is the share of the cards needed for the level-up:
  // 20 cards at 0.25 make an offer of 5.
  auto offerFrom = [&](TanksByRarity& pool, Rarity rarity, float multiplier, CurrencyType currency) {
    auto& list = pool[rarity];
    const Tank* tank = list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))];
    const int cards = GetCardsNeededForLevelUp(*tank, GetTankPossibleLevel(*tank));
    // The tank leaves both pools whichever one it came from. at() throws on a missing rarity, so
    // this relies on both maps holding every rarity.
    for (auto* p : {&fresh, &owned}) std::erase(p->at(tank->rarity), tank);
    offers.push_back(GenerateDailyOffer(*tank, static_cast<int>(std::ceil(cards * multiplier)), currency));
  };

  // The premium (gem) offer: a tank the player does not own, rarity by weight.
  {
    const float u = Random::Value();
    std::array<Rarity, 3> order{Rarity::Common, Rarity::Common, Rarity::Common};
    float sum = 0;
    for (const TankCardDrop& e : v.premiumOfferProbabilities) {
      sum += e.probability;
      // The sum is cumulative: with 0.6, 0.3 and 0.1, u = 0.7 passes 0.6 and stops at 0.9, the
      // second entry. The other two rarities follow as fallbacks, wrapping round, so value 1 gives
      // the order 1, 2, 0. If no entry is reached, the order stays Common.
      if (u < sum) {
        const int r = static_cast<int>(e.rarity);
        order = {e.rarity, static_cast<Rarity>((r + 1) % 3), static_cast<Rarity>((r + 2) % 3)};
        break;
      }
    }
    for (Rarity r : order) {
      if (!fresh[r].empty()) {
        offerFrom(fresh, r, 0.01f, CurrencyType::Gems);
        break;
      }
    }
  }

  const Tank* first = v.GetTank(0);
  // This branch replaces the filling loop, so such a first day has at most two offers: the premium
  // one and this one.
  if (firstDay && first && GetTankCardCount(*first) <= 11 && static_cast<int>(offers.size()) < capacity) {
    // A new player's first day: cards of the starting tank, so the first upgrade comes soon.
    offers.push_back(GenerateDailyOffer(*first, Random::Range(4, 7), CurrencyType::Coins));
  } else if (const ChestGenerationSettings* common = v.GetChestSettings(Rarity::Common)) {
    // Each pass adds an offer or leaves the loop, so it ends. The list can stay below capacity
    // when no owned tank is left to offer.
    while (static_cast<int>(offers.size()) < capacity) {
      const float a = Random::Value();
      Rarity b = common->GetTankRarity(Random::Value());
      if (a < common->newTankCardProbability && !fresh[b].empty()) {
        offerFrom(fresh, b, 0.01f, CurrencyType::Gems);
        continue;
      }
      // Earlier picks may have emptied this rarity, so the first one that still has an owned tank
      // is used instead.
      if (owned[b].empty()) {
        bool found = false;
        for (Rarity r : {Rarity::Common, Rarity::Rare, Rarity::Epic}) {
          if (!owned[r].empty()) {
            b = r;
            found = true;
            break;
          }
        }
        if (!found) break;
      }
      offerFrom(owned, b, Random::Range(v.dailyOfferStackSize.min, v.dailyOfferStackSize.max), CurrencyType::Coins);
    }
  }

  // Gem offers move to the front, and the stable sort keeps the drawing order within each group.
  std::stable_sort(offers.begin(), offers.end(), [](const ShopItem& a, const ShopItem& b) {
    return a.currency == CurrencyType::Gems && b.currency != CurrencyType::Gems;
  });
  // Numbered after sorting, because BuyDailyOffer and DailyOfferBought treat the index as a
  // position in the stored list.
  for (size_t i = 0; i < offers.size(); ++i) offers[i].index = static_cast<int>(i);
  return offers;
}

void PlayerDataManager::SetDailyOffers(const std::vector<ShopItem>& items) {
  std::string text;
  // If serialising fails, the previously stored offers stay as they were.
  if (SerializeShopItems(items, text)) TankPrefs::SetString("currentDailyOffers", std::move(text));
  TankPrefs::Save();
}

std::vector<ShopItem> PlayerDataManager::GetActiveDailyOffers() {
  return DeserializeShopItems(TankPrefs::GetString("currentDailyOffers", ""));
}

// True means the offer existed and had not been bought. Only the bought mark changes here; no
// currency is taken and no cards are added.
bool PlayerDataManager::BuyDailyOffer(int index) {
  const std::vector<ShopItem> offers = GetActiveDailyOffers();
  if (offers.empty() || index < 0 || index >= static_cast<int>(offers.size())) return false;
  if (offers[static_cast<size_t>(index)].bought) return false;
  DailyOfferBought(index);
  return true;
}

void PlayerDataManager::DailyOfferBought(int index) {
  std::vector<ShopItem> offers = GetActiveDailyOffers();
  if (index < 0 || index >= static_cast<int>(offers.size())) return;
  offers[static_cast<size_t>(index)].bought = true;
  SetDailyOffers(offers);
}

// ---------------------------------------------------------------- reward calendar

bool PlayerDataManager::IsTimeForDailyBonus() {
  const auto begin = GetTime("nextDailyBonusBeginTime");
  // If either end of the window is missing, the calendar has not started and the first reward is
  // due.
  if (!begin || !TankPrefs::HasKey("nextDailyBonusEndTime")) return true;
  return GameClock::Now() > *begin;
}

// Gives the stored index inside the window, 0 after it and -1 before it. After a claim on Monday
// the window is Tuesday: another try on Monday gives -1, Tuesday gives the next index, and
// Thursday starts again at 0.
int PlayerDataManager::GetDailyBonusIndex() {
  const DateTime now = GameClock::Now();
  // Missing times fall back to a window around the present moment, so a first visit counts as
  // inside it.
  const DateTime begin = GetTime("nextDailyBonusBeginTime").value_or(now.AddMinutes(-1));
  const DateTime end = GetTime("nextDailyBonusEndTime").value_or(now.AddMinutes(1));
  if (begin <= now && now <= end) return TankPrefs::GetInt("dailyBonusIndex");
  if (end < now) return 0;  // the window was missed: the calendar starts again
  return -1;
}

void PlayerDataManager::GetDailyBonusAndSetNext() {
  const int i = GetDailyBonusIndex();
  // A second claim on the same day stops here, as the window already begins tomorrow.
  if (i < 0) return;
  const DateTime today = GameClock::Today();
  SetTime("nextDailyBonusBeginTime", today.AddDays(1));
  SetTime("nextDailyBonusEndTime", today.AddDays(2));
  // The seventh reward, index 6, wraps back to 0.
  TankPrefs::SetInt("dailyBonusIndex", (i + 1) % 7);
  const auto& amounts = variables().dailyBonusAmounts;
  // A day beyond the configured amounts pays 0 gems, yet the calendar still advances.
  const int amount = i < static_cast<int>(amounts.size()) ? amounts[static_cast<size_t>(i)] : 0;
  AddGems(amount, true);
  Services::Analytics().DailyReward(i + 1, amount);
}

// ---------------------------------------------------------------- easter egg, boss rush, prompts

bool PlayerDataManager::IsTimeForEasterEgg() {
  auto next = GetTime("nextEasterEggTime");
  return !next || GameClock::Now() > *next;
}

void PlayerDataManager::CollectEasterEgg() {
  // Available again from the next midnight, not 24 hours after collecting.
  SetTime("nextEasterEggTime", GameClock::Today().AddHours(24));
  AddCoins(variables().easterEggCoins, true, false);
}

void PlayerDataManager::SetNextBossRushFree(bool value) {
  TankPrefs::SetInt("isNextBossRushFree", value ? 1 : 0);
  TankPrefs::Save();
}
bool PlayerDataManager::IsNextBossRushFree() { return TankPrefs::GetInt("isNextBossRushFree") == 1; }

// Only a query: the prompt stays due from the third played day until SetRatingAsked is called.
bool PlayerDataManager::AskRating() { return !GetRatingAsked() && TankPrefs::GetInt("playedDays") > 2; }
bool PlayerDataManager::GetRatingAsked() { return TankPrefs::GetInt("ratingAsked") == 1; }
void PlayerDataManager::SetRatingAsked() {
  TankPrefs::SetInt("ratingAsked", 1);
  TankPrefs::Save();
}
bool PlayerDataManager::HasFacebookBeenAsked() { return TankPrefs::GetInt("facebookAsked") == 1; }
bool PlayerDataManager::IsTimeForFacebookPrompt() {
  return !Services::FrontEnd().IsFacebookConnected() && !HasFacebookBeenAsked() && GetPvpGamesPlayedCount() > 1;
}

}  // namespace vt
