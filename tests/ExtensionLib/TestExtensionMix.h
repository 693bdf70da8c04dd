// What every plain function of the test extension library computes, shared with the tests that check its results.
#pragma once

#include <cstdio>
#include <string>

namespace pwtest
{

inline double MixOne(double v)
{
    return v;
}

inline double MixOne(const char* s)
{
    if (!s) return -1;
    double h = 7;
    for (; *s; ++s)
        h = h * 3 + static_cast<unsigned char>(*s);
    return h;
}

// Order-sensitive, so an argument in the wrong place changes the result.
template <class... A> double Mix(A... a)
{
    double acc = 1;
    ((acc = acc * 1.5 + MixOne(a)), ...);
    return acc;
}

inline std::string MixText(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "r%.17g", v);
    return text;
}

} // namespace pwtest
