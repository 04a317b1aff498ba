/*
 * Keeps the player's progress as named values in TankPrefs and applies the rules for changing
 * them: balances, cards, levels, ratings and selections. Most functions are static and read the
 * stored value anew, so there is little cached state to keep in step. The scene object adds what
 * needs time: it waits for the prefs to load, sets up a first launch, and runs the delayed local
 * save and the timed cloud save. Setters differ in whether they save, so a caller that changes
 * several values should end with one that does.
 */
#include "game/save/player_data_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/platform/device_settings.h"
#include "game/save/tank_prefs.h"
#include "game/services/services.h"

namespace vt {
namespace {
// Joins without a separator, so a suffix brings its own underscore: "tank0" and "Cards" give
// "tank0Cards". The results name stored values, so a changed suffix loses what players have saved.
std::string Key(std::string_view id, std::string_view suffix) {
  std::string k(id);
  k += suffix;
  return k;
}

// Skin 2 of "tank0" is stored under "tank0_skin2_unlocked".
std::string SkinKey(std::string_view id, int skin) { return Key(id, "_skin" + std::to_string(skin) + "_unlocked"); }

// Reports each milestone that a total crosses on its way from `before` to `after`.
template <size_t N>
void ReportMilestones(AttributionEvent event, const int (&milestones)[N], int before, int after) {
  // One step can cross several marks: going from 900 to 5200 reports both 1000 and 5000. A total
  // that already stands on a mark doesn't report it again.
  for (int m : milestones)
    if (before < m && after >= m) Services::Analytics().Attribution(event, m);
}

// Modes other than the two arena ones have no streak. The null key makes the getters return 0 and
// the setters do nothing.
const char* WinStreakKey(GameMode mode, bool best) {
  if (mode == GameMode::Arena) return best ? "winStreakBest1v1" : "winStreak1v1";
  if (mode == GameMode::Arena2v2) return best ? "winStreakBest2v2" : "winStreak2v2";
  return nullptr;
}
}  // namespace

// ---------------------------------------------------------------- the scene object

void PlayerDataManager::Initialize() {
  // A second object, for example after a scene reload, removes itself and leaves the first one in
  // charge.
  if (instance_ && instance_ != this) {
    Destroy(this);
    return;
  }
  instance_ = this;
  StartRoutine(InitializeRoutine());
}

// Runs once the prefs are loaded, since reading earlier would make an existing player look new.
// The menu is loaded only after the starting values are in place.
Routine PlayerDataManager::InitializeRoutine() {
  while (!TankPrefs::IsInitialized()) co_await Wait::NextFrame();
  // The old value must be read before the flag is set on the next line, or no launch would count
  // as the first.
  beenInAppBefore_ = TankPrefs::GetInt("BeenInAppBefore") == 1;
  TankPrefs::SetInt("BeenInAppBefore", 1);
  if (!beenInAppBefore_) {
    Services::Analytics().Attribution(AttributionEvent::FirstOpen, 0);
    // One card is what makes a tank owned, so the player starts with the first tank at level 0.
    if (const Tank* first = variables().GetTank(0)) {
      SetTankCardCount(*first, 1);
      TankPrefs::SetInt(Key(first->id, "Level"), 0);
    }
    // Starts the adventure chest at its full point requirement, so a new player has enough points
    // for it from the outset.
    SetChestProgress(ChestProgressionType::Adventure, variables().GetChestPointsNeeded(ChestProgressionType::Adventure));
    TankPrefs::SetInt("saveFileConverted", 1);
    TankPrefs::SetInt("whatsNewSeen", 1);
    Services::FrontEnd().SetSoundOn(true);
    TankPrefs::Save();
  }
  // A missing or unreadable date falls to the other branch, which stores today as the first day.
  if (auto first = DateTime::ParseGeneral(TankPrefs::GetString("firstOnline"))) {
    firstOnline_ = *first;
  } else {
    firstOnline_ = GameClock::Today();
    TankPrefs::SetString("firstOnline", firstOnline_.ToGeneralString());
  }
  TankPrefs::SetInt("tank0_unlocked", 1);
  // Gives the first nine tanks their skin 0 on each launch. UnlockSkin ignores a null tank, so a
  // shorter list does no harm, and the save is left to UnlockLevel just below.
  for (int i = 0; i <= 8; ++i) UnlockSkin(variables().GetTank(i), 0, false);
  UnlockLevel(0);
  Services::FrontEnd().LoadMenu();
  // Set before the wait for loading, so a return from the background during loading already counts
  // the played day.
  isInitialized_ = true;
  while (Services::FrontEnd().IsLoading()) co_await Wait::NextFrame();
  CheckAndSetPlayedDays();
  SetSessionCount();
  Services::FrontEnd().AddLoadingProgress(0.1f);
}

void PlayerDataManager::Update() {
  FrontEndService& ui = Services::FrontEnd();
  // The timer moves only while a cloud save is wanted and the main menu or garage is visible. Time
  // spent in a match doesn't count towards the interval.
  if (!ui.MenuControllerExists() || !SaveToCloudOnNextInterval || !ui.IsMainMenuOrGarageVisible()) return;
  if (MenuSaveTimer >= mainMenuCloudSaveInterval) {
    MenuSaveTimer = 0;
    TankPrefs::SaveAndSendToCloud(false);
    SaveToCloudOnNextInterval = false;
  }
  MenuSaveTimer += Time::deltaTime;
}

void PlayerDataManager::LateUpdate() {
  // The save waits three frames, so a burst of requests (a chest opening) costs one write.
  if (TankPrefs::SavingEOF() && !saveFrameSet) {
    // A request seen at frame 100 is written at frame 103. Requests in between don't move the
    // date, because saveFrameSet is already on.
    saveFrame = Time::frameCount + 3;
    saveFrameSet = true;
  }
  if (saveFrameSet && Time::frameCount == saveFrame) {
    TankPrefs::ClearSavingEOF();
    saveFrameSet = false;
    saveFrame = 0;
    TankPrefs::Save();
  }
}

void PlayerDataManager::OnApplicationPause(bool paused) {
  // The day may have changed while the app was in the background. Before initialization the prefs
  // may not be readable, so nothing is counted then.
  if (!paused && isInitialized_) CheckAndSetPlayedDays();
}

void PlayerDataManager::OnDestroy() {
  // A duplicate that destroys itself must not clear the pointer to the object that stays.
  if (instance_ == this) instance_ = nullptr;
}

// Clears only the static fields in memory. Values in TankPrefs stay, so a test that needs an empty
// save has to clear those itself.
void PlayerDataManager::ResetForTests() {
  instance_ = nullptr;
  isInitialized_ = false;
  beenInAppBefore_ = false;
  firstOnline_ = {};
  GamesThisSession = 0;
  SelectedGameMode = GameMode::Adventure;
  SelectedArenaLevel = 0;
  MenuSaveTimer = 0;
  SaveToCloudOnNextInterval = false;
}

// ---------------------------------------------------------------- currencies

int PlayerDataManager::GetCoins() { return TankPrefs::GetInt("coins"); }
int PlayerDataManager::GetGems() { return TankPrefs::GetInt("gems"); }

// A cloud save takes precedence over a local one. With both flags false nothing is saved here,
// which lets a caller group several changes and save with the last.
int PlayerDataManager::AddCoins(int coins, bool sync, bool cloudSync) {
  const int balance = GetCoins() + coins;
  TankPrefs::SetInt("coins", balance);
  if (cloudSync)
    TankPrefs::SaveAndSendToCloud(false);
  else if (sync)
    TankPrefs::Save();
  return balance;
}

// Without cloudSync no save is requested, so a later call has to do it.
void PlayerDataManager::AddGems(int amount, bool cloudSync) {
  TankPrefs::SetInt("gems", GetGems() + amount);
  if (cloudSync) TankPrefs::SaveAndSendToCloud(false);
}

// Returns false and changes nothing when the balance is too small. Otherwise it also raises the
// lifetime total spent: from 900, a price of 200 makes 1100 and reports the 1000 milestone.
bool PlayerDataManager::TakeCoins(int coins) {
  const int balance = GetCoins();
  if (balance - coins < 0) return false;
  TankPrefs::SetInt("coins", balance - coins);
  static const int kMilestones[] = {1000, 5000, 10000};
  const int spent = TankPrefs::GetInt("coinsSpent");
  ReportMilestones(AttributionEvent::CoinsSpent, kMilestones, spent, spent + coins);
  TankPrefs::SetInt("coinsSpent", spent + coins);
  TankPrefs::Save();
  return true;
}

// Works like TakeCoins with its own total and milestones, but sends the save to the cloud as well,
// where coins are saved only locally.
bool PlayerDataManager::TakeGems(int amount) {
  const int balance = GetGems();
  if (balance < amount) return false;
  TankPrefs::SetInt("gems", std::max(0, balance - amount));
  static const int kMilestones[] = {50, 250, 1000};
  const int spent = TankPrefs::GetInt("gemsSpent");
  ReportMilestones(AttributionEvent::GemsSpent, kMilestones, spent, spent + amount);
  TankPrefs::SetInt("gemsSpent", spent + amount);
  TankPrefs::SaveAndSendToCloud(false);
  return true;
}

// An unknown currency counts as not affordable, which sends OnTransaction down its failure path
// without taking anything.
bool PlayerDataManager::HasCurrency(CurrencyType currency, int amount) {
  if (currency == CurrencyType::Coins) return GetCoins() >= amount;
  if (currency == CurrencyType::Gems) return GetGems() >= amount;
  return false;
}

int PlayerDataManager::GetCurrency(CurrencyType currency) {
  if (currency == CurrencyType::Coins) return GetCoins();
  if (currency == CurrencyType::Gems) return GetGems();
  return 0;
}

// Drops the success result, so check HasCurrency first. Whatever is not gems is taken as coins.
void PlayerDataManager::TakeCurrency(CurrencyType currency, int amount) {
  if (currency == CurrencyType::Gems)
    TakeGems(amount);
  else
    TakeCoins(amount);
}

// The price is taken before onSuccess runs, so the callback sees the reduced balance. An onFailure
// callback replaces the out-of-currency popup; the popup opens only when none is given.
void PlayerDataManager::OnTransaction(CurrencyType currency, int amount, const std::function<void()>& onSuccess,
                                      const std::function<void()>& onFailure) {
  if (HasCurrency(currency, amount)) {
    TakeCurrency(currency, amount);
    if (onSuccess) onSuccess();
  } else if (onFailure) {
    onFailure();
  } else {
    Services::FrontEnd().OpenOutOfCurrencyPopup(currency);
  }
}

void PlayerDataManager::OnTransaction(const TransactionCost& cost, const std::function<void()>& onSuccess,
                                      const std::function<void()>& onFailure) {
  OnTransaction(cost.currency, cost.amount, onSuccess, onFailure);
}

// ---------------------------------------------------------------- tanks and cards

int PlayerDataManager::GetTankCardCount(const Tank& tank) { return TankPrefs::GetInt(Key(tank.id, "Cards")); }
// Ownership follows from the card count, not from the "_unlocked" key.
bool PlayerDataManager::IsTankLocked(const Tank& tank) { return GetTankCardCount(tank) <= 0; }
// An index without a tank counts as locked, so the menu can ask about empty places.
bool PlayerDataManager::IsTankLockedMenuIndex(int displayIndex) {
  const Tank* tank = variables().GetTank(displayIndex);
  return !tank || IsTankLocked(*tank);
}

void PlayerDataManager::SetTankCardCount(const Tank& tank, int count) {
  // Cards above the maximum are lost. The inner max keeps the upper bound from falling below 0,
  // which std::clamp does not allow.
  TankPrefs::SetInt(Key(tank.id, "Cards"), std::clamp(count, 0, std::max(0, variables().GetMaxTankCardCount(tank))));
}

bool PlayerDataManager::HasAllTankCards(const Tank& tank) {
  return GetTankCardCount(tank) >= variables().GetMaxTankCardCount(tank.rarity);
}

// An unknown id is logged and its cards are dropped. Cards added by id also update the daily
// offers.
void PlayerDataManager::AddTankCards(std::string_view id, int count) {
  const Tank* tank = variables().GetTank(id);
  if (!tank) {
    Log::Warn("cards for an unknown tank {}", id);
    return;
  }
  AddTankCards(*tank, count, true);
}

void PlayerDataManager::AddTankCards(const Tank& tank, int count, bool updateDailies) {
  // The count before the change decides all that follows: whether this is the first card and what
  // happens to an offer. The new count is therefore written last.
  const int old = GetTankCardCount(tank);
  if (count > 0 && old == 0) {
    TankPrefs::SetInt(Key(tank.id, "_unlocked"), 1);
    UnlockSkin(&tank, 0, false);
  }
  // An offer of this tank is out of date once the tank is owned (bought) or complete (gone).
  if (updateDailies && HasActiveDailyOffer() && (old == 0 || old + count >= variables().GetMaxTankCardCount(tank))) {
    // This is a copy of the offers, so the edit takes effect only through SetDailyOffers. A tank
    // won for the first time has its offer marked bought; one that was owned and is now complete
    // has it removed.
    std::vector<ShopItem> offers = GetActiveDailyOffers();
    auto it = std::find_if(offers.begin(), offers.end(), [&](const ShopItem& o) { return o.id == tank.id; });
    if (it != offers.end()) {
      if (old > 0)
        offers.erase(it);
      else
        it->bought = true;
    }
    SetDailyOffers(offers);
  }
  SetTankCardCount(tank, old + count);
}

int PlayerDataManager::GetTankUpgradeLevel(const Tank& tank) { return TankPrefs::GetInt(Key(tank.id, "Level")); }
void PlayerDataManager::SetTankUpgradeLevel(const Tank& tank, int level) {
  TankPrefs::SetInt(Key(tank.id, "Level"), level);
  TankPrefs::Save();
}
bool PlayerDataManager::IsTankFullyUpgraded(const Tank& tank) {
  return GetTankUpgradeLevel(tank) >= variables().tankLevelMinMax.max;
}
int PlayerDataManager::GetCoinsNeededForLevelUp(const Tank& tank) {
  return variables().GetTankLevelUpCoins(tank.rarity, GetTankUpgradeLevel(tank));
}
int PlayerDataManager::GetCardsNeededForLevelUp(const Tank& tank) {
  return variables().GetTankLevelUpCards(tank.rarity, GetTankUpgradeLevel(tank));
}
int PlayerDataManager::GetCardsNeededForLevelUp(const Tank& tank, int level) {
  return variables().GetTankLevelUpCards(tank.rarity, level);
}
int PlayerDataManager::GetCardsNeededForLevelUpCumulative(const Tank& tank) {
  return variables().GetTankLevelUpCardsCumulative(tank.rarity, GetTankUpgradeLevel(tank));
}
// Compares the card count with the cumulative need up to the next level, since cards are not used
// up by earlier upgrades.
bool PlayerDataManager::CanLevelUpTank(const Tank& tank) {
  return GetCoins() >= GetCoinsNeededForLevelUp(tank) && GetTankCardCount(tank) >= GetCardsNeededForLevelUpCumulative(tank);
}

bool PlayerDataManager::BuyTankUpgrade(const Tank& tank) {
  if (IsTankFullyUpgraded(tank)) return false;
  const int coins = GetCoinsNeededForLevelUp(tank);
  const int cards = GetCardsNeededForLevelUpCumulative(tank);
  // Cards are a lifetime total, never spent: each level just needs a higher total.
  if (coins < 0 || GetCoins() < coins || GetTankCardCount(tank) < cards) return false;
  // The balance was checked above, so the result needs no test. Payment comes before the new level
  // is stored.
  TakeCoins(coins);
  const int level = GetTankUpgradeLevel(tank) + 1;
  SetTankUpgradeLevel(tank, level);
  Services::Analytics().LeveledUpTank(tank.id, level);
  const int upgrades = TankPrefs::GetInt("levelUpCount");
  // The counter stops at 15. The step from 14 to 15 reports the event, and later upgrades return
  // here, so it is sent once.
  if (upgrades > 14) return true;
  TankPrefs::SetInt("levelUpCount", upgrades + 1);
  if (upgrades + 1 > 14) Services::Analytics().Attribution(AttributionEvent::TankUpgraded, 15);
  return true;
}

// A tank is bought by paying for its next upgrade, so its level rises by one as well. The unlocked
// key is written only after that payment succeeds.
bool PlayerDataManager::BuyTank(const Tank& tank) {
  if (CanLevelUpTank(tank) && BuyTankUpgrade(tank)) {
    UnlockTank(tank);
    return true;
  }
  return false;
}

void PlayerDataManager::UnlockTank(const Tank& tank) {
  TankPrefs::SetInt(Key(tank.id, "_unlocked"), 1);
  TankPrefs::Save();
}

int PlayerDataManager::GetTankPossibleLevel(const Tank& tank) {
  return variables().GetTankPossibleLevel(tank, GetTankCardCount(tank));
}

// Only the first tank in display order that has no cards can be bought. If tanks 0 and 1 are owned
// and 2 and 4 are not, the answer is true for 2 alone; with all owned it is false for every tank.
bool PlayerDataManager::IsTankBuyableWithCoins(const Tank& tank) {
  for (size_t i = 0; i < variables().tankOrder.size(); ++i) {
    const Tank* t = variables().GetTank(static_cast<int>(i));
    if (t && GetTankCardCount(*t) <= 0) return t->id == tank.id;
  }
  return false;
}

// The three rarities are present even when their lists are empty. The pointers lead into
// variables().tanks and hold only while that vector is unchanged.
TanksByRarity PlayerDataManager::GetNonMaxedTanks() {
  TanksByRarity out{{Rarity::Common, {}}, {Rarity::Rare, {}}, {Rarity::Epic, {}}};
  for (const Tank& t : variables().tanks)
    if (!HasAllTankCards(t)) out[t.rarity].push_back(&t);
  return out;
}

// Leaves out complete tanks too, since it filters the list of unfinished ones. GetTanksWithNoCards
// gives the other half of that list.
TanksByRarity PlayerDataManager::GetTanksWithOwnedCards() {
  TanksByRarity out = GetNonMaxedTanks();
  for (auto& [rarity, list] : out)
    std::erase_if(list, [](const Tank* t) { return GetTankCardCount(*t) <= 0; });
  return out;
}

TanksByRarity PlayerDataManager::GetTanksWithNoCards() {
  TanksByRarity out = GetNonMaxedTanks();
  for (auto& [rarity, list] : out)
    std::erase_if(list, [](const Tank* t) { return GetTankCardCount(*t) > 0; });
  return out;
}

int PlayerDataManager::GetSelectedTank() { return TankPrefs::GetInt("selectedTank"); }
void PlayerDataManager::SetSelectedTank(int displayIndex) { TankPrefs::SetInt("selectedTank", displayIndex); }

// ---------------------------------------------------------------- skins

int PlayerDataManager::GetSelectedSkin(const Tank& tank) { return TankPrefs::GetInt(Key(tank.id, "_selectedSkin")); }
void PlayerDataManager::SetSelectedSkin(const Tank& tank, int skin) { TankPrefs::SetInt(Key(tank.id, "_selectedSkin"), skin); }
bool PlayerDataManager::SkinLocked(const Tank& tank, int skin) { return TankPrefs::GetInt(SkinKey(tank.id, skin)) == 0; }

// Accepts null so that a lookup result can be passed straight in. With save false the caller has
// to save later, which helps when several skins are unlocked in a row.
void PlayerDataManager::UnlockSkin(const Tank* tank, int skin, bool save) {
  if (!tank) return;
  TankPrefs::SetInt(SkinKey(tank->id, skin), 1);
  if (save) TankPrefs::Save();
}

// The index is checked before it is used and before coins are taken. TakeCoins refuses a price
// above the balance, and then nothing is unlocked.
bool PlayerDataManager::BuySkin(const Tank& tank, int skinIndex) {
  if (skinIndex < 0 || skinIndex >= static_cast<int>(tank.tankSkins.size())) return false;
  const TankSkin& paint = tank.tankSkins[static_cast<size_t>(skinIndex)];
  if (!TakeCoins(paint.price)) return false;
  Services::Analytics().BoughtWithSoftCurrency("skin", paint.name, paint.price);
  UnlockSkin(&tank, skinIndex, true);
  return true;
}

// ---------------------------------------------------------------- boosters

int PlayerDataManager::GetBoosterLevel(std::string_view id) { return TankPrefs::GetInt(Key(id, "Level")); }
int PlayerDataManager::GetBoosterCardCount(std::string_view id) { return TankPrefs::GetInt(Key(id, "Count")); }

Booster PlayerDataManager::GetBooster(std::string_view id, int level, int count) {
  const Variables& v = variables();
  Booster b = v.GetBooster(id);
  b.Level = level;
  b.Count = count;
  // The two thresholds frame the current level, as for a progress bar. A next threshold of -1
  // means there is no further level and sets MaxLevel.
  b.NextLevelCount = v.GetBoosterCardCountNextLevel(level);
  b.ThisLevelCount = v.GetBoosterCardCountNextLevel(level - 1);
  b.MaxLevel = b.NextLevelCount == -1;
  b.MaxCount = v.GetBoosterCardCountMax();
  return b;
}

// Returns a shared entry per id, refreshed from the save on each call. References stay valid as
// the map grows, but a later call with the same id overwrites the contents, so copy the booster to
// keep its old values.
Booster& PlayerDataManager::GetBooster(std::string_view id) {
  static std::map<std::string, Booster, std::less<>> shared;
  auto it = shared.find(id);
  if (it == shared.end()) it = shared.emplace(std::string(id), Booster{}).first;
  it->second = GetBooster(id, GetBoosterLevel(id), GetBoosterCardCount(id));
  return it->second;
}

std::vector<Booster> PlayerDataManager::GetTankBoosters(const Tank& tank) {
  std::vector<Booster> out;
  for (const std::string& id : tank.boosters) out.push_back(GetBooster(id));
  return out;
}

// Collects boosters that can still take cards, from tanks with at least one card. An id listed by
// two owned tanks appears twice.
std::vector<Booster> PlayerDataManager::GetBoostersForOwnedTanks() {
  std::vector<Booster> out;
  const int max = variables().GetBoosterCardCountMax();
  for (const Tank& t : variables().tanks) {
    if (GetTankCardCount(t) <= 0) continue;
    for (const std::string& id : t.boosters)
      if (GetBoosterCardCount(id) < max) out.push_back(GetBooster(id));
  }
  return out;
}

void PlayerDataManager::AddBoosterLevel(std::string_view id) {
  // The last index of the card table is the highest level: ten entries allow levels 0 to 9.
  const int cap = static_cast<int>(variables().boosterCardsPerLevelUp.size()) - 1;
  TankPrefs::SetInt(Key(id, "Level"), std::min(GetBoosterLevel(id) + 1, cap));
}

bool PlayerDataManager::CanLevelUpBooster(std::string_view id) { return CanLevelUpBooster(GetBooster(id)); }

// Uses only the id of the given booster and reads level and count from the save, so an outdated
// copy still gives a current answer. A negative requirement means there is no next level.
bool PlayerDataManager::CanLevelUpBooster(const Booster& booster) {
  const Variables& v = variables();
  const int level = GetBoosterLevel(booster.id);
  const int next = v.GetBoosterCardCountNextLevel(level);
  return level + 1 < static_cast<int>(v.boosterLevelUpCosts.size()) && next >= 0 &&
         GetBoosterCardCount(booster.id) >= next;
}

bool PlayerDataManager::BuyBooster(std::string_view id) {
  const Variables& v = variables();
  const int level = GetBoosterLevel(id);
  if (level + 1 >= static_cast<int>(v.boosterLevelUpCosts.size())) return false;
  if (GetBoosterCardCount(id) < v.GetBoosterCardCountNextLevel(level)) return false;
  const int price = v.GetBoosterLevelUpPriceForNextLevel(level);
  // Payment is the last condition, so a purchase refused for its level or cards costs nothing.
  if (price < 0 || !TakeCoins(price)) return false;
  AddBoosterLevel(id);
  TankPrefs::Save();
  Services::Analytics().BoughtWithSoftCurrency("booster", id, price);
  // Here level is still the one before the upgrade, so the difference is the card step just
  // completed: thresholds of 10 and 4 report 6.
  Services::Analytics().BoosterUpgraded(id, v.GetBoosterCardCountNextLevel(level) - v.GetBoosterCardCountNextLevel(level - 1));
  return true;
}

void PlayerDataManager::AddBoosterCards(std::string_view id, int count) {
  const int old = GetBoosterCardCount(id);
  // The first cards mark the booster as unseen. This has to use the old count, before the new one
  // is stored.
  if (old == 0) SetBoosterSeen(id, 0);
  // Cards above the maximum are dropped, while the analytics call below still gets the full count.
  TankPrefs::SetInt(Key(id, "Count"), std::min(old + count, variables().GetBoosterCardCountMax()));
  Services::Analytics().BoosterCardsRewarded(id, count);
}

void PlayerDataManager::SetBoosterSeen(std::string_view id, int value) { TankPrefs::SetInt(Key(id, "Seen"), value); }
// The default of 1 makes a booster that was never won count as seen, so only AddBoosterCards turns
// it into an unseen one.
bool PlayerDataManager::GetBoosterSeen(std::string_view id) { return TankPrefs::GetInt(Key(id, "Seen"), 1) == 1; }

std::string PlayerDataManager::GetSelectedBoosterId(const Tank& tank) {
  return TankPrefs::GetString(Key(tank.id, "selectedBooster"), "");
}
Booster& PlayerDataManager::GetSelectedBooster(const Tank& tank) { return GetBooster(GetSelectedBoosterId(tank)); }

// Needs an owned tank and a booster with cards. False also means that the booster was already
// selected, so it is not always an error. A caller that wants the choice kept at once has to save.
bool PlayerDataManager::SetSelectedBooster(const Tank& tank, std::string_view boosterId) {
  if (GetTankCardCount(tank) <= 0 || GetBoosterCardCount(boosterId) <= 0) return false;
  const Booster& current = GetSelectedBooster(tank);
  if (current.type != BoosterGameplayType::None && current.id == boosterId) return false;
  TankPrefs::SetString(Key(tank.id, "selectedBooster"), std::string(boosterId));
  return true;
}

// ---------------------------------------------------------------- card rewards

void PlayerDataManager::AddChestRewards(const ChestRewards& rewards) {
  for (const Card& card : rewards.cards) {
    if (card.type == CardType::TankCard)
      AddTankCards(card.id, card.count);
    else if (card.type == CardType::BoosterCard)
      AddBoosterCards(card.id, card.count);
  }
  if (rewards.gems > 0) {
    // Coins wait without a save here because AddGems sends everything in one cloud save. Without
    // gems, the coin call in the other branch does it.
    AddCoins(rewards.coins, false, false);
    AddGems(rewards.gems, true);
  } else {
    AddCoins(rewards.coins, true, true);
  }
}

// ---------------------------------------------------------------- experience, rating, streaks

int PlayerDataManager::GetXP() { return TankPrefs::GetInt("xp"); }

void PlayerDataManager::AddXP(int add) {
  const int xp = GetXP() + add;
  TankPrefs::SetInt("xp", xp);
  TankPrefs::SaveAtEndOfFrame();
  // Goes through every rank up to the new total, not just one reached now, so earlier achievements
  // are reported again on each gain.
  for (const Rank& rank : variables().GetRanksUntil(xp))
    Services::Platform().ReportAchievement(TankAchievement::GetAchievement(static_cast<AchievementID>(rank.achievement)));
}

int PlayerDataManager::GetRating(GameMode mode) {
  return TankPrefs::GetInt(mode == GameMode::Arena2v2 ? "rating2v2" : "rating");
}

namespace {
const char* RatingKeyForWrite(GameMode mode) { return mode == GameMode::Arena ? "rating" : "rating2v2"; }
}  // namespace

// Uses the win value of the rank held before the match and stops at the maximum: with a limit of
// 5000, 4990 plus 30 gives 5000.
void PlayerDataManager::AddWinRating(GameMode mode) {
  const int rating = GetRating(mode);
  TankPrefs::SetInt(RatingKeyForWrite(mode),
                    std::min(variables().GetMaxTrophies(), rating + variables().GetRankStats(rating).winTrophies));
}

// A loss can't take the rating below 0: 10 minus 25 gives 0.
void PlayerDataManager::AddLoseRating(GameMode mode) {
  const int rating = GetRating(mode);
  TankPrefs::SetInt(RatingKeyForWrite(mode), std::max(0, rating - variables().GetRankStats(rating).loseTrophies));
}

// The bonus depends on the streak stored at this moment. To count the current win,
// AdvanceWinStreak has to run first.
void PlayerDataManager::AddWinStreakRating(GameMode mode) {
  const int rating = GetRating(mode);
  TankPrefs::SetInt(RatingKeyForWrite(mode),
                    std::min(variables().GetMaxTrophies(), rating + variables().GetWinStreakBonus(GetWinStreak(mode))));
}

int PlayerDataManager::GetWinStreak(GameMode mode) {
  const char* key = WinStreakKey(mode, false);
  return key ? TankPrefs::GetInt(key) : 0;
}
int PlayerDataManager::GetBestWinStreak(GameMode mode) {
  const char* key = WinStreakKey(mode, true);
  return key ? TankPrefs::GetInt(key) : 0;
}
void PlayerDataManager::SetWinStreak(GameMode mode, int streak) {
  if (const char* key = WinStreakKey(mode, false)) TankPrefs::SetInt(key, std::max(0, streak));
}
void PlayerDataManager::SetBestWinStreak(GameMode mode, int streak) {
  if (const char* key = WinStreakKey(mode, true)) TankPrefs::SetInt(key, std::max(0, streak));
}
void PlayerDataManager::ResetWinStreak(GameMode mode) { SetWinStreak(mode, 0); }
// The best streak changes only when the new one passes it: with a best of 7, going from 4 to 5
// leaves it at 7.
void PlayerDataManager::AdvanceWinStreak(GameMode mode) {
  const int streak = GetWinStreak(mode) + 1;
  SetWinStreak(mode, streak);
  if (streak > GetBestWinStreak(mode)) SetBestWinStreak(mode, streak);
}

int PlayerDataManager::GetLeaderboardScore(LeaderboardID lid) {
  return TankPrefs::GetInt(TankLeaderboard::GetLeaderboard(lid));
}

// Stores only a higher score, but reports the best in either case. With 900 stored, a score of 700
// changes nothing and 900 is sent again.
void PlayerDataManager::SetLeaderboardScore(LeaderboardID lid, int highscore) {
  const std::string& key = TankLeaderboard::GetLeaderboard(lid);
  const int stored = TankPrefs::GetInt(key);
  if (stored < highscore) TankPrefs::SetInt(key, highscore);
  const int best = std::max(highscore, stored);
  for (const ScoreAchievement& a : variables().GetScoreAchievements(best))
    Services::Platform().ReportAchievement(TankAchievement::GetAchievement(static_cast<AchievementID>(a.achievement)));
  Services::Platform().ReportLeaderboardScore(key, best);
}

// ---------------------------------------------------------------- mode, level and session

namespace {
// Keeps a stored level inside the current table: with 10 levels, 12 becomes 9. An empty table
// gives 0, which is then no valid index.
int ClampLevel(int level) {
  const int count = static_cast<int>(PlayerDataManager::variables().levels.size());
  return std::clamp(level, 0, std::max(0, count - 1));
}
}  // namespace

// Adventure has its own key, the one GetCurrentAdventureLevel also reads. The other modes share
// "selectedLevel".
int PlayerDataManager::GetSelectedLevel(GameMode mode) {
  return ClampLevel(TankPrefs::GetInt(mode == GameMode::Adventure ? "currentLevel" : "selectedLevel"));
}
void PlayerDataManager::SetSelectedLevel(int level, GameMode mode) {
  TankPrefs::SetInt(mode == GameMode::Adventure ? "currentLevel" : "selectedLevel", ClampLevel(level));
}
int PlayerDataManager::GetCurrentAdventureLevel() { return ClampLevel(TankPrefs::GetInt("currentLevel")); }
void PlayerDataManager::SetCurrentAdventureLevel(int level) { TankPrefs::SetInt("currentLevel", ClampLevel(level)); }
int PlayerDataManager::GetCurrentStage() { return TankPrefs::GetInt("currentStage"); }
void PlayerDataManager::SetCurrentStage(int stage) { TankPrefs::SetInt("currentStage", stage); }
// A level without a stored value counts as locked, which is why startup unlocks level 0.
bool PlayerDataManager::LevelLocked(int level) { return TankPrefs::GetInt("level" + std::to_string(level) + "Unlocked") == 0; }
void PlayerDataManager::UnlockLevel(int level) {
  TankPrefs::SetInt("level" + std::to_string(level) + "Unlocked", 1);
  TankPrefs::Save();
}

int PlayerDataManager::GetSessionCount() { return TankPrefs::GetInt("sessionCount"); }
void PlayerDataManager::SetSessionCount() { TankPrefs::SetInt("sessionCount", GetSessionCount() + 1); }
int PlayerDataManager::GetPvpGamesPlayedCount() { return TankPrefs::GetInt("pvpGameCount"); }
void PlayerDataManager::PvpGamePlayed() { TankPrefs::SetInt("pvpGameCount", GetPvpGamesPlayedCount() + 1); }

void PlayerDataManager::CheckAndSetPlayedDays() {
  const DateTime today = GameClock::Today();
  // Without a readable last day, yesterday stands in, so the first call counts today. Further
  // calls on the same day leave the count alone.
  const DateTime last = DateTime::ParseGeneral(TankPrefs::GetString("lastDayPlayed")).value_or(today.AddDays(-1));
  if (last.Date() != today) TankPrefs::SetInt("playedDays", TankPrefs::GetInt("playedDays") + 1);
  TankPrefs::SetString("lastDayPlayed", today.ToGeneralString());
}

std::string PlayerDataManager::GetCountryCode() { return TankPrefs::GetString("countryCode", ""); }
void PlayerDataManager::SetCountryCode(std::string code) { TankPrefs::SetString("countryCode", std::move(code)); }

void PlayerDataManager::FetchCountryCode() {
  // A stored code ends the call here. After a failed request nothing is stored, so the next call
  // asks again.
  if (!GetCountryCode().empty()) return;
  Services::FrontEnd().FetchCountryCode([](bool ok, std::string code) {
    if (!ok) return;
    SetCountryCode(std::move(code));
    TankPrefs::SaveAtEndOfFrame();
  });
}

void PlayerDataManager::DeauthenticateGooglePlay() {
  // The sign-out mark goes to the device settings, not to the player's save. Clearing the two
  // cloud flags makes the cloud state count as neither fetched nor synced.
  DeviceSettings::SetInt("explicitSignOut", 1);
  TankPrefs::SetHasCloudBeenFetched(false);
  TankPrefs::SetCloudSyncComplete(false);
}

}  // namespace vt
