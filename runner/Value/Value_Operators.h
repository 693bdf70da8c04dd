// Value operators and the tolerant three-way comparison (operators are members of RValue, see RValue.h).
#pragma once

#include "Value/RValue.h"

#include <cmath>
#include <cstdint>

// The engine-wide comparison tolerance (0.00001 at start; only math_set_epsilon changes it).
extern double g_MathEpsilon;

// Sign of d with the tolerance: 0 when |d| <= epsilon, else -1 below zero, else 1 (NaN gives 1).
int Compare_TolerantSign(double d, double epsilon);

// The remainder of two numbers as fmod gives it (the sign of the left side, -0 for a zero remainder of a negative or
// -0 left side). Whole numbers below 2^63 in size take the integer remainder, which is exact and the same number;
// everything else (fractions, larger numbers, infinities, NaN, a zero right side) goes through fmod.
inline double Real_Remainder(double l, double r)
{
    if (std::fabs(l) < 0x1p63 && std::fabs(r) < 0x1p63)
    {
        const int64_t li = static_cast<int64_t>(l), ri = static_cast<int64_t>(r);
        if (ri != 0 && static_cast<double>(li) == l && static_cast<double>(ri) == r)
        {
            const int64_t m = li % ri; // li is never INT64_MIN here, so li % -1 cannot trap
            return m != 0 ? static_cast<double>(m) : std::copysign(0.0, l);
        }
    }
    return std::fmod(l, r);
}
