// Math built-ins (rounding, powers, trigonometry, aggregates, vectors, random numbers, epsilon) and the direct
// entries that compiled game code calls without the built-in table.
#include "Function/Function_Math.h"

#include "Base/Atan2.h"
#include "Value/Value_Builtin.h"
#include "Value/Value_Error.h"
#include "Multiplayer/Rollback_Game.h"
#include "Value/Value_Operators.h"
#include "Host/Clock/Clock.h"
#include "Support/Support_Random.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Computes the numeric built-ins: the F_ functions read their arguments by index and write result,
// while the _direct functions take plain C++ values or RValue pointers. Several pairs meet in the
// helpers of the unnamed namespace, so a change there reaches both kinds of caller. g_MathEpsilon
// is shared state: F_MathSetEpsilon writes it, and Snap and the arc range checks read it. Random
// results draw on one generator, which F_RandomSetSeed and F_Randomize seed. Some formulas run in
// float and others in double, so changing a type changes results.
constexpr double kPi = 3.141592653589793;
// Single-precision pi keeps the direction formulas in float; kPi would promote them to double and
// alter their last digits.
constexpr float kPiF = 3.1415927f;

// Results whose magnitude is below the epsilon become exactly 0.
double Snap(double r)
{
    return std::fabs(r) < g_MathEpsilon ? 0.0 : r;
}

// The seeding built-ins report under the rollback lock; the seeding itself follows the report.
void CheckSeedLock()
{
    if (Rollback_SeedLocked) Error_Report("The random number seed is set to be read-only");
}

// Moves the bound one step away from zero: 5 passes 6 and -5 passes -6. The step is taken in
// unsigned arithmetic because adding 1 to the largest int64_t would be signed overflow, which is
// undefined.
int64_t IRandom(int64_t n)
{
    uint64_t u = static_cast<uint64_t>(n);
    return Random_Int64(static_cast<int64_t>(n >= 0 ? u + 1 : u - 1));
}

// Accepts the ends in either order. For 7 and 3, low is 3, span is 4 and Random_Int64 receives 5,
// whose draw is added to 3. The subtraction and the sum are unsigned because the distance between
// two int64_t values may not fit in int64_t; over the full range span + 1 wraps to 0.
int64_t IRandomRange(int64_t a, int64_t b)
{
    int64_t low = std::min(a, b);
    uint64_t span = static_cast<uint64_t>(std::max(a, b)) - static_cast<uint64_t>(low);
    return static_cast<int64_t>(static_cast<uint64_t>(low) +
                                static_cast<uint64_t>(Random_Int64(static_cast<int64_t>(span + 1))));
}

