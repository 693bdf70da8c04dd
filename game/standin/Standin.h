// Stand-ins for objects and scripts whose own behaviour is built later: each gives only the values the main road
// needs, says once in the debug output what it leaves out, and is replaced whole by the code that builds it.
#pragma once

#include "compat/Compat.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace game::standin
{

inline pwl::Function show_debug_message{"show_debug_message"};

// The texts the stand-ins have said (looked up by the text as it is: a text said before costs no copy).
inline std::set<std::string, std::less<>>& Said()
{
    static std::set<std::string, std::less<>> said;
    return said;
}

// Writes "<what> is a stand-in: <missing>" to the debug output the first time any stand-in says that text.
inline void SayOnce(const char* text)
{
    if (Said().contains(std::string_view(text))) return;
    Said().emplace(text);
    show_debug_message(text);
}

// Forgets what was said, so that every stand-in says its text again (a new game in the same process).
inline void ForgetSaid()
{
    Said().clear();
}

// Fills entries 0, 1, ... of a variable with the given values.
inline void Fill(const pwl::Slot& slot, std::initializer_list<pwl::Value> items)
{
    int32_t i = 0;
    for (const pwl::Value& v : items)
        slot[i++] = v;
}

} // namespace game::standin
