// Dates and times: the date value (days since 30 December 1899, 1 January 1970 00:00 UTC being 25569), the time-zone
// setting, the calendar conversions and the 43 date_* built-ins.
#pragma once

#include "Function/Function_Family.h"

#include <cstdint>
#include <ctime>
#include <span>

inline constexpr double DATE_UNIX_EPOCH = 25569.0;

// Seconds since 1970 to a value: (seconds + 0.5) / 86400 + 25569 (the half second lands the way back on the same
// whole second).
double Date_FromSeconds(int64_t seconds);
// A value to seconds since 1970, truncated toward zero; false for a value with no such count (NaN, infinities, out
// of range).
bool Date_ToSeconds(double value, int64_t* seconds);

// The time-zone setting: local time (the start) or universal time.
void Date_SetLocal(bool local);
bool Date_IsLocal();

// Breaks seconds down in the zone in force; false for seconds before 1970 or past what the system can represent.
bool Date_BreakDown(int64_t seconds, std::tm* out);
// Composes calendar fields in the zone in force (local: the system decides daylight saving), normalising fields out
// of range; false when the moment cannot be represented.
bool Date_Compose(std::tm* fields, int64_t* seconds);
// ((days of the months before `month`, with the leap-year February) + day - 1) x 86400 + hour x 3600 + minute x 60 +
// second; 0 for a negative year.
int32_t Date_SecondsIntoYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
// Now (whole seconds of the calendar clock) broken down in the zone in force: the current_* built-in variables.
std::tm Date_CurrentTm();

// The calendar fields of a broken-down moment as the built-ins give them (months and years counted from 1 and 0).
inline int Date_Year(const std::tm& t)
{
    return t.tm_year + 1900;
}
inline int Date_Month(const std::tm& t)
{
    return t.tm_mon + 1;
}
inline int Date_Day(const std::tm& t)
{
    return t.tm_mday;
}
inline int Date_Weekday(const std::tm& t)
{
    return t.tm_wday;
}
inline int Date_Hour(const std::tm& t)
{
    return t.tm_hour;
}
inline int Date_Minute(const std::tm& t)
{
    return t.tm_min;
}
inline int Date_Second(const std::tm& t)
{
    return t.tm_sec;
}

// The 43 date built-ins in their registration order, from date_current_datetime to date_get_timezone.
std::span<const FamilyRow> Date_Builtins();
inline constexpr int DATE_BUILTIN_COUNT = 43;