// Gives degrees from 0 up to 360, counter-clockwise on a screen whose y grows downwards. From
// (0,0) to (1,-1) the arc tangent is -45 and the result 45; to (1,1) it is 45 and the result 315.
float PointDirection(float x1, float y1, float x2, float y2)
{
    float dx = x2 - x1;
    float dy = y2 - y1;
    // Vertical lines get exact answers without the arc tangent, and two equal points give 0.
    if (dx == 0.0f)
    {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    float a = Atan2_Remembered(dy, dx) * 180.0f / kPiF;
    return a <= 0.0f ? -a : 360.0f - a;
}

// Only values just past a whole number (fraction below 0.0001) are snapped to it.
float SnapWhole(float v)
{
    float whole;
    float fraction = std::modf(v, &whole);
    return std::fabs(fraction) < 0.0001f ? whole : v;
}

// The float cosine of 90 degrees is about -0.00000004 rather than 0, so a length of 10 would leave
// a tiny remainder; SnapWhole removes it.
float LengthdirX(float length, float direction)
{
    return SnapWhole(length * std::cos(direction * kPiF / 180.0f));
}

// The sine is negated because y grows downwards: length 10 at direction 90 gives -10, which is
// upwards and agrees with PointDirection.
float LengthdirY(float length, float direction)
{
    return SnapWhole(-(length * std::sin(direction * kPiF / 180.0f)));
}

// The argument with the greatest (greater = true) or smallest real value; the earliest on ties. -1 for none.
template <typename Get> int PickExtreme(int count, Get get, bool greater)
{
    int best = -1;
    double bestValue = 0;
    for (int i = 0; i < count; ++i)
    {
        double v = get(i);
        // The strict comparisons keep the earlier argument on a tie. A NaN in first place also
        // stays, since no comparison with it is true, and a later NaN is never picked.
        if (best < 0 || (greater ? v > bestValue : v < bestValue))
        {
            best = i;
            bestValue = v;
        }
    }
    return best;
}

// The real values serve only for comparing; result is set from the winning argument itself, so the
// choice is not reduced to a double.
void Extreme(RValue& result, int argc, RValue* args, bool greater)
{
    int best = PickExtreme(
        argc, [&](int i) { return QoGetReal(args, i); }, greater);
    if (best < 0)
    {
        SetReal(result, 0);
        return;
    }
    Builtin_SetCopy(result, args[best]);
}

// Here args holds pointers to separate values, so each is read at index 0. Result is treated as
// raw storage: both branches fill it without freeing an earlier value.
RValue* ExtremeDirect(RValue* result, int count, RValue** args, bool greater)
{
    int best = PickExtreme(
        count, [&](int i) { return QoGetReal(args[i], 0); }, greater);
    if (best < 0)
    {
        result->v64 = 0;
        result->val = 0;
        result->flags = 0;
        result->kind = KindWord(ValueKind::Real);
        return result;
    }
    RValue::CopyConstruct(result, *args[best]);
    return result;
}

} // namespace

// ---- Rounding, powers and logarithms ----

void F_Abs(PW_BUILTIN_ARGS)
{
    SetReal(result, std::fabs(ArgReal(args, argc, 0)));
}

void F_Sign(PW_BUILTIN_ARGS)
{
    SetReal(result, sign_direct(ArgReal(args, argc, 0)));
}

void F_Round(PW_BUILTIN_ARGS)
{
    // Halves go to the even neighbour (the default rounding mode); magnitudes from 2^63 give -2^63.
    SetReal(result, static_cast<double>(Real_TruncateToInt64(std::nearbyint(ArgReal(args, argc, 0)))));
}

void F_Floor(PW_BUILTIN_ARGS)
{
    SetReal(result, std::floor(ArgReal(args, argc, 0)));
}

void F_Ceil(PW_BUILTIN_ARGS)
{
    SetReal(result, std::ceil(ArgReal(args, argc, 0)));
}

// Truncation goes towards zero, so the fraction keeps the sign of the argument: -2.75 gives -0.75.
void F_Frac(PW_BUILTIN_ARGS)
{
    double x = ArgReal(args, argc, 0);
    SetReal(result, x - std::trunc(x));
}

void F_Sqrt(PW_BUILTIN_ARGS)
{
    double x = ArgReal(args, argc, 0);
    // NaN needs its own test because x < 0 is false for it.
    if (std::isnan(x))
    {
        Error_Report("Cannot apply sqrt to NaN");
        return;
    }
    if (x < 0)
    {
        Error_Report("Cannot apply sqrt to negative number.");
        return;
    }
    SetReal(result, std::sqrt(x));
}

void F_Sqr(PW_BUILTIN_ARGS)
{
    double x = ArgReal(args, argc, 0);
    SetReal(result, x * x);
}

void F_Exp(PW_BUILTIN_ARGS)
{
    SetReal(result, std::exp(ArgReal(args, argc, 0)));
}

void F_Ln(PW_BUILTIN_ARGS)
{
    SetReal(result, std::log(ArgReal(args, argc, 0)));
}

// A quotient of two natural logarithms, so the last digit may differ from that of std::log2.
void F_Log2(PW_BUILTIN_ARGS)
{
    SetReal(result, std::log(ArgReal(args, argc, 0)) / std::log(2.0));
}

void F_Log10(PW_BUILTIN_ARGS)
{
    SetReal(result, std::log10(ArgReal(args, argc, 0)));
}

// The base comes first: 2 and 8 give 3.
void F_Logn(PW_BUILTIN_ARGS)
{
    double n = ArgReal(args, argc, 0);
    double x = ArgReal(args, argc, 1);
    SetReal(result, std::log(x) / std::log(n));
}

