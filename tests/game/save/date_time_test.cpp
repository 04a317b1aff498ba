/*
 * Checks the calendar arithmetic of DateTime in both directions, and that parsing the
 * month/day/year text form accepts real dates and refuses impossible ones.
 */
#include "game/services/date_time.h"

#include <gtest/gtest.h>

#include <tuple>

namespace vt {
namespace {

TEST(DateTime, CivilDatesRoundTripOverLeapDaysAndCenturies) {
  struct Case {
    int y, mo, d;
  };
  // 2000 is a leap year because 400 divides it; 2100 is not, so March 1 there follows February 28.
  // Years 1 and 9999 test the far ends.
  for (const Case c : {Case{1970, 1, 1}, {2000, 2, 29}, {2024, 2, 29}, {2100, 3, 1}, {1, 1, 1}, {9999, 12, 31}}) {
    int y, mo, d, h, mi, s;
    DateTime::FromCivil(c.y, c.mo, c.d, 13, 5, 7).ToCivil(y, mo, d, h, mi, s);
    EXPECT_EQ(std::make_tuple(y, mo, d, h, mi, s), std::make_tuple(c.y, c.mo, c.d, 13, 5, 7)) << c.y << "-" << c.mo << "-" << c.d;
  }
  // 2026 has no February 29, so the dates are one day apart; in 2024 the leap day makes it two.
  EXPECT_EQ(DateTime::FromCivil(2026, 3, 1).ticks - DateTime::FromCivil(2026, 2, 28).ticks, DateTime::kTicksPerDay);
  EXPECT_EQ(DateTime::FromCivil(2024, 3, 1).ticks - DateTime::FromCivil(2024, 2, 28).ticks, 2 * DateTime::kTicksPerDay);
}

TEST(DateTime, TheGeneralFormRefusesDatesThatDoNotExist) {
  EXPECT_EQ(DateTime::ParseGeneral("02/29/2024 10:00:00")->ToGeneralString(), "02/29/2024 10:00:00");
  EXPECT_TRUE(DateTime::ParseGeneral("12/25/2026"));
  // Each entry breaks one rule: a leap day in a common year, day 31 of a 30-day month, month 13,
  // month 0, hour 24, and text that is no date.
  for (const char* bad : {"02/29/2023", "04/31/2026", "13/01/2026", "00/10/2026", "12/25/2026 24:00:00", "x"})
    EXPECT_FALSE(DateTime::ParseGeneral(bad)) << bad;
}

}  // namespace
}  // namespace vt
