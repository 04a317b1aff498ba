/*
 * Gives the game its shared enums and turns their values into text, and text or plain integers
 * back into checked values. Each enum is paired with an EnumInfo specialization that holds its
 * lowest value and its names in value order, and the templates at the end work from that pair
 * alone. The values of an enum must therefore run without gaps, in the same order as its names.
 * EnumInfo itself is only declared, so using a helper on an enum without a table fails to compile.
 * Everything is constexpr and no state is kept.
 */
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace vt {

/// Name tables of the shared enums, for JSON and logs: `names[i]` is the value `first + i`.
template <class E>
struct EnumInfo;

/// The five game modes; `Count` is the number of modes.
enum class GameMode : int {
  Adventure = 0,
  Arena = 1,
  Arena2v2 = 2,
  BossRush = 3,
  Classic = 4,
  // Not a mode and not in the name table: EnumName gives an empty view for it and ParseEnum finds
  // no "Count". A new mode goes before it, so that it stays one past the last mode, and needs a
  // name at the matching index.
  Count = 5
};

template <>
struct EnumInfo<GameMode> {
  static constexpr int first = 0;
  // Position is the only link between a name and its enumerator, so swapping two entries still
  // compiles but renames both values. Too many entries for the declared size fail to compile,
  // while too few leave empty views at the end.
  static constexpr std::array<std::string_view, 5> names = {
      "Adventure", "Arena", "Arena2v2", "BossRush", "Classic"};
};

/// The two currencies.
enum class CurrencyType : int {
  // The default of TransactionCost, so a default-built price is 0 coins.
  Coins = 0,
  Gems = 1
};

template <>
struct EnumInfo<CurrencyType> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 2> names = {
      "Coins", "Gems"};
};

/// Rarity of tanks, boosters, cards and chests.
enum class Rarity : int {
  // The numbers rise with rarity, but the chest fallback does not simply count down:
  // GetRaritiesOrderedPriorityLow gives Rare, Common, Epic for Rare.
  Common = 0,
  Rare = 1,
  Epic = 2
};

template <>
struct EnumInfo<Rarity> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 3> names = {
      "Common", "Rare", "Epic"};
};

/// What a card stack is.
enum class CardType : int {
  // A fresh Card starts with this type while a Collectible starts as TankCard; CreateCards copies
  // the collectible's type over the card's default.
  BoosterCard = 0,
  TankCard = 1,
  Coins = 2,
  Gems = 3
};

template <>
struct EnumInfo<CardType> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 4> names = {
      "BoosterCard", "TankCard", "Coins", "Gems"};
};

/// What a shop entry sells.
enum class ShopItemType : int {
  // The numbering differs from CardType although some names are shared: TankCard is 3 here and 1
  // there, and a 3 cast to CardType would be Gems. Map between the two case by case, never by
  // number.
  Chest = 0,
  Coin = 1,
  Gem = 2,
  TankCard = 3,
  BoosterCard = 4,
  PremiumCard = 5
};

template <>
struct EnumInfo<ShopItemType> {
  static constexpr int first = 0;
  // Coin and Gem are singular here but plural in CurrencyType and CardType, so
  // ParseEnum<ShopItemType>("Coins") finds nothing.
  static constexpr std::array<std::string_view, 6> names = {
      "Chest", "Coin", "Gem", "TankCard", "BoosterCard", "PremiumCard"};
};

/// The seven weapon kinds; `Small` is the machine gun.
enum class BulletType : int {
  // The default of BulletDefinition, so a definition whose type is left unset is a cannon.
  Cannon = 0,
  Flame = 1,
  Small = 2,
  Grenade = 3,
  Missile = 4,
  Lightning = 5,
  Laser = 6
};

template <>
struct EnumInfo<BulletType> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 7> names = {
      "Cannon", "Flame", "Small", "Grenade", "Missile", "Lightning", "Laser"};
};

/// What a booster does in play.
enum class BoosterGameplayType : int {
  // The default of a Booster record, which marks one that has been given no effect.
  None = 0,
  Airstrike = 1,
  RepairKit = 2,
  CircleSaw = 3,
  Shockwave = 4,
  Mine = 5,
  ForceField = 6
};

template <>
struct EnumInfo<BoosterGameplayType> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 7> names = {
      "None", "Airstrike", "RepairKit", "CircleSaw", "Shockwave", "Mine", "ForceField"};
};

/// Active boosters are pressed by the player; passive ones work by themselves.
enum class BoosterGameplayActivation : int {
  Active = 0,
  Passive = 1
};

template <>
struct EnumInfo<BoosterGameplayActivation> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 2> names = {
      "Active", "Passive"};
};