void F_Power(PW_BUILTIN_ARGS)
{
    double x = ArgReal(args, argc, 0);
    double n = ArgReal(args, argc, 1);
    SetReal(result, std::pow(x, n));
}

// ---- Trigonometry ----

void F_Sin(PW_BUILTIN_ARGS)
{
    SetReal(result, Snap(std::sin(ArgReal(args, argc, 0))));
}

// The argument is narrowed to float before the cosine, unlike in F_Sin. Half of pi therefore gives
// about -0.00000004, which becomes 0 only if the epsilon is larger than that.
void F_Cos(PW_BUILTIN_ARGS)
{
    float x = static_cast<float>(ArgReal(args, argc, 0));
    SetReal(result, Snap(std::cos(x)));
}

void F_Tan(PW_BUILTIN_ARGS)
{
    SetReal(result, Snap(std::tan(ArgReal(args, argc, 0))));
}

void F_Arcsin(PW_BUILTIN_ARGS)
{
    float x = ArgFloat(args, argc, 0);
    if (x < -1.0 - g_MathEpsilon || x > 1.0 + g_MathEpsilon)
    {
        Error_Report("Error in function arcsin().");
        return;
    }
    // Values that pass the check may still lie just outside the domain, where asin gives NaN. With
    // an epsilon of 0.00001, 1.000005 is accepted and treated as 1.
    x = std::clamp(x, -1.0f, 1.0f);
    SetReal(result, Snap(std::asin(x)));
}

namespace
{

// Arc cosine or arc sine of a double argument with the range rule; false after the report.
bool ArcInRange(double* x, const char* message)
{
    // The isnan clause is needed because both comparisons are false for NaN.
    if (*x < -1.0 - g_MathEpsilon || *x > 1.0 + g_MathEpsilon || std::isnan(*x))
    {
        Error_Report("%s", message);
        return false;
    }
    *x = std::clamp(*x, -1.0, 1.0);
    return true;
}

} // namespace

void F_Arccos(PW_BUILTIN_ARGS)
{
    double x = ArgReal(args, argc, 0);
    if (!ArcInRange(&x, "Error in function arccos().")) return;
    SetReal(result, Snap(std::acos(x)));
}

void F_Arctan(PW_BUILTIN_ARGS)
{
    SetReal(result, Snap(std::atan(ArgReal(args, argc, 0))));
}

void F_Arctan2(PW_BUILTIN_ARGS)
{
    double y = ArgReal(args, argc, 0);
    double x = ArgReal(args, argc, 1);
    SetReal(result, Snap(std::atan2(y, x)));
}

// In double, the sine of 180 degrees comes out near 0.0000000000000001, and Snap makes it 0 for
// any epsilon above that.
void F_Dsin(PW_BUILTIN_ARGS)
{
    SetReal(result, Snap(std::sin(ArgReal(args, argc, 0) * kPi / 180.0)));
}

void F_Dcos(PW_BUILTIN_ARGS)
{
    SetReal(result, Snap(std::cos(ArgReal(args, argc, 0) * kPi / 180.0)));
}

void F_Dtan(PW_BUILTIN_ARGS)
{
    SetReal(result, Snap(std::tan(ArgReal(args, argc, 0) * kPi / 180.0)));
}

// Snap runs after the conversion, so the epsilon is measured in degrees here and in radians in
// F_Arcsin.
void F_Darcsin(PW_BUILTIN_ARGS)
{
    double x = ArgReal(args, argc, 0);
    if (!ArcInRange(&x, "Error in function arcsin().")) return;
    SetReal(result, Snap(std::asin(x) * 180.0 / kPi));
}

void F_Darccos(PW_BUILTIN_ARGS)
{
    double x = ArgReal(args, argc, 0);
    if (!ArcInRange(&x, "Error in function arccos().")) return;
    SetReal(result, Snap(std::acos(x) * 180.0 / kPi));
}

void F_Darctan(PW_BUILTIN_ARGS)
{
    SetReal(result, Snap(std::atan(ArgReal(args, argc, 0)) * 180.0 / kPi));
}

