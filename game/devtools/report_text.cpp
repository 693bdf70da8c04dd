// The text functions of the species data report: comma groups, padding to a column and code-point order. They keep
// no state and change no argument; the report's asset body (species_report.cpp) binds them.
#include "devtools/Devtools.h"

// (value): the value's text with "," before every third character counted from its right end. Every character
// counts, a sign, a point and decimals included ("-,123", "1,234,.50"); none stands before the first character.
PWL_SCRIPT(add_commas_to_number)
{
    using namespace game::devtools;
    const pwl::Value text = string(args[0]);
    const int32_t length = string_length(text).int32();
    pwl::Value result = "";
    int32_t count = 0;
    for (int32_t i = length; i >= 1; --i)
    {
        result = string_char_at(text, i) + result;
        ++count;
        if (count % 3 == 0 && i != 1) result = pwl::Value(",") + result;
    }
    return result;
}

// (text, width): the text with spaces added on its right until it is at least `width` characters long.
PWL_SCRIPT(string_pad)
{
    using namespace game::devtools;
    pwl::Value text = args[0];
    while (string_length(text) < args[1])
        text = text + " ";
    return text;
}

// (a, b): below 0 when a comes before b in code-point order, 0 when they are equal, above 0 after: the difference of
// the first differing code points, else the difference of the lengths.
PWL_SCRIPT(string_compare)
{
    using namespace game::devtools;
    const pwl::Value la = string_length(args[0]), lb = string_length(args[1]);
    const pwl::Value n = min(la, lb);
    for (pwl::Value i = 1; i <= n; ++i)
    {
        const pwl::Value d = ord(string_char_at(args[0], i)) - ord(string_char_at(args[1], i));
        if (d != 0) return d;
    }
    return la - lb;
}