/// The nine player tanks; tank ids are "tank" + the number.
enum class PlayerTankType : int {
  // Because tank ids carry these numbers, renumbering a tank would point its id at a different
  // one.
  Cobra = 0,
  Joker = 1,
  Titan = 2,
  Phoenix = 3,
  Reaper = 4,
  Barracuda = 5,
  Tesla = 6,
  Mammoth = 7,
  Arachno = 8
};

template <>
struct EnumInfo<PlayerTankType> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 9> names = {
      "Cobra", "Joker", "Titan", "Phoenix", "Reaper", "Barracuda", "Tesla", "Mammoth",
      "Arachno"};
};

/// Which progress chest a point goes to.
enum class ChestProgressionType : int {
  Pvp = 0,
  // The same word has other numbers elsewhere: 0 in GameMode and 6 in LeaderboardID, so a cast
  // between these enums changes the meaning.
  Adventure = 1
};

template <>
struct EnumInfo<ChestProgressionType> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 2> names = {
      "Pvp", "Adventure"};
};

/// Headgear of the drivers of a level.
enum class HatType : int {
  Normal = 0,
  Space = 1
};

template <>
struct EnumInfo<HatType> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 2> names = {
      "Normal", "Space"};
};

/// How a piece of scrap goes away.
enum class ScrapMode : int {
  Normal = 0,
  FadeOnCollision = 1,
  FadeImmediate = 2
};

template <>
struct EnumInfo<ScrapMode> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 3> names = {
      "Normal", "FadeOnCollision", "FadeImmediate"};
};

/// Machine-gun phases: warm-up, firing, cooling.
enum class SmallBulletState : int {
  Starting = 0,
  Shooting = 1,
  Cooldown = 2
};

// Covers only this namespace-level enum. Weapon declares a nested enum of the same name and
// values, which is a separate type without a table; inside Weapon the plain name means the nested
// one.
template <>
struct EnumInfo<SmallBulletState> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 3> names = {
      "Starting", "Shooting", "Cooldown"};
};

/// Platform achievements (34). Ranks, score thresholds, bosses, win streaks and the
/// four garage milestones unlock them.
enum class AchievementID : int {
  // The configuration records keep achievements as plain ints that start at 0, so a record without
  // an achievement reads as None.
  None = 0,
  Corporal = 1,
  Sergeant = 2,
  StaffSergeant = 3,
  MasterSergeant = 4,
  Lieutenant = 5,
  Captain = 6,
  Major = 7,
  Colonel = 8,
  General = 9,
  Score1000 = 10,
  Score5000 = 11,
  Score10000 = 12,
  Score25000 = 13,
  Score50000 = 14,
  Score100000 = 15,
  GiantSlayer = 16,
  InfernoQuencher = 17,
  HydraHunter = 18,
  SpiderSquasher = 19,
  GunshipDowner = 20,
  ColossusBreaker = 21,
  ArenaStreak3 = 22,
  ArenaStreak5 = 23,
  ArenaStreak10 = 24,
  TeamStreak3 = 25,
  TeamStreak5 = 26,
  TeamStreak10 = 27,
  AllArmor = 28,
  AllGun = 29,
  AllEngine = 30,
  AllOneTank = 31,
  // Numbered after the streak and garage entries, not next to General at 9, so the values give no
  // order of merit.
  Marshal = 32,
  EliteTrooper = 33
};

template <>
struct EnumInfo<AchievementID> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 34> names = {
      "None", "Corporal", "Sergeant", "StaffSergeant", "MasterSergeant", "Lieutenant", "Captain", "Major",
      "Colonel", "General", "Score1000", "Score5000", "Score10000", "Score25000", "Score50000", "Score100000",
      "GiantSlayer", "InfernoQuencher", "HydraHunter", "SpiderSquasher", "GunshipDowner", "ColossusBreaker", "ArenaStreak3", "ArenaStreak5",
      "ArenaStreak10", "TeamStreak3", "TeamStreak5", "TeamStreak10", "AllArmor", "AllGun", "AllEngine", "AllOneTank",
      "Marshal", "EliteTrooper"};
};

/// Platform leaderboards: one per level, boss rush and the adventure total.
enum class LeaderboardID : int {
  // Zero is a real leaderboard, unlike None in AchievementID: a Level whose leaderboard is left at
  // its default of 0 refers to this one.
  MidsummerSiege = 0,
  WinterWar = 1,
  Desert = 2,
  Jungle = 3,
  Moon = 4,
  BossRush = 5,
  Adventure = 6
};

template <>
struct EnumInfo<LeaderboardID> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 7> names = {
      "MidsummerSiege", "WinterWar", "Desert", "Jungle", "Moon", "BossRush", "Adventure"};
};