void F_Darctan2(PW_BUILTIN_ARGS)
{
    double y = ArgReal(args, argc, 0);
    double x = ArgReal(args, argc, 1);
    SetReal(result, Snap(std::atan2(y, x) * 180.0 / kPi));
}

void F_DegToRad(PW_BUILTIN_ARGS)
{
    SetReal(result, degtorad_direct(ArgReal(args, argc, 0)));
}

void F_RadToDeg(PW_BUILTIN_ARGS)
{
    SetReal(result, ArgReal(args, argc, 0) * 180.0 / kPi);
}

// The amount is not limited to 0 to 1: 10, 20 and 1.5 give 25.
void F_Lerp(PW_BUILTIN_ARGS)
{
    double a = ArgReal(args, argc, 0);
    double b = ArgReal(args, argc, 1);
    double t = ArgReal(args, argc, 2);
    SetReal(result, t * (b - a) + a);
}

void F_Clamp(PW_BUILTIN_ARGS)
{
    double value = ArgReal(args, argc, 0);
    double low = ArgReal(args, argc, 1);
    double high = ArgReal(args, argc, 2);
    // The lower limit is applied first and the upper one last, so the upper wins if they are
    // crossed: 5 with limits 10 and 3 gives 3.
    double t = low > value ? low : value;
    SetReal(result, high < t ? high : t);
}

void F_AngleDifference(PW_BUILTIN_ARGS)
{
    float a = ArgFloat(args, argc, 0);
    float b = ArgFloat(args, argc, 1);
    // fmod keeps the sign of its input, so 540 (a full turn plus a half) makes the value positive
    // before the second fmod, and taking off 180 centres the range on 0. For 10 and 350: -340,
    // 200, 200, then 20. A difference of exactly 180 gives -180.
    float d = std::fmod(std::fmod(a - b, 360.0f) + 540.0f, 360.0f) - 180.0f;
    SetReal(result, d);
}

void F_MathGetEpsilon(PW_BUILTIN_ARGS)
{
    SetReal(result, g_MathEpsilon);
}

void F_MathSetEpsilon(PW_BUILTIN_ARGS)
{
    double e = ArgReal(args, argc, 0);
    // Written as a negated range so that NaN is refused too; a refused value leaves both the
    // epsilon and result as they were.
    if (!(e >= 0.0 && e < 1.0)) return;
    // Zero is replaced by a tiny positive value, so this setter never stores an epsilon of 0.
    g_MathEpsilon = e == 0.0 ? 0.00000000001 : e;
}

// ---- Aggregates ----

void F_Max(PW_BUILTIN_ARGS)
{
    Extreme(result, argc, args, true);
}

void F_Min(PW_BUILTIN_ARGS)
{
    Extreme(result, argc, args, false);
}

void F_Mean(PW_BUILTIN_ARGS)
{
    if (argc <= 0)
    {
        SetReal(result, 0);
        return;
    }
    double sum = 0;
    for (int i = 0; i < argc; ++i)
        sum += QoGetReal(args, i);
    SetReal(result, sum / argc);
}

void F_Median(PW_BUILTIN_ARGS)
{
    if (argc <= 0)
    {
        SetReal(result, 0);
        return;
    }
    std::vector<double> values(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i)
        values[static_cast<size_t>(i)] = QoGetReal(args, i);
    // A NaN sorts above every number (and NaNs equal to each other), so the order is a strict weak one.
    std::sort(values.begin(), values.end(),
              [](double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); });
    // An even count takes the upper of the two middle values instead of their average: 1, 2, 3, 4
    // reads index 2 and gives 3.
    SetReal(result, values[static_cast<size_t>(argc / 2)]);
}

void F_Choose(PW_BUILTIN_ARGS)
{
    if (argc <= 0)
    {
        SetReal(result, 0);
        return;
    }
    uint32_t k = Random_Int(argc);
    int index = static_cast<int>(std::floor(static_cast<float>(k)));
    // A float holds whole numbers exactly only up to 2^24, so the conversion can round k up; the
    // minimum keeps the index inside the arguments.
    Builtin_SetCopy(result, args[std::min(index, argc - 1)]);
}

