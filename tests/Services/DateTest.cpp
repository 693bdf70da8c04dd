// Dates: conversions and the date_* built-ins against calendar fields that Python's zoneinfo computed, in three
// zones across daylight-saving changes and leap days.
#include "ServicesTestSupport.h"
#include "support/ZoneScope.h"

#include "Function/Function_Date.h"
#include "Host/Clock/Clock.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

namespace
{

// Date functions are called by name through Number and Text and compared with golden rows or with
// calendar facts worked out by hand. A date is a double counting days, with 1 January 1970 at
// 25569, and At makes one from Unix seconds. Golden rows run inside a ZoneScope, while tests that
// need no zone switch to universal time with date_set_timezone 1. That mode and the wall clock are
// shared state, which the fixture puts back after each test.
struct BrokenDown
{
    const char* zone;
    int64_t seconds;
    // dayOfYear starts at 1 for 1 January, which is why the sums below subtract one.
    int year, month, day, weekday, hour, minute, second, dayOfYear;
};
// The opposite direction: wall-clock fields in a zone go in and the Unix seconds are expected.
struct Composed
{
    const char* zone;
    int year, month, day, hour, minute, second;
    int64_t seconds;
};
#include "data/DatesGolden.inc"

class DateTest : public ServicesTest
{
  protected:
    // The mode and the clock outlive a test, so they are put back here: local time, and no
    // substitute clock.
    void TearDown() override
    {
        Date_SetLocal(true);
        Host::SetWallClock(nullptr);
        ServicesTest::TearDown();
    }
    double At(int64_t seconds) { return Date_FromSeconds(seconds); }
};

TEST_F(DateTest, FieldsMatchTheZoneDatabaseAcrossDaylightSavingAndLeapDays)
{
    for (const BrokenDown& c : kBrokenDown)
    {
        // Lives for one row, so every call on that row must stay inside the loop body.
        ZoneScope zone(c.zone);
        const Value date = At(c.seconds);
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.seconds));
        EXPECT_EQ(Number("date_get_year", {date}), c.year);
        EXPECT_EQ(Number("date_get_month", {date}), c.month);
        EXPECT_EQ(Number("date_get_day", {date}), c.day);
        EXPECT_EQ(Number("date_get_weekday", {date}), c.weekday);
        EXPECT_EQ(Number("date_get_hour", {date}), c.hour);
        EXPECT_EQ(Number("date_get_minute", {date}), c.minute);
        EXPECT_EQ(Number("date_get_second", {date}), c.second);
        EXPECT_EQ(Number("date_get_day_of_year", {date}), c.dayOfYear);
        // Weeks are plain sevenths of the day number, not calendar weeks: days 1 to 6 give 0 and
        // day 7 gives 1.
        EXPECT_EQ(Number("date_get_week", {date}), c.dayOfYear / 7);
        // Counts from the wall-clock fields, so an hour skipped or repeated by daylight saving
        // does not show. Day 32 at 05:00 gives 31 * 24 + 5 = 749.
        EXPECT_EQ(Number("date_get_hour_of_year", {date}), (c.dayOfYear - 1) * 24 + c.hour);
        EXPECT_EQ(Number("date_get_second_of_year", {date}),
                  ((c.dayOfYear - 1) * 24 + c.hour) * 3600 + c.minute * 60 + c.second);
    }
}

TEST_F(DateTest, LocalCompositionMatchesTheZoneDatabase)
{
    for (const Composed& c : kComposed)
    {
        ZoneScope zone(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.seconds));
        const double value = Number("date_create_datetime", {c.year, c.month, c.day, c.hour, c.minute, c.second});
        // Days with a fraction are seldom exact in binary, hence the comparison with a small
        // tolerance.
        EXPECT_DOUBLE_EQ(value, At(c.seconds));
        EXPECT_EQ(Number("date_get_hour", {value}), c.hour) << "the way back lands on the same wall time";
    }
}

TEST_F(DateTest, UniversalModeBreaksDownInUtcWhateverTheZone)
{
    ZoneScope zone("America/New_York");
    Number("date_set_timezone", {1});
    EXPECT_EQ(Number("date_get_timezone", {}), 1);
    // 29 February 2024 at noon, and the half second the conversion adds.
    const double noon = Number("date_create_datetime", {2024, 2, 29, 12, 0, 0});
    // 1709208000 seconds are 19782.5 days of 86400, hence noon.
    EXPECT_DOUBLE_EQ(noon, At(1709208000));
    EXPECT_EQ(Number("date_get_day", {noon}), 29);
    EXPECT_EQ(Number("date_days_in_month", {noon}), 29);
    EXPECT_EQ(Number("date_get_hour", {noon}), 12);
    Number("date_set_timezone", {0});
    EXPECT_EQ(Number("date_get_timezone", {}), 0);
    // The date value is the same; only the breakdown changes. New York is five hours behind UTC in
    // February, so 12 becomes 7.
    EXPECT_EQ(Number("date_get_hour", {noon}), 7);
}