/// Two-letter country codes, ordered by country name (AF = 0 … ZW = 249).
enum class CountryCode : int {
  // clang-format off
  AF, AX, AL, DZ, AS, AD, AO, AI, AQ, AG, AR, AM, AW, AU, AT, AZ,
  // Values are implicit and each full row holds 16 codes, so this row starts at 16 and the last
  // one, at VU, starts at 240. Inserting or removing a code shifts all that follow.
  BS, BH, BD, BB, BY, BE, BZ, BJ, BM, BT, BO, BQ, BA, BW, BV, BR,
  IO, BN, BG, BF, BI, CV, KH, CM, CA, KY, CF, TD, CL, CN, CX, CC,
  CO, KM, CG, CD, CK, CR, CI, HR, CU, CW, CY, CZ, DK, DJ, DM, DO,
  EC, EG, SV, GQ, ER, EE, SZ, ET, FK, FO, FJ, FI, FR, GF, PF, TF,
  GA, GM, GE, DE, GH, GI, GR, GL, GD, GP, GU, GT, GG, GN, GW, GY,
  HT, HM, VA, HN, HK, HU, IS, IN, ID, IR, IQ, IE, IM, IL, IT, JM,
  JP, JE, JO, KZ, KE, KI, KP, KR, XK, KW, KG, LA, LV, LB, LS, LR,
  LY, LI, LT, LU, MO, MG, MW, MY, MV, ML, MT, MH, MQ, MR, MU, YT,
  MX, FM, MD, MC, MN, ME, MS, MA, MZ, MM, NA, NR, NP, NL, NC, NZ,
  NI, NE, NG, NU, NF, MK, MP, NO, OM, PK, PW, PS, PA, PG, PY, PE,
  PH, PN, PL, PT, PR, QA, RE, RO, RU, RW, BL, SH, KN, LC, MF, PM,
  VC, WS, SM, ST, SA, SN, RS, SC, SL, SG, SX, SK, SI, SB, SO, ZA,
  GS, SS, ES, LK, SD, SR, SJ, SE, CH, SY, TW, TJ, TZ, TH, TL, TG,
  TK, TO, TT, TN, TR, TM, TC, TV, UG, UA, AE, GB, US, UM, UY, UZ,
  VU, VE, VN, VG, VI, WF, EH, YE, ZM, ZW
  // clang-format on
};

template <>
struct EnumInfo<CountryCode> {
  static constexpr int first = 0;
  // Must keep the exact order of the enumerators. FlagData::GetFlag parses a code here and uses
  // the value as an index into its flag list, so that list depends on the same order.
  static constexpr std::array<std::string_view, 250> names = {
      "AF", "AX", "AL", "DZ", "AS", "AD", "AO", "AI", "AQ", "AG", "AR", "AM", "AW", "AU", "AT", "AZ",
      "BS", "BH", "BD", "BB", "BY", "BE", "BZ", "BJ", "BM", "BT", "BO", "BQ", "BA", "BW", "BV", "BR",
      "IO", "BN", "BG", "BF", "BI", "CV", "KH", "CM", "CA", "KY", "CF", "TD", "CL", "CN", "CX", "CC",
      "CO", "KM", "CG", "CD", "CK", "CR", "CI", "HR", "CU", "CW", "CY", "CZ", "DK", "DJ", "DM", "DO",
      "EC", "EG", "SV", "GQ", "ER", "EE", "SZ", "ET", "FK", "FO", "FJ", "FI", "FR", "GF", "PF", "TF",
      "GA", "GM", "GE", "DE", "GH", "GI", "GR", "GL", "GD", "GP", "GU", "GT", "GG", "GN", "GW", "GY",
      "HT", "HM", "VA", "HN", "HK", "HU", "IS", "IN", "ID", "IR", "IQ", "IE", "IM", "IL", "IT", "JM",
      "JP", "JE", "JO", "KZ", "KE", "KI", "KP", "KR", "XK", "KW", "KG", "LA", "LV", "LB", "LS", "LR",
      "LY", "LI", "LT", "LU", "MO", "MG", "MW", "MY", "MV", "ML", "MT", "MH", "MQ", "MR", "MU", "YT",
      "MX", "FM", "MD", "MC", "MN", "ME", "MS", "MA", "MZ", "MM", "NA", "NR", "NP", "NL", "NC", "NZ",
      "NI", "NE", "NG", "NU", "NF", "MK", "MP", "NO", "OM", "PK", "PW", "PS", "PA", "PG", "PY", "PE",
      "PH", "PN", "PL", "PT", "PR", "QA", "RE", "RO", "RU", "RW", "BL", "SH", "KN", "LC", "MF", "PM",
      "VC", "WS", "SM", "ST", "SA", "SN", "RS", "SC", "SL", "SG", "SX", "SK", "SI", "SB", "SO", "ZA",
      "GS", "SS", "ES", "LK", "SD", "SR", "SJ", "SE", "CH", "SY", "TW", "TJ", "TZ", "TH", "TL", "TG",
      "TK", "TO", "TT", "TN", "TR", "TM", "TC", "TV", "UG", "UA", "AE", "GB", "US", "UM", "UY", "UZ",
      "VU", "VE", "VN", "VG", "VI", "WF", "EH", "YE", "ZM", "ZW"};
};