// ---- Vectors and points ----

void F_PointDistance(PW_BUILTIN_ARGS)
{
    const float x1 = ArgFloat(args, argc, 0), y1 = ArgFloat(args, argc, 1), x2 = ArgFloat(args, argc, 2),
                y2 = ArgFloat(args, argc, 3);
    SetReal(result, point_distance_direct(x1, y1, x2, y2));
}

void F_PointDistance3D(PW_BUILTIN_ARGS)
{
    float dx = ArgFloat(args, argc, 3) - ArgFloat(args, argc, 0);
    float dy = ArgFloat(args, argc, 4) - ArgFloat(args, argc, 1);
    float dz = ArgFloat(args, argc, 5) - ArgFloat(args, argc, 2);
    SetReal(result, std::sqrt(dx * dx + dy * dy + dz * dz));
}

void F_PointDirection(PW_BUILTIN_ARGS)
{
    SetReal(result, PointDirection(ArgFloat(args, argc, 0), ArgFloat(args, argc, 1), ArgFloat(args, argc, 2),
                                   ArgFloat(args, argc, 3)));
}

void F_LengthdirX(PW_BUILTIN_ARGS)
{
    SetReal(result, LengthdirX(ArgFloat(args, argc, 0), ArgFloat(args, argc, 1)));
}

void F_LengthdirY(PW_BUILTIN_ARGS)
{
    SetReal(result, LengthdirY(ArgFloat(args, argc, 0), ArgFloat(args, argc, 1)));
}

void F_DotProduct(PW_BUILTIN_ARGS)
{
    SetReal(result, ArgReal(args, argc, 0) * ArgReal(args, argc, 2) + ArgReal(args, argc, 1) * ArgReal(args, argc, 3));
}

void F_DotProduct3D(PW_BUILTIN_ARGS)
{
    SetReal(result, ArgReal(args, argc, 0) * ArgReal(args, argc, 3) + ArgReal(args, argc, 1) * ArgReal(args, argc, 4) +
                        ArgReal(args, argc, 2) * ArgReal(args, argc, 5));
}

// Divides the dot product by both lengths, giving the cosine of the angle: (3,4) and (4,3) give 24
// / 25 = 0.96. Both vectors must have a length above zero.
void F_DotProductNormalised(PW_BUILTIN_ARGS)
{
    float x1 = ArgFloat(args, argc, 0), y1 = ArgFloat(args, argc, 1);
    float x2 = ArgFloat(args, argc, 2), y2 = ArgFloat(args, argc, 3);
    float lengths = std::sqrt(x2 * x2 + y2 * y2) * std::sqrt(x1 * x1 + y1 * y1);
    SetReal(result, (x1 * x2 + y1 * y2) / lengths);
}

void F_DotProduct3DNormalised(PW_BUILTIN_ARGS)
{
    float x1 = ArgFloat(args, argc, 0), y1 = ArgFloat(args, argc, 1), z1 = ArgFloat(args, argc, 2);
    float x2 = ArgFloat(args, argc, 3), y2 = ArgFloat(args, argc, 4), z2 = ArgFloat(args, argc, 5);
    float lengths = std::sqrt(x2 * x2 + y2 * y2 + z2 * z2) * std::sqrt(x1 * x1 + y1 * y1 + z1 * z1);
    SetReal(result, (x1 * x2 + y1 * y2 + z1 * z2) / lengths);
}

// ---- Random numbers ----

void F_Random(PW_BUILTIN_ARGS)
{
    SetReal(result, random_direct(ArgReal(args, argc, 0)));
}

void F_RandomRange(PW_BUILTIN_ARGS)
{
    SetReal(result, random_range_direct(ArgReal(args, argc, 0), ArgReal(args, argc, 1)));
}

// The whole number is returned as a double, which is exact only up to 2^53.
void F_IRandom(PW_BUILTIN_ARGS)
{
    SetReal(result, static_cast<double>(IRandom(QoGetInt64(Builtin_ArgArray(args, argc, 0), 0))));
}