TEST_F(DateTest, IncrementsNormaliseInUniversalTime)
{
    ZoneScope zone("Europe/Berlin");
    Number("date_set_timezone", {1});
    const double jan31 = Number("date_create_datetime", {2023, 1, 31, 10, 0, 0});
    // Only the month field moves, giving 31 February. 2023 has 28 days in that month, so the three
    // days over lead to 3 March.
    const double next = Number("date_inc_month", {jan31, 1});
    EXPECT_EQ(Number("date_get_month", {next}), 3);
    EXPECT_EQ(Number("date_get_day", {next}), 3);
    // With the 29 days of 2024 the same step ends on 2 March.
    const double leap = Number("date_inc_month", {Number("date_create_datetime", {2024, 1, 31, 0, 0, 0}), 1});
    EXPECT_EQ(Number("date_get_day", {leap}), 2);
    // 31 January plus 14 days is day 45 of the year, 14 February.
    EXPECT_EQ(Number("date_get_day", {Number("date_inc_week", {jan31, 2})}), 14);
    EXPECT_EQ(Number("date_get_year", {Number("date_inc_year", {jan31, -3})}), 2020);
    // 10 + 15 is 25, so the hour is 1 on the next day.
    EXPECT_EQ(Number("date_get_hour", {Number("date_inc_hour", {jan31, 15})}), 1);
    EXPECT_EQ(Number("date_get_second", {Number("date_inc_second", {jan31, 61})}), 1);
    const double later = Number("date_inc_minute", {jan31, 75});
    EXPECT_EQ(Number("date_get_hour", {later}), 11);
    EXPECT_EQ(Number("date_get_minute", {later}), 15);
    // A date that cannot be broken down, and fields that cannot be composed, answer -1.
    EXPECT_EQ(Number("date_inc_day", {100.0, 1}), -1);
    // This many weeks is about 15 billion days, more than a 32-bit field can hold.
    EXPECT_EQ(Number("date_inc_week", {jan31, 2147483000}), -1);
}

