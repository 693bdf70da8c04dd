// The calendar rules: the Halloween window, the sleeping Shaku's days at home, the Magnalav year gate and May. Every
// reading goes through the engine's date built-ins; the first Halloween test selects UTC for the rest of the run.
#include "environment/Environment.h"

namespace game::environment
{
namespace
{
pwl::Var halloween_start{"halloween_start"}, halloween_end{"halloween_end"}, date{"date"}, current_year{"current_year"},
    current_month{"current_month"}, current_day{"current_day"}, current_weekday{"current_weekday"},
    current_hour{"current_hour"};
pwl::Function date_set_timezone{"date_set_timezone"}, date_create_datetime{"date_create_datetime"},
    date_compare_datetime{"date_compare_datetime"}, date_current_datetime{"date_current_datetime"};
constexpr int32_t kUtc = 1;
} // namespace
} // namespace game::environment

// () -> whether now lies strictly between 30 October 00:00:00 and 31 October 23:59:59 UTC of this year. Selects UTC
// for every later date reading and leaves halloween_start, halloween_end and date on the caller.
PWL_SCRIPT(is_it_halloween)
{
    using namespace game::environment;
    date_set_timezone(kUtc);
    const pwl::Value year = pwl::builtin(current_year);
    self[halloween_start] = date_create_datetime(year, 10, 30, 0, 0, 0);
    self[halloween_end] = date_create_datetime(year, 10, 31, 23, 59, 59);
    self[date] = date_current_datetime();
    return date_compare_datetime(self[date], self[halloween_start]) > 0 &&
           date_compare_datetime(self[date], self[halloween_end]) < 0;
}

PWL_GLOBAL_SCRIPT(is_it_halloween)
{
    return {};
}

// () -> whether the sleeping Shaku is at home: the turn of April and May, weekends outside December, 9 August,
// Christmas Day and every fourth hour from 21 December on.
PWL_SCRIPT(ShakuIsHere)
{
    using namespace game::environment;
    const pwl::Value m = pwl::builtin(current_month), d = pwl::builtin(current_day), w = pwl::builtin(current_weekday),
                     h = pwl::builtin(current_hour);
    if (m == 4 && d >= 29) return true;
    if (m == 5 && d <= 6) return true;
    if (m < 12 && (w == 0 || w == 6)) return true;
    if (m == 8 && d == 9) return true;
    if (m == 12 && d == 25) return true;
    if (m == 12 && d > 20 && h % 4 == 0) return true;
    return false;
}

PWL_GLOBAL_SCRIPT(ShakuIsHere)
{
    return {};
}

// () -> 1 while the year is before 2022, else 0.
PWL_SCRIPT(MagaTime)
{
    using namespace game::environment;
    return pwl::builtin(current_year) < 2022 ? 1 : 0;
}

PWL_GLOBAL_SCRIPT(MagaTime)
{
    return {};
}

// () -> whether the month is May.
PWL_SCRIPT(IsItMay)
{
    using namespace game::environment;
    return pwl::builtin(current_month) == 5;
}

PWL_GLOBAL_SCRIPT(IsItMay)
{
    return {};
}
