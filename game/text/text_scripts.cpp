// The text scripts: money, species names, the countdown clock and a duration in words. Each takes one argument and
// returns a new string; none keeps state.
#include "text/Text.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace game::text
{
namespace
{
pwl::Function object_get_name{"object_get_name"}, string_replace_all{"string_replace_all"};

// The units of a duration in words, largest first; each length is built from the one above it in double precision,
// so the century is a hundred years of a quarter millisecond more (3,153,600,000,025 ms).
struct Unit
{
    double ms;
    const char* one;
    const char* many;
};

std::array<Unit, 10> Units()
{
    const double second = 1000, minute = second * 60, hour = minute * 60, day = hour * 24, week = day * 7,
                 month = day * 30, year = day * 365, century = (year + 0.25) * 100, millennium = century * 10,
                 eon = millennium * 1000000;
    return {{{eon, "eon", "eons"},
             {millennium, "millenium", "milleniums"},
             {century, "century", "centuries"},
             {year, "year", "years"},
             {month, "month", "months"},
             {week, "week", "weeks"},
             {day, "day", "days"},
             {hour, "hour", "hours"},
             {minute, "minute", "minutes"},
             {second, "second", "seconds"}}};
}
} // namespace
} // namespace game::text

// (amount): "$" and the whole amount with comma groups ("$1,234"); "???" for an amount below 0.
PWL_SCRIPT(number_to_dollar_string)
{
    if (args[0] < 0) return "???";
    return pwl::Value("$") + number_to_comma_string(args[0]);
}

PWL_GLOBAL_SCRIPT(number_to_dollar_string)
{
    return {};
}

namespace game::text
{
namespace
{
// The object's name with every "Node" removed (left to right, as string_replace_all takes them), then every digit 0
// to 5, made in one pass over the name's text instead of seven replacements of the whole string.
pwl::Value SafeName(const pwl::Value& object)
{
    pwl::Value name = object_get_name(object);
    if (!name.is(ValueKind::String))
    {
        name = string_replace_all(name, "Node", "");
        for (const char* digit : {"0", "1", "2", "3", "4", "5"})
            name = string_replace_all(name, digit, "");
        return name;
    }
    const std::string_view text = name.text();
    std::string safe;
    safe.reserve(text.size());
    for (size_t at = 0; at < text.size();)
    {
        if (text.compare(at, 4, "Node") == 0)
        {
            at += 4;
            continue;
        }
        const char c = text[at++];
        if (c < '0' || c > '5') safe += c;
    }
    return pwl::Value(safe.c_str());
}
} // namespace
} // namespace game::text

// (object): the object's name with every "Node" removed, then every digit 0 to 5 (6 to 9 stay): the species name
// that all the variants of a species share (NodeGrumper gives Grumper, Catfin1 gives Catfin).
PWL_SCRIPT(fish_object_to_safename)
{
    return game::text::SafeName(args[0]);
}

PWL_GLOBAL_SCRIPT(fish_object_to_safename)
{
    return {};
}

// (object): the species' display name, the safe name with blanks for underscores (Red_Skitter gives "Red Skitter").
PWL_SCRIPT(fish_object_to_name)
{
    using namespace game::text;
    const pwl::Value safe = SafeName(args[0]);
    if (!safe.is(ValueKind::String)) return string_replace_all(safe, "_", " ");
    std::string name = safe.text();
    std::replace(name.begin(), name.end(), '_', ' ');
    return pwl::Value(name.c_str());
}

PWL_GLOBAL_SCRIPT(fish_object_to_name)
{
    return {};
}

// (milliseconds): minutes (not folded into hours, no leading zero), ":" and two-digit seconds ("12:34", "60:00").
PWL_SCRIPT(millis_to_time_string)
{
    const pwl::Value minutes = floor(args[0] / 60000);
    const pwl::Value seconds = floor(args[0] / 1000) % 60;
    return string(minutes) + (seconds < 10 ? ":0" : ":") + string(seconds);
}

PWL_GLOBAL_SCRIPT(millis_to_time_string)
{
    return {};
}

// (milliseconds): the duration in words, from eons down to seconds, units with a count of 0 left out and what is under
// a second dropped: "" / "1 second" / "2 days and 1 second" / "1 hour, 2 minutes, and 3 seconds".
PWL_SCRIPT(millis_to_string_time)
{
    using namespace game::text;
    pwl::Value remaining = args[0];
    std::vector<pwl::Value> parts;
    for (const Unit& unit : Units())
    {
        const pwl::Value count = floor(remaining / unit.ms);
        remaining = remaining - count * unit.ms;
        if (count > 0) parts.push_back(string(count) + " " + (count == 1 ? unit.one : unit.many));
    }
    if (parts.empty()) return "";
    if (parts.size() == 1) return parts[0];
    if (parts.size() == 2) return parts[0] + " and " + parts[1];
    pwl::Value text = "";
    for (size_t k = 0; k + 2 < parts.size(); ++k)
        text = text + parts[k] + ", ";
    return text + parts[parts.size() - 2] + ", and " + parts.back();
}

PWL_GLOBAL_SCRIPT(millis_to_string_time)
{
    return {};
}
