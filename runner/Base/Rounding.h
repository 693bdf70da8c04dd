// A float rounded down or up to a whole number with the results of std::floor and std::ceil to the bit, in fewer
// steps than the compiler's own expansion of those on the baseline instruction set (a pair's collision test takes
// several).
#pragma once

#include <cmath>
#include <cstdint>

inline float Rounding_Floor(float v)
{
    // From 2^23 on every float is whole, and NaN and the infinities are their own floor.
    if (!(std::fabs(v) < 8388608.0f)) return v;
    const float t = float(int32_t(v));
    // The truncation is the floor but below zero, where it cut a fraction off upward. A whole value is returned as it
    // is, so that negative zero stays negative.
    if (t == v) return v;
    return t > v ? t - 1.0f : t;
}

// The ceiling is the floor mirrored: exact, and negative zero where std::ceil gives it (between -1 and 0).
inline float Rounding_Ceil(float v)
{
    return -Rounding_Floor(-v);
}

// int32_t(std::floor(v)) without the float floor: the same value for every float, those out of the int32_t range and
// NaN included (which convert to INT32_MIN on this platform, as the float floor's result does).
inline int32_t Rounding_FloorToInt(float v)
{
    const int32_t t = int32_t(v);
    return t - int32_t(float(t) > v && t != INT32_MIN);
}
