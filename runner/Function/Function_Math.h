// Math built-ins (rounding, powers, trigonometry, aggregates, vectors, random numbers, epsilon) and the direct
// entries that compiled game code calls without the built-in table.
#pragma once

#include "Value/Value_Builtin.h"

#include <cstdint>

// Built-ins (registered by InitMathFunctions).
void F_Abs(PW_BUILTIN_ARGS);
void F_Sign(PW_BUILTIN_ARGS);
void F_Round(PW_BUILTIN_ARGS);
void F_Floor(PW_BUILTIN_ARGS);
void F_Ceil(PW_BUILTIN_ARGS);
void F_Frac(PW_BUILTIN_ARGS);
void F_Sqrt(PW_BUILTIN_ARGS);
void F_Sqr(PW_BUILTIN_ARGS);
void F_Exp(PW_BUILTIN_ARGS);
void F_Ln(PW_BUILTIN_ARGS);
void F_Log2(PW_BUILTIN_ARGS);
void F_Log10(PW_BUILTIN_ARGS);
void F_Logn(PW_BUILTIN_ARGS);
void F_Power(PW_BUILTIN_ARGS);
void F_Sin(PW_BUILTIN_ARGS);
void F_Cos(PW_BUILTIN_ARGS);
void F_Tan(PW_BUILTIN_ARGS);
void F_Arcsin(PW_BUILTIN_ARGS);
void F_Arccos(PW_BUILTIN_ARGS);
void F_Arctan(PW_BUILTIN_ARGS);
void F_Arctan2(PW_BUILTIN_ARGS);
void F_Dsin(PW_BUILTIN_ARGS);
void F_Dcos(PW_BUILTIN_ARGS);
void F_Dtan(PW_BUILTIN_ARGS);
void F_Darcsin(PW_BUILTIN_ARGS);
void F_Darccos(PW_BUILTIN_ARGS);
void F_Darctan(PW_BUILTIN_ARGS);
void F_Darctan2(PW_BUILTIN_ARGS);
void F_DegToRad(PW_BUILTIN_ARGS);
void F_RadToDeg(PW_BUILTIN_ARGS);
void F_Lerp(PW_BUILTIN_ARGS);
void F_Clamp(PW_BUILTIN_ARGS);
void F_AngleDifference(PW_BUILTIN_ARGS);
void F_MathGetEpsilon(PW_BUILTIN_ARGS);
void F_MathSetEpsilon(PW_BUILTIN_ARGS);
void F_Max(PW_BUILTIN_ARGS);
void F_Min(PW_BUILTIN_ARGS);
void F_Mean(PW_BUILTIN_ARGS);
void F_Median(PW_BUILTIN_ARGS);
void F_Choose(PW_BUILTIN_ARGS);
void F_PointDistance(PW_BUILTIN_ARGS);
void F_PointDistance3D(PW_BUILTIN_ARGS);
void F_PointDirection(PW_BUILTIN_ARGS);
void F_LengthdirX(PW_BUILTIN_ARGS);
void F_LengthdirY(PW_BUILTIN_ARGS);
void F_DotProduct(PW_BUILTIN_ARGS);
void F_DotProduct3D(PW_BUILTIN_ARGS);
void F_DotProductNormalised(PW_BUILTIN_ARGS);
void F_DotProduct3DNormalised(PW_BUILTIN_ARGS);
void F_Random(PW_BUILTIN_ARGS);
void F_RandomRange(PW_BUILTIN_ARGS);
void F_IRandom(PW_BUILTIN_ARGS);
void F_IRandomRange(PW_BUILTIN_ARGS);
void F_RandomSetSeed(PW_BUILTIN_ARGS);
void F_RandomGetSeed(PW_BUILTIN_ARGS);
void F_Randomize(PW_BUILTIN_ARGS);

// Direct entries: the same results as the built-ins they are named after.
double abs_direct(double x);
double sign_direct(double x);
double degtorad_direct(double x);
double random_direct(double x);
double random_range_direct(double a, double b);
double irandom_direct(int64_t n);
double irandom_range_direct(int64_t a, int64_t b);
float point_distance_direct(float x1, float y1, float x2, float y2);
float point_direction_direct(float x1, float y1, float x2, float y2);
float lengthdir_x_direct(float length, float direction);
float lengthdir_y_direct(float length, float direction);
// The result is overwritten without being freed: it must hold no owned reference.
RValue* max_direct(RValue* result, int count, RValue** args);
RValue* min_direct(RValue* result, int count, RValue** args);

// The seed that randomize gives for a clock reading t (microseconds since start-up plus the clock's start reading).
uint32_t Random_SeedFromClock(int64_t t);
