// number_to_comma_string: a whole amount with its thousands separated by commas.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Function string_length{"string_length"}, string_insert{"string_insert"};
}
} // namespace game

// (n): the text of floor(n) as string() writes it, with "," inserted before the character at position length - 2,
// then length - 5, and so on down to position 2 (positions from 1): 1234 gives "1,234". The callers pass amounts of 0
// or more; a negative amount keeps its quirk (-123 gives "-,123").
PWL_SCRIPT(number_to_comma_string)
{
    using namespace game;
    pwl::Value text = string(floor(args[0]));
    for (int32_t at = string_length(text).int32() - 2; at >= 2; at -= 3)
        text = string_insert(",", text, at);
    return text;
}

PWL_GLOBAL_SCRIPT(number_to_comma_string)
{
    return {};
}
