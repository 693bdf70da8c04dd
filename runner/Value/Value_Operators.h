// Value operators and the tolerant three-way comparison (operators are members of RValue, see RValue.h).
#pragma once

#include "Value/RValue.h"

// The engine-wide comparison tolerance (0.00001 at start; only math_set_epsilon changes it).
extern double g_MathEpsilon;

// Sign of d with the tolerance: 0 when |d| <= epsilon, else -1 below zero, else 1 (NaN gives 1).
int Compare_TolerantSign(double d, double epsilon);