TEST_F(DateTest, ValidityAndCalendarTables)
{
    // The rows sit on the edges: 2000 is a leap year and 1900 is not, hour 24 and month 13 are one
    // too many, and the last second of 1969 is refused although it is a real date.
    const struct
    {
        int y, mo, d, h, mi, s;
        double valid;
    } cases[] = {{2023, 2, 29, 0, 0, 0, 0}, {1969, 12, 31, 23, 59, 59, 0}, {2000, 2, 29, 23, 59, 59, 1},
                 {1900, 2, 29, 0, 0, 0, 0}, {2024, 4, 31, 0, 0, 0, 0},     {2024, 12, 31, 24, 0, 0, 0},
                 {-1, 1, 1, 0, 0, 0, 0},    {2024, 13, 1, 0, 0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Number("date_valid_datetime", {c.y, c.mo, c.d, c.h, c.mi, c.s}), c.valid) << c.y << "-" << c.mo;
    Number("date_set_timezone", {1});
    const double d2000 = Number("date_create_datetime", {2000, 6, 1, 0, 0, 0});
    const double d2100 = Number("date_create_datetime", {2100, 6, 1, 0, 0, 0});
    EXPECT_EQ(Number("date_days_in_year", {d2000}), 366);
    // 2100 divides by 100 but not by 400, so it is no leap year.
    EXPECT_EQ(Number("date_leap_year", {d2100}), 0);
    EXPECT_EQ(Number("date_days_in_year", {d2100}), 365);
    // 2 January 03:04 is one full day and three hours, 27 * 60, plus 4 minutes: 1624.
    EXPECT_EQ(Number("date_get_minute_of_year", {Number("date_create_datetime", {2024, 1, 2, 3, 4, 0})}),
              (24 + 3) * 60 + 4);
}

TEST_F(DateTest, DatesBefore1970CannotBeBrokenDown)
{
    // Lies below 25569, the day number of 1 January 1970.
    const Value before = 20000.0;
    EXPECT_EQ(Number("date_get_year", {before}), -1);
    // The failure answer differs by function: the year gives -1, the day of the year 0, and the
    // length of the year falls back to 365.
    EXPECT_EQ(Number("date_get_day_of_year", {before}), 0);
    EXPECT_EQ(Number("date_days_in_year", {before}), 365);
    EXPECT_EQ(Text("date_date_string", {before}), "invalid time");
    const Value nan = std::nan("");
    EXPECT_EQ(Number("date_get_hour", {nan}), -1);
}

TEST_F(DateTest, ValuesNearTheEpochConvertLikeEveryOther)
{
    Number("date_set_timezone", {1});
    // Five seconds after 1 January 1970 00:00 (0.00006 days from 25569).
    const double value = At(5);
    EXPECT_EQ(Number("date_get_second", {value}), 5);
    EXPECT_EQ(Number("date_get_year", {value}), 1970);
}

TEST_F(DateTest, PartsComparisonsAndSpans)
{
    const double day = 45000;
    // Comparing dates ignores the fraction and comparing times ignores the whole days, so the same
    // pair gives 0 here and 1 below.
    EXPECT_EQ(Number("date_compare_date", {day + 0.9, day + 0.1}), 0);
    EXPECT_EQ(Number("date_compare_time", {day + 0.9, day + 0.1}), 1);
    EXPECT_EQ(Number("date_compare_datetime", {day, day + 0.1}), -1);
    EXPECT_EQ(Number("date_compare_datetime", {std::nan(""), day}), -1);
    EXPECT_EQ(Number("date_date_of", {day + 0.75}), day);
    EXPECT_DOUBLE_EQ(Number("date_time_of", {day + 0.75}), 0.75);
    // The fraction keeps the sign of the date, so the answer is -0.25 and not 0.75.
    EXPECT_DOUBLE_EQ(Number("date_time_of", {-1.25}), -0.25);
    // Spans do not depend on the order of the two dates. A year counts as 365.25 days and a month
    // as a twelfth of that, 30.4375.
    EXPECT_DOUBLE_EQ(Number("date_year_span", {day + 365.25, day}), 1.0);
    EXPECT_DOUBLE_EQ(Number("date_week_span", {day, day + 14}), 2.0);
    EXPECT_DOUBLE_EQ(Number("date_month_span", {day + 30.4375, day}), 1.0);
    EXPECT_DOUBLE_EQ(Number("date_hour_span", {day, day + 0.5}), 12.0);
    EXPECT_DOUBLE_EQ(Number("date_minute_span", {day, day + 0.25}), 360.0);
    EXPECT_DOUBLE_EQ(Number("date_second_span", {day, day + 1}), 86400.0);
}

TEST_F(DateTest, NowAndTodayFollowTheCalendarClock)
{
    Host::SetWallClock([] { return int64_t(1736060889); }); // Sunday 5 January 2025, 07:08:09 UTC
    Number("date_set_timezone", {1});
    const double now = Number("date_current_datetime", {});
    EXPECT_DOUBLE_EQ(now, At(1736060889));
    // 0.2 days are 4 hours 48 minutes, which leads back to 02:20 on the same day.
    EXPECT_EQ(Number("date_is_today", {now - 0.2}), 1);
    EXPECT_EQ(Number("date_is_today", {now - 1}), 0);
    ZoneScope zone("Asia/Tokyo");
    Number("date_set_timezone", {0});
    EXPECT_DOUBLE_EQ(Number("date_current_datetime", {}), now) << "now does not depend on the zone";
    // Tokyo is nine hours ahead of UTC: 7 + 9 = 16.
    EXPECT_EQ(Date_CurrentTm().tm_hour, 16);
}

TEST_F(DateTest, TextFormsUseTheUserLocaleWithoutChangingTheProcessLocale)
{
    Number("date_set_timezone", {1});
    const double value = Number("date_create_datetime", {2024, 7, 1, 9, 30, 15});
    // Looks for minutes and seconds only, since a locale may write the hour in 12-hour or 24-hour
    // form. The 24 below likewise fits a year of two or four digits.
    EXPECT_NE(Text("date_time_string", {value}).find("30:15"), std::string::npos);
    EXPECT_NE(Text("date_date_string", {value}).find("24"), std::string::npos);
    EXPECT_NE(Text("date_datetime_string", {value}).find("2024"), std::string::npos);
    // A null locale only asks for the current setting and changes nothing.
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
}

} // namespace