void F_IRandomRange(PW_BUILTIN_ARGS)
{
    int64_t a = QoGetInt64(Builtin_ArgArray(args, argc, 0), 0);
    int64_t b = QoGetInt64(Builtin_ArgArray(args, argc, 1), 1);
    SetReal(result, static_cast<double>(IRandomRange(a, b)));
}

void F_RandomSetSeed(PW_BUILTIN_ARGS)
{
    uint32_t seed = QoGetUint32(Builtin_ArgArray(args, argc, 0), 0);
    CheckSeedLock();
    Random_SetSeed(static_cast<int32_t>(seed));
    SetReal(result, 0);
}

void F_RandomGetSeed(PW_BUILTIN_ARGS)
{
    // The unsigned cast reports a seed held as -1 as 4294967295, so the script never sees a
    // negative seed.
    SetReal(result, static_cast<uint32_t>(g_RandomState.seed));
}

// Folds 64 bits into 32. For 0x0000000100020003, high + low is 0x00020004, middle is 0x2 and
// shifted is 0x00030000, which combine to 0x00010006. The left shift is done unsigned so that bits
// pushed out of the top are simply dropped.
uint32_t Random_SeedFromClock(int64_t t)
{
    uint32_t low = static_cast<uint32_t>(t);
    uint32_t high = static_cast<uint32_t>(static_cast<uint64_t>(t >> 32));
    uint32_t middle = static_cast<uint32_t>((t >> 16) & 0xFFFF);
    uint32_t shifted = static_cast<uint32_t>(static_cast<uint64_t>(t) << 16);
    return (high + low) ^ middle ^ shifted;
}

void F_Randomize(PW_BUILTIN_ARGS)
{
    CheckSeedLock();
    // Microseconds since start-up plus the clock's start reading: the clock's own reading.
    uint32_t seed = Random_SeedFromClock(Host::NowMicroseconds());
    Random_SetSeed(static_cast<int32_t>(seed));
    // The script receives the seed as an unsigned number, although the generator gets the same
    // bits as a signed one.
    SetReal(result, seed);
}

// ---- Direct entries ----

double abs_direct(double x)
{
    return std::fabs(x);
}

double sign_direct(double x)
{
    if (x > 0) return 1;
    if (x == 0) return 0;
    // NaN also ends here, because both tests above are false for it.
    return -1;
}

double degtorad_direct(double x)
{
    return x * kPi / 180.0;
}

double random_direct(double x)
{
    return Random_Real(1.0) * x;
}

// The ends may come in either order: 5 and 2 give low 2 and span 3, so a draw of 0.5 returns 3.5.
// Equal ends return that value, though the generator is still called.
double random_range_direct(double a, double b)
{
    double low = b > a ? a : b;
    double span = b > a ? b - a : a - b;
    return low + Random_Real(1.0) * span;
}

// Builds the bound in double, where IRandom uses integers. The two agree for small values, but
// from 2^53 the added 1 can be lost to rounding.
double irandom_direct(int64_t n)
{
    double bound = n >= 0 ? static_cast<double>(n) + 1.0 : static_cast<double>(n) - 1.0;
    return static_cast<double>(Random_Int64(Real_TruncateToInt64(bound)));
}

double irandom_range_direct(int64_t a, int64_t b)
{
    return static_cast<double>(IRandomRange(a, b));
}

float point_distance_direct(float x1, float y1, float x2, float y2)
{
    float dx = x2 - x1;
    float dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

float point_direction_direct(float x1, float y1, float x2, float y2)
{
    return PointDirection(x1, y1, x2, y2);
}

float lengthdir_x_direct(float length, float direction)
{
    return LengthdirX(length, direction);
}

float lengthdir_y_direct(float length, float direction)
{
    return LengthdirY(length, direction);
}

// Returns the result pointer it was given, now holding the greatest argument, or a real 0 if count
// is 0.
RValue* max_direct(RValue* result, int count, RValue** args)
{
    return ExtremeDirect(result, count, args, true);
}

RValue* min_direct(RValue* result, int count, RValue** args)
{
    return ExtremeDirect(result, count, args, false);
}
