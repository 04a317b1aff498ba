/*
 * Pins the numbers behind the enums and checks the conversion between values and names. EnumName
 * and ParseEnum undo each other for known values; a value without a name gives an empty string,
 * and an unknown name gives nullopt, so callers can tell bad input without an exception.
 */
#include "game/core/enums.h"

#include <gtest/gtest.h>

#include <set>

namespace vt {
namespace {

TEST(Enums, ValuesAreTheAgreedNumbers) {
  EXPECT_EQ(static_cast<int>(GameMode::Classic), 4);
  EXPECT_EQ(static_cast<int>(GameMode::Count), 5);
  EXPECT_EQ(static_cast<int>(BulletType::Laser), 6);
  EXPECT_EQ(static_cast<int>(BoosterGameplayType::ForceField), 6);
  EXPECT_EQ(static_cast<int>(PlayerTankType::Arachno), 8);
  EXPECT_EQ(static_cast<int>(ShopItemType::PremiumCard), 5);
  EXPECT_EQ(static_cast<int>(AchievementID::EliteTrooper), 33);
  EXPECT_EQ(static_cast<int>(LeaderboardID::Adventure), 6);
  EXPECT_EQ(static_cast<int>(BackendError::DataNotFound), 6);
  EXPECT_EQ(static_cast<int>(VideoAdPlacement::DailyChest), 7);
  EXPECT_EQ(static_cast<int>(Direction::Left), -1);
  EXPECT_EQ(static_cast<int>(Direction::Right), 1);
  EXPECT_EQ(static_cast<int>(CountryCode::AF), 0);
  // Pinning both AF and ZW catches a country added or dropped between them, because ZW would move
  // away from 249.
  EXPECT_EQ(static_cast<int>(CountryCode::ZW), 249);
}

TEST(Enums, NamesRoundTripAndUnknownNamesAreRefused) {
  EXPECT_EQ(EnumName(Rarity::Epic), "Epic");
  EXPECT_EQ(ParseEnum<Rarity>("Rare"), Rarity::Rare);
  EXPECT_EQ(ParseEnum<Rarity>("rare"), std::nullopt);  // names are exact
  // Count is a size marker and not a mode, so its name must not parse.
  EXPECT_EQ(ParseEnum<GameMode>("Count"), std::nullopt);
  EXPECT_EQ(ParseEnum<Direction>("Left"), Direction::Left);
  EXPECT_EQ(EnumName(Direction::Stationary), "Stationary");
  EXPECT_EQ(EnumName(static_cast<Rarity>(7)), "");
  EXPECT_EQ(ParseEnum<CountryCode>("DE"), CountryCode::DE);
  EXPECT_EQ(ParseEnum<CountryCode>("XX"), std::nullopt);
  EXPECT_TRUE(IsArena(GameMode::Arena2v2));
  EXPECT_FALSE(IsArena(GameMode::BossRush));
}

TEST(Enums, EveryCountryCodeIsTwoCapitalLettersAndUnique) {
  std::set<std::string_view> seen;
  // The loop casts running numbers to codes, so it also proves that the values have no gaps: a gap
  // would give an empty name and fail the size check.
  for (int i = 0; i < EnumCount<CountryCode>(); ++i) {
    auto name = EnumName(static_cast<CountryCode>(i));
    ASSERT_EQ(name.size(), 2u) << i;
    EXPECT_TRUE(name[0] >= 'A' && name[0] <= 'Z' && name[1] >= 'A' && name[1] <= 'Z') << name;
    // insert reports false for a name that is already in the set, which exposes duplicates.
    EXPECT_TRUE(seen.insert(name).second) << name;
    EXPECT_EQ(ParseEnum<CountryCode>(name), static_cast<CountryCode>(i));
  }
}

}  // namespace
}  // namespace vt