/// Result codes of the backend.
enum class BackendError : int {
  // A scoped enum does not convert to bool, so success is tested by comparing with Ok.
  Ok = 0,
  UnknownError = 1,
  RequestNeedsAuthentication = 2,
  InvalidToken = 3,
  NoChallengeFound = 4,
  Exception = 5,
  DataNotFound = 6
};

template <>
struct EnumInfo<BackendError> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 7> names = {
      "Ok", "UnknownError", "RequestNeedsAuthentication", "InvalidToken", "NoChallengeFound", "Exception", "DataNotFound"};
};

/// Where a video ad is shown.
enum class VideoAdPlacement : int {
  Interstitial = 0,
  Upgrade = 1,
  BoosterUpgrade = 2,
  Revive = 3,
  GarageCoinBonus = 4,
  PromoPlacement = 5,
  PromoPlacementWithAds = 6,
  DailyChest = 7
};

template <>
struct EnumInfo<VideoAdPlacement> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 8> names = {
      "Interstitial", "Upgrade", "BoosterUpgrade", "Revive", "GarageCoinBonus", "PromoPlacement", "PromoPlacementWithAds", "DailyChest"};
};

/// Arena sides; `Left` is the player's.
enum class Team : int {
  // Not interchangeable with Direction, where Left is −1 and 0 means Stationary.
  Left = 0,
  Right = 1
};

template <>
struct EnumInfo<Team> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 2> names = {
      "Left", "Right"};
};

/// Horizontal movement: −1, 0, +1.
enum class Direction : int {
  Left = -1,
  Stationary = 0,
  Right = 1
};

template <>
struct EnumInfo<Direction> {
  // The one table here that does not start at 0. The helpers subtract it to get an index: Left is
  // −1 − (−1) = 0 and Right is 1 − (−1) = 2.
  static constexpr int first = -1;
  static constexpr std::array<std::string_view, 3> names = {
      "Left", "Stationary", "Right"};
};

/// Number of named values of an enum.
template <class E>
constexpr int EnumCount() { return static_cast<int>(EnumInfo<E>::names.size()); }

/// True when the integer is a named value of the enum.
template <class E>
constexpr bool IsEnumValue(int value) {
  // The upper bound is exclusive. For Direction the range is −1 up to but not including −1 + 3 =
  // 2, so 1 passes and 2 fails. Gaps are not detected, as only the two ends are checked.
  return value >= EnumInfo<E>::first && value < EnumInfo<E>::first + EnumCount<E>();
}

/// The name of a value; empty for a value without a name.
template <class E>
constexpr std::string_view EnumName(E value) {
  // An enum variable can hold a number that has no enumerator, for instance after a cast from a
  // stored int, so the value is checked as an integer before it is used as an index.
  int v = static_cast<int>(value);
  // The names are string literals, so the view stays valid for the whole run. The empty view has a
  // null data pointer; check for empty before handing data() to a C function.
  return IsEnumValue<E>(v) ? EnumInfo<E>::names[v - EnumInfo<E>::first] : std::string_view{};
}

/// The value of a name (exact, case-sensitive), or none.
template <class E>
constexpr std::optional<E> ParseEnum(std::string_view name) {
  // A linear scan in which the first match wins, at most 250 comparisons for a country code. The
  // index is shifted back by `first`: "Right" is found at 2 in Direction and becomes 2 + (−1) = 1.
  for (int i = 0; i < EnumCount<E>(); ++i)
    if (EnumInfo<E>::names[i] == name) return static_cast<E>(i + EnumInfo<E>::first);
  // Reached for wrong case too: "us" is not "US". Callers need their own fallback, as GetFlag has
  // with its unknown flag.
  return std::nullopt;
}

// Boss rush, adventure and classic all give false, and so does Count.
constexpr bool IsArena(GameMode mode) { return mode == GameMode::Arena || mode == GameMode::Arena2v2; }

// Checks the declared table lengths, so a change of size has to be made here as well.
static_assert(EnumCount<AchievementID>() == 34 && EnumCount<LeaderboardID>() == 7);
// Checks both sides: a code added only to the enum moves ZW to 250, and one added only to the
// table makes its length 251. Either stops the build, but two swapped names would pass.
static_assert(EnumCount<CountryCode>() == 250 && static_cast<int>(CountryCode::ZW) == 249);

}  // namespace vt
