// Dates and times: conversions between date values, seconds and calendar fields, and the date_* built-ins.
#include "Function/Function_Date.h"

#include "Host/Clock/Clock.h"
#include "Value/Value_Error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <locale.h>

namespace
{

// The zone in force: true reads and writes calendar fields in local time, false in universal time.
// Date_SetLocal changes it; Date_BreakDown, Date_Compose and date_get_timezone read it. Date
// values themselves are counted in universal time, so a switch never alters a value already made,
// just how its fields come out. The date_inc_* built-ins ignore it.
bool g_local = true;

constexpr double kSecondsPerDay = 86400.0;

// Nothing is checked here, and a negative month would wrap in the unsigned cast, so the month must
// be tested first, as Date_SecondsIntoYear does.
std::chrono::year_month_day Ymd(int32_t year, int32_t month, int32_t day)
{
    return std::chrono::year{year} / std::chrono::month{unsigned(month)} / std::chrono::day{unsigned(day)};
}

bool LeapYear(int32_t year)
{
    return std::chrono::year{year}.is_leap();
}

// Gives 0 for a month outside 1 to 12, before the unsigned cast could wrap it. Otherwise the
// calendar finds the last day itself: 29 for February 2024, 28 for February 2023.
int32_t DaysInMonth(int32_t year, int32_t month)
{
    using namespace std::chrono;
    if (month < 1 || month > 12) return 0;
    return int32_t(unsigned(
        (year_month_day_last{std::chrono::year{year}, month_day_last{std::chrono::month{unsigned(month)}}}).day()));
}

// The argument as a date broken down in the zone in force.
bool ArgumentTm(RValue* args, int n, std::tm* out)
{
    int64_t seconds = 0;
    // The order matters: seconds has a meaning just when the first call succeeds. On false the
    // caller must not rely on out; a value that is NaN or lies before 1970 ends here.
    return Date_ToSeconds(QoGetReal(args, n), &seconds) && Date_BreakDown(seconds, out);
}

// ---- Creation and validation ----

void F_DateCurrentDatetime(PW_BUILTIN_ARGS)
{
    result.SetReal(Date_FromSeconds(Host::WallClockSeconds()));
}

void F_DateCreateDatetime(PW_BUILTIN_ARGS)
{
    // Set up front so that the failing path below can return with 0 as its result.
    result.SetReal(0);
    std::tm fields{};
    // tm_year counts from 1900, and the clamp turns earlier years into 1900.
    fields.tm_year = std::max(QoGetInt32(args, 0) - 1900, 0);
    fields.tm_mon = QoGetInt32(args, 1) - 1;
    fields.tm_mday = QoGetInt32(args, 2);
    fields.tm_hour = QoGetInt32(args, 3);
    fields.tm_min = QoGetInt32(args, 4);
    fields.tm_sec = QoGetInt32(args, 5);
    // A negative flag makes mktime work out whether daylight saving applies at that moment; 0
    // would declare standard time and shift summer dates by the saving.
    fields.tm_isdst = -1;
    int64_t seconds = 0;
    // Fields out of range are carried over, not refused: month 13 of 2023 becomes January 2024,
    // and day 0 the last day of the month before. Scripts that need strict fields have
    // date_valid_datetime for that.
    if (!Date_Compose(&fields, &seconds))
    {
        Error_Report("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        return;
    }
    result.SetReal(Date_FromSeconds(seconds));
}

void F_DateValidDatetime(PW_BUILTIN_ARGS)
{
    const int32_t year = QoGetInt32(args, 0), month = QoGetInt32(args, 1), day = QoGetInt32(args, 2);
    const int32_t hour = QoGetInt32(args, 3), minute = QoGetInt32(args, 4), second = QoGetInt32(args, 5);
    // The month test stands before DaysInMonth, and the day limit follows the year: 29 February
    // 2023 fails against 28, 29 February 2024 passes. Unlike date_create_datetime nothing is
    // carried over, so second 60 or month 13 gives 0.
    const bool valid = year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
                       hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    result.SetReal(valid ? 1 : 0);
}

// ---- Increments (always in universal time) ----

template <int std::tm::*Field, int Factor> void F_DateInc(PW_BUILTIN_ARGS)
{
    // The result of each early return below.
    result.SetReal(-1);
    int64_t seconds = 0;
    if (!Date_ToSeconds(QoGetReal(args, 0), &seconds) || seconds < 0) return;
    const std::time_t t = std::time_t(seconds);
    std::tm fields{};
    // Broken down with gmtime_r whatever the zone setting, so adding a day moves the value by
    // exactly 24 hours even across a daylight-saving change.
    if (!gmtime_r(&t, &fields)) return;
    // Worked out in 64 bits because the amount times 7 for weeks can pass the range of int; the
    // test below then refuses what the tm field cannot hold.
    const int64_t field = int64_t(fields.*Field) + int64_t(QoGetInt32(args, 1)) * Factor;
    if (field < INT32_MIN || field > INT32_MAX) return;
    fields.*Field = int(field);
    errno = 0;
    // timegm carries the enlarged field over. 25 January plus 2 weeks is day 39, which becomes 8
    // February; 31 January 2023 plus 1 month is 31 February, which becomes 3 March rather than the
    // last day of February.
    const std::time_t composed = timegm(&fields);
    // -1 is also the true count for the second before 1970, so errno, cleared just above, tells a
    // failure from that moment.
    if (composed == std::time_t(-1) && errno != 0) return;
    result.SetReal(Date_FromSeconds(int64_t(composed)));
}

// ---- Field queries ----

template <int (*Field)(const std::tm&), int Failure> void F_DateField(PW_BUILTIN_ARGS)
{
    std::tm t{};
    // The failure value is chosen per built-in in the table: -1 for the plain fields and the week,
    // 0 for the counts within a year, the days in the month and the leap-year test, 365 for the
    // days in the year.
    result.SetReal(ArgumentTm(args, 0, &t) ? Field(t) : Failure);
}

// Day of the year counted from 1.
int DayOfYear(const std::tm& t)
{
    // Passing the day plus 1 cancels the day - 1 in Date_SecondsIntoYear, which makes the count
    // start at 1. For 1 January 10:00 the sum is 86400 + 36000 = 122400, and 122400 / 86400 gives
    // 1.
    return Date_SecondsIntoYear(Date_Year(t), Date_Month(t), t.tm_mday + 1, t.tm_hour, t.tm_min, t.tm_sec) / 86400;
}
int Week(const std::tm& t)
{
    // Whole sevens of the 1-based day, not calendar weeks: 1 to 6 January give 0, 7 January gives
    // 1, 31 December gives 52.
    return DayOfYear(t) / 7;
}
int SecondOfYear(const std::tm& t)
{
    // Counts from 0 at 1 January 00:00, unlike DayOfYear; the hour and minute counts are cut from
    // it. A whole year stays far below the 32-bit limit.
    return Date_SecondsIntoYear(Date_Year(t), Date_Month(t), t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}
int HourOfYear(const std::tm& t)
{
    // Completed hours: 2 January 03:00 is 97200 seconds, which gives 27.
    return SecondOfYear(t) / 3600;
}
int MinuteOfYear(const std::tm& t)
{
    return SecondOfYear(t) / 60;
}
int DaysInMonthOf(const std::tm& t)
{
    return DaysInMonth(Date_Year(t), Date_Month(t));
}
int DaysInYear(const std::tm& t)
{
    return LeapYear(Date_Year(t)) ? 366 : 365;
}
int LeapYearOf(const std::tm& t)
{
    return LeapYear(Date_Year(t)) ? 1 : 0;
}

void F_DateIsToday(PW_BUILTIN_ARGS)
{
    std::tm date{}, now{};
    // Both moments are broken down in the same zone, so "today" starts at local or universal
    // midnight according to the setting. A value that cannot be broken down gives 0.
    const bool today = ArgumentTm(args, 0, &date) && Date_BreakDown(Host::WallClockSeconds(), &now) &&
                       date.tm_year == now.tm_year && date.tm_mon == now.tm_mon && date.tm_yday == now.tm_yday;
    result.SetReal(today ? 1 : 0);
}

// ---- Parts, comparisons and spans ----

double DatePart(double value)
{
    // Drops the fraction, so the day changes at midnight universal time whatever the zone setting:
    // 45000.75 gives 45000.
    return double(Real_TruncateToInt32(value));
}
double TimePart(double value)
{
    // The fraction of the day, with the sign of the value: 45000.75 gives 0.75, which is 18:00
    // universal time, and -1.25 gives -0.25.
    return value - std::trunc(value);
}

void F_DateDateOf(PW_BUILTIN_ARGS)
{
    result.SetReal(DatePart(QoGetReal(args, 0)));
}

void F_DateTimeOf(PW_BUILTIN_ARGS)
{
    result.SetReal(TimePart(QoGetReal(args, 0)));
}

// The equality is exact, with no tolerance for moments a fraction of a second apart. NaN on either
// side fails both tests and gives -1.
int Compare(double a, double b)
{
    if (a == b) return 0;
    return a > b ? 1 : -1;
}

void F_DateCompareDatetime(PW_BUILTIN_ARGS)
{
    result.SetReal(Compare(QoGetReal(args, 0), QoGetReal(args, 1)));
}

void F_DateCompareDate(PW_BUILTIN_ARGS)
{
    // Both sides lose their time first, so 45000.1 and 45000.9 compare as equal.
    result.SetReal(Compare(DatePart(QoGetReal(args, 0)), DatePart(QoGetReal(args, 1))));
}

void F_DateCompareTime(PW_BUILTIN_ARGS)
{
    result.SetReal(Compare(TimePart(QoGetReal(args, 0)), TimePart(QoGetReal(args, 1))));
}

// The span factors are the exact doubles the engine has always multiplied by.
template <const double& Factor> void F_DateSpan(PW_BUILTIN_ARGS)
{
    // The difference is in days, and the factor turns it into the unit: 45000.5 against 45000 with
    // 24 gives 12 hours. The result is not rounded, and the order of the two arguments does not
    // matter.
    result.SetReal(std::fabs((QoGetReal(args, 0) - QoGetReal(args, 1)) * Factor));
}
// 1 / 365.25, so 365 days count as slightly less than one year. The factors are named objects
// because a reference template parameter cannot bind to a literal.
constexpr double kYear = 0.0027378507871321013;
// 1 / 30.4375, a twelfth of 365.25 days; the real length of the months between the two dates plays
// no part.
constexpr double kMonth = 0.03285420944558522;
constexpr double kWeek = 0.14285714285714285;
constexpr double kDay = 1.0;
constexpr double kHour = 24.0;
constexpr double kMinute = 1440.0;
constexpr double kSecond = 86400.0;

// ---- Text forms ----

// The user's locale as an object of its own: the process locale stays "C" (INI reals and number texts rely on it).
locale_t UserLocale()
{
    // Made on the first call and kept for the rest of the process, so the text built-ins share one
    // object and nobody frees it.
    static locale_t locale = []
    {
        locale_t l = newlocale(LC_ALL_MASK, "", locale_t(nullptr));
        // When the user's locale cannot be created the "C" forms are used, so strftime_l is not
        // handed a null locale for that reason.
        return l ? l : newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    }();
    return locale;
}

template <const char* Format> void F_DateString(PW_BUILTIN_ARGS)
{
    std::tm t{};
    if (!ArgumentTm(args, 0, &t))
    {
        result.SetString("invalid time");
        return;
    }
    char text[1024];
    // strftime_l returns 0 when the text does not fit, and the buffer's contents are then
    // unspecified, so it is emptied before use.
    if (strftime_l(text, sizeof text, Format, &t, UserLocale()) == 0) text[0] = '\0';
    result.SetString(text);
}
// Named arrays because a string literal cannot be a template argument.
constexpr char kDatetimeFormat[] = "%c";
constexpr char kDateFormat[] = "%x";
constexpr char kTimeFormat[] = "%X";

// ---- Zone setting ----

void F_DateSetTimezone(PW_BUILTIN_ARGS)
{
    // 0 selects local time and any other number universal time, so date_get_timezone gives back 1
    // after a call with 5.
    Date_SetLocal(QoGetInt32(args, 0) == 0);
    result.SetReal(0);
}

void F_DateGetTimezone(PW_BUILTIN_ARGS)
{
    result.SetReal(g_local ? 0 : 1);
}

// clang-format off
constexpr FamilyRow kDateBuiltins[] = {
    {"date_current_datetime", F_DateCurrentDatetime, 0},
    {"date_create_datetime", F_DateCreateDatetime, 6},
    {"date_valid_datetime", F_DateValidDatetime, 6},
    {"date_inc_year", F_DateInc<&std::tm::tm_year, 1>, 2},
    {"date_inc_month", F_DateInc<&std::tm::tm_mon, 1>, 2},
    {"date_inc_week", F_DateInc<&std::tm::tm_mday, 7>, 2},
    {"date_inc_day", F_DateInc<&std::tm::tm_mday, 1>, 2},
    {"date_inc_hour", F_DateInc<&std::tm::tm_hour, 1>, 2},
    {"date_inc_minute", F_DateInc<&std::tm::tm_min, 1>, 2},
    {"date_inc_second", F_DateInc<&std::tm::tm_sec, 1>, 2},
    {"date_get_year", F_DateField<Date_Year, -1>, 1},
    {"date_get_month", F_DateField<Date_Month, -1>, 1},
    {"date_get_day", F_DateField<Date_Day, -1>, 1},
    {"date_get_weekday", F_DateField<Date_Weekday, -1>, 1},
    {"date_get_hour", F_DateField<Date_Hour, -1>, 1},
    {"date_get_minute", F_DateField<Date_Minute, -1>, 1},
    {"date_get_second", F_DateField<Date_Second, -1>, 1},
    {"date_get_week", F_DateField<Week, -1>, 1},
    {"date_get_day_of_year", F_DateField<DayOfYear, 0>, 1},
    {"date_get_hour_of_year", F_DateField<HourOfYear, 0>, 1},
    {"date_get_minute_of_year", F_DateField<MinuteOfYear, 0>, 1},
    {"date_get_second_of_year", F_DateField<SecondOfYear, 0>, 1},
    {"date_days_in_month", F_DateField<DaysInMonthOf, 0>, 1},
    {"date_days_in_year", F_DateField<DaysInYear, 365>, 1},
    {"date_leap_year", F_DateField<LeapYearOf, 0>, 1},
    {"date_is_today", F_DateIsToday, 1},
    {"date_date_of", F_DateDateOf, 1},
    {"date_time_of", F_DateTimeOf, 1},
    {"date_compare_datetime", F_DateCompareDatetime, 2},
    {"date_compare_date", F_DateCompareDate, 2},
    {"date_compare_time", F_DateCompareTime, 2},
    {"date_year_span", F_DateSpan<kYear>, 2},
    {"date_month_span", F_DateSpan<kMonth>, 2},
    {"date_week_span", F_DateSpan<kWeek>, 2},
    {"date_day_span", F_DateSpan<kDay>, 2},
    {"date_hour_span", F_DateSpan<kHour>, 2},
    {"date_minute_span", F_DateSpan<kMinute>, 2},
    {"date_second_span", F_DateSpan<kSecond>, 2},
    {"date_datetime_string", F_DateString<kDatetimeFormat>, 1},
    {"date_date_string", F_DateString<kDateFormat>, 1},
    {"date_time_string", F_DateString<kTimeFormat>, 1},
    {"date_set_timezone", F_DateSetTimezone, 1},
    {"date_get_timezone", F_DateGetTimezone, 0},
};
// clang-format on
static_assert(std::size(kDateBuiltins) == DATE_BUILTIN_COUNT, "every date built-in is listed");

} // namespace

double Date_FromSeconds(int64_t seconds)
{
    // Second 0 becomes about 25569.0000058. Without the half second, rounding could leave a value
    // just under its whole second, and the truncation in Date_ToSeconds would then lose one.
    return (double(seconds) + 0.5) / kSecondsPerDay + DATE_UNIX_EPOCH;
}

bool Date_ToSeconds(double value, int64_t* seconds)
{
    // 25569.5 gives 43200. NaN passes through trunc and fails the negated range test below; the
    // test must stay in that form, since every comparison with NaN is false. On failure the
    // caller's seconds are left untouched.
    const double s = std::trunc((value - DATE_UNIX_EPOCH) * kSecondsPerDay);
    // Within the range of 64-bit seconds (and of NaN-free values).
    if (!(s > -9.2e18 && s < 9.2e18)) return false;
    *seconds = int64_t(s);
    return true;
}

void Date_SetLocal(bool local)
{
    g_local = local;
}

bool Date_IsLocal()
{
    return g_local;
}

bool Date_BreakDown(int64_t seconds, std::tm* out)
{
    // This is what sends the field queries for dates before 1970 to their failure values.
    if (seconds < 0) return false;
    const std::time_t t = std::time_t(seconds);
    return (g_local ? localtime_r(&t, out) : gmtime_r(&t, out)) != nullptr;
}

bool Date_Compose(std::tm* fields, int64_t* seconds)
{
    errno = 0;
    // Both calls also rewrite the caller's fields to their normalised form. errno is cleared
    // beforehand because -1 can be a real moment, the second before 1970.
    const std::time_t t = g_local ? mktime(fields) : timegm(fields);
    if (t == std::time_t(-1) && errno != 0) return false;
    *seconds = int64_t(t);
    return true;
}

int32_t Date_SecondsIntoYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    // The month has to be in range before Ymd casts it to unsigned.
    if (year < 0 || month < 1 || month > 12) return 0;
    using std::chrono::sys_days;
    // For March 2024 this is 31 + 29 = 60, so 1 March 00:00 gives 60 x 86400 = 5184000. The day is
    // not checked, and DayOfYear relies on that when it passes 32 for the 31st.
    const int32_t daysBefore = int32_t((sys_days{Ymd(year, month, 1)} - sys_days{Ymd(year, 1, 1)}).count());
    return (daysBefore + day - 1) * 86400 + hour * 3600 + minute * 60 + second;
}

std::tm Date_CurrentTm()
{
    std::tm t{};
    // Should the breakdown be refused, the caller gets the zeroed fields, since the outcome is not
    // passed on.
    Date_BreakDown(Host::WallClockSeconds(), &t);
    return t;
}

std::span<const FamilyRow> Date_Builtins()
{
    // The span points at a constant table with static lifetime, so callers may keep it.
    return kDateBuiltins;
}
