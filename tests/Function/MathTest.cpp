// Math built-ins: rounding, trigonometry with the snap, single-precision geometry, aggregates, random numbers.
#include "Multiplayer/Rollback_Game.h"
#include "FunctionTestSupport.h"
#include "Function/Function_Math.h"
#include "Host/Clock/Clock.h"
#include "Support/Support_Random.h"

#include <cmath>
#include <limits>

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class MathTest : public BuiltinTest
{
  protected:
    // Lock and seed outlive a test. A lock left set would make the next test's random_set_seed
    // raise a report instead of seeding.
    void TearDown() override
    {
        Rollback_SeedLocked = false;
        Random_SetSeed(0);
        BuiltinTest::TearDown();
    }
};

struct Reference
{
    const char* name;
    // Its size picks the call in Run, which knows 1, 2 and 4 arguments.
    std::vector<double> args;
    double expected;
};

// Double-precision references, computed once with Debian's python3-numpy (numpy 1.24, float64 ufuncs:
// np.sin, np.tan, np.arctan, np.arctan2, np.exp, np.log, np.log10, np.arccos, np.arcsin, np.power, and the degree
// forms as np.sin(x * pi / 180) and np.arccos(x) * 180 / pi with pi = 3.141592653589793).
const Reference kDoubleReferences[] = {
    {"sin", {0.5}, 0.479425538604203},
    {"sin", {-1.25}, -0.9489846193555862},
    {"sin", {10.0}, -0.5440211108893698},
    {"tan", {2.0}, -2.185039863261519},
    {"tan", {-1.25}, -3.0095696738628313},
    {"arctan", {10.0}, 1.4711276743037347},
    {"arctan2", {1.0, -2.0}, 2.677945044588987},
    {"darctan2", {-3.0, 4.0}, -36.86989764584402},
    {"exp", {2.0}, 7.38905609893065},
    {"exp", {10.0}, 22026.465794806718},
    {"ln", {0.1}, -2.3025850929940455},
    {"log2", {10.0}, 3.3219280948873626},
    {"log10", {2.0}, 0.3010299956639812},
    {"logn", {2.0, 10.0}, 3.3219280948873626},
    {"arccos", {-0.3}, 1.8754889808102941},
    {"arccos", {0.99}, 0.1415394733244273},
    {"darccos", {-0.3}, 107.4576031237221},
    {"darcsin", {0.99}, 81.89038554400581},
    {"dsin", {30.0}, 0.49999999999999994},
    {"dcos", {60.0}, 0.5000000000000001},
    {"dtan", {45.0}, 0.9999999999999999},
    {"power", {2.0, 0.5}, 1.4142135623730951},
    {"power", {-8.0, 3.0}, -512.0},
};

// Single-precision references, computed once with Debian's python3-numpy in np.float32 arithmetic that follows the
// formulas step by step (cos and arcsin of a float32 argument, point_direction, lengthdir with its whole-number
// snap, angle_difference with np.fmod, point_distance, the normalised dot product), pi = np.float32(3.1415927).
const Reference kSingleReferences[] = {
    {"cos", {0.5}, 0.8775825500488281},
    {"cos", {2.0}, -0.41614681482315063},
    {"cos", {100.0}, 0.8623188734054565},
    {"arcsin", {0.5}, 0.5235987901687622},
    {"arcsin", {-0.3}, -0.30469265580177307},
    {"arcsin", {0.99}, 1.4292569160461426},
    {"point_direction", {0, 0, 1, 1}, 315.0},
    {"point_direction", {0, 0, -1, 0}, 180.0},
    {"point_direction", {1.5, 2.5, -3.25, 7.75}, 227.86239624023438},
    {"point_direction", {10, 10, 13, 6}, 53.13010025024414},
    {"point_direction", {0, 0, 1, -0.001}, 0.05729576200246811},
    {"lengthdir_x", {10, 45}, 7.071067810058594},
    {"lengthdir_y", {10, 45}, -7.071067810058594},
    {"lengthdir_x", {7.5, 200}, -7.047694683074951},
    {"lengthdir_y", {7.5, 200}, 2.5651512145996094},
    {"lengthdir_y", {3, 30}, -1.5},
    {"lengthdir_x", {100, 60}, 49.999996185302734},
    {"lengthdir_y", {100, 60}, -86.60254669189453},
    {"angle_difference", {725.5, -30.25}, 35.75},
    {"angle_difference", {0, 180}, -180.0},
    {"angle_difference", {90.1, 270.2}, 179.89999389648438},
    {"point_distance", {1.1, 2.2, -3.3, 4.4}, 4.919349670410156},
    {"dot_product_normalised", {1, 2, 3, 4}, 0.9838699102401733},
    {"dot_product_normalized", {1.5, -2, 0.25, 7}, -0.7780753970146179},
};

class MathReferenceTest : public MathTest
{
  protected:
    // Call takes an initializer_list, whose length is fixed in the source, so a vector cannot be
    // passed on and each argument count needs its own call. A row with another count fails the
    // test and yields 0.
    double Run(const Reference& r)
    {
        switch (r.args.size())
        {
        case 1:
            return Number(r.name, {r.args[0]});
        case 2:
            return Number(r.name, {r.args[0], r.args[1]});
        case 4:
            return Number(r.name, {r.args[0], r.args[1], r.args[2], r.args[3]});
        default:
            ADD_FAILURE() << "no call shape for " << r.args.size() << " arguments";
            return 0;
        }
    }
};

// The tolerance grows with the reference: for 22026.47 it is about 8.8e-12, some two steps of a
// double at that size. The added 1e-300 keeps it above zero should a reference be 0.
TEST_F(MathReferenceTest, DoublePrecisionResultsMatch)
{
    for (const Reference& r : kDoubleReferences)
        EXPECT_NEAR(r.expected, Run(r), std::fabs(r.expected) * 4e-16 + 1e-300) << r.name << " " << r.args[0];
    EXPECT_EQ("", TakeError());
}

// For a reference of 315 the bound is about 7.9e-5. For 0.0573 the relative part is only 1.4e-8,
// so the fixed 1e-7 decides.
TEST_F(MathReferenceTest, SinglePrecisionResultsMatch)
{
    // Within two float steps of the reference: the library's float routines may round the last bit differently.
    for (const Reference& r : kSingleReferences)
        EXPECT_NEAR(r.expected, Run(r), std::fabs(r.expected) * 2.5e-7 + 1e-7) << r.name << " " << r.args[0];
    EXPECT_EQ("", TakeError());
}

// Halves go to the even neighbour, so 1.5 and 2.5 both round to 2 and -2.5 to -2. The input 1e19
// is beyond a signed 64-bit integer and comes out as the lowest one, -2^63. frac keeps the sign of
// its argument, and sign maps NaN to -1.
TEST_F(MathTest, Rounding)
{
    struct Case
    {
        const char* name;
        double x;
        double expected;
    } cases[] = {
        {"round", 0.5, 0},
        {"round", 1.5, 2},
        {"round", 2.5, 2},
        {"round", 3.5, 4},
        {"round", -2.5, -2},
        {"round", 1e19, -9223372036854775808.0},
        {"floor", -1.5, -2},
        {"ceil", -1.5, -1},
        {"frac", -1.25, -0.25},
        {"frac", 3.75, 0.75},
        {"sign", -0.0, 0},
        {"sign", kNaN, -1},
        {"sign", 4, 1},
        {"sign", -4, -1},
        {"abs", -3, 3},
        {"sqr", -3, 9},
        {"sqrt", 16, 4},
        {"degtorad", 180, 3.141592653589793},
        {"radtodeg", 3.141592653589793, 180},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Number(c.name, {c.x})) << c.name << "(" << c.x << ")";
    // EXPECT_EQ treats -0.0 and 0 as equal and NaN as unequal to itself, so these two results need
    // checks of their own.
    EXPECT_FALSE(std::signbit(Number("abs", {-0.0})));
    EXPECT_TRUE(std::isnan(Number("abs", {kNaN})));
}

// The degree forms report under the radian form's name: darccos(-1.1) raises the arccos() message.
// sqrt tells NaN apart from a negative number.
TEST_F(MathTest, DomainErrors)
{
    struct Case
    {
        const char* name;
        double x;
        const char* message;
    } cases[] = {
        {"sqrt", -1, "Cannot apply sqrt to negative number."}, {"sqrt", kNaN, "Cannot apply sqrt to NaN"},
        {"arccos", 1.1, "Error in function arccos()."},        {"darccos", -1.1, "Error in function arccos()."},
        {"arcsin", 1.1, "Error in function arcsin()."},        {"darcsin", 2, "Error in function arcsin()."},
    };
    for (const Case& c : cases)
    {
        // Only the report matters here, so the result goes unchecked. Taking the report on each
        // pass keeps it from reaching the next case.
        Value r = Call(c.name, {c.x});
        EXPECT_EQ(c.message, TakeError()) << c.name;
    }
    // Just outside the range, within the epsilon: clamped, no report.
    EXPECT_EQ(0, Number("arccos", {1.000001}));
    // The overshoot of 1e-6 is below the 1e-5 epsilon from SetUp, so the argument counts as 1,
    // whose arccosine is exactly 0. The 1.1 above overshoots by 0.1 and is refused.
    EXPECT_EQ(0, Number("darccos", {1.000001}));
    EXPECT_EQ("", TakeError());
    // IEEE results elsewhere.
    EXPECT_EQ(-kInf, Number("ln", {0}));
}

// In double precision sin(pi) is about 1.2e-16 and cos(90 degrees) about 6e-17, so the exact
// comparisons with 0 hold only because results below the epsilon are snapped.
TEST_F(MathTest, TrigonometrySnapsBelowTheEpsilon)
{
    EXPECT_EQ(0, Number("sin", {3.141592653589793}));
    EXPECT_EQ(0, Number("dcos", {90}));
    EXPECT_EQ(0, Number("dsin", {180}));
    EXPECT_EQ(0, Number("sin", {1e-6}));
    // An epsilon of 0 is accepted but stored as 1e-11, so it narrows the snap without turning it
    // off.
    Value none = Call("math_set_epsilon", {0});
    EXPECT_TRUE(none.Is(ValueKind::Undefined));
    EXPECT_EQ(0.00000000001, Number("math_get_epsilon", {}));
    EXPECT_EQ(0, Number("sin", {3.141592653589793})) << "1.2e-16 is still below the new epsilon";
    EXPECT_NEAR(1e-6, Number("sin", {1e-6}), 1e-18) << "between the two epsilons: no longer snapped";
}

// The upper end is exclusive, as 1.0 is refused. A refused value leaves the old epsilon in place
// and raises no report, which is why each pass can compare with the 0.00001 from SetUp.
TEST_F(MathTest, EpsilonIgnoresValuesOutsideItsRange)
{
    for (double e : {1.0, -0.1, kNaN, 5.0})
    {
        Value none = Call("math_set_epsilon", {e});
        EXPECT_EQ(0.00001, g_MathEpsilon) << e;
    }
    Value none = Call("math_set_epsilon", {0.25});
    EXPECT_EQ(0.25, Number("math_get_epsilon", {}));
    EXPECT_EQ("", TakeError());
}

TEST_F(MathTest, PlanarGeometryEdgeCases)
{
    // The y axis points down while angles grow counter-clockwise: a target below, at y = 5, lies
    // at 270 degrees and one above at 90. lengthdir_y follows the same rule and gives -10 for 90
    // degrees.
    EXPECT_EQ(270, Number("point_direction", {0, 0, 0, 5}));
    EXPECT_EQ(90, Number("point_direction", {0, 0, 0, -5}));
    EXPECT_EQ(0, Number("point_direction", {3, 3, 3, 3}));
    // In single precision the cosine of 90 degrees is a tiny number other than 0, so an exact 0
    // depends on the snap to whole numbers.
    EXPECT_EQ(0, Number("lengthdir_x", {10, 90}));
    EXPECT_EQ(-10, Number("lengthdir_y", {10, 90}));
    // First minus second, wrapped to the shorter way round: 350 - 10 = 340 becomes -20, and 10 -
    // 350 = -340 becomes 20.
    EXPECT_EQ(-20, Number("angle_difference", {350, 10}));
    EXPECT_EQ(20, Number("angle_difference", {10, 350}));
    EXPECT_EQ(5, Number("point_distance", {0, 0, 3, 4}));
    // The differences are 2, 3 and 6, and the root of 4 + 9 + 36 is 7.
    EXPECT_EQ(7, Number("point_distance_3d", {1, 1, 1, 3, 4, 7}));
    EXPECT_EQ(11, Number("dot_product", {1, 2, 3, 4}));
    EXPECT_EQ(32, Number("dot_product_3d", {1, 2, 3, 4, 5, 6}));
    // A vector of length zero makes this 0 / 0, and the NaN is passed on to the caller.
    EXPECT_TRUE(std::isnan(Number("dot_product_normalised", {0, 0, 1, 1})));
    // The direct entries give the built-ins' results.
    EXPECT_EQ(315.0f, point_direction_direct(0, 0, 1, 1));
    EXPECT_EQ(4.919349670410156f, point_distance_direct(1.1f, 2.2f, -3.3f, 4.4f));
    EXPECT_EQ(0.0f, lengthdir_x_direct(10, 90));
    EXPECT_EQ(4.0f, lengthdir_x_direct(4.00005f, 0)) << "fractions just above a whole number snap";
    EXPECT_NE(5.0f, lengthdir_x_direct(4.99995f, 0)) << "fractions just below one stay";
}

// The arctangent of the last two differences is remembered: calls one after another that share one difference, or
// both, each give their own pair's direction.
TEST_F(MathTest, PointDirectionOfPairsThatShareADifference)
{
    // The order matters, because each pair is set against the one before. The second shares dx = 3
    // with the first, the third shares dy = 5 with the second, and the fourth has the third's
    // differences from another start point. Then only signs change. The last two differ in the
    // sign of a zero dy, which compares equal although the arctangents are +180 and -180 degrees;
    // both must give 180.
    const float pairs[][4] = {{0, 0, 3, 4},  {0, 0, 3, 5},   {0, 0, 4, 5},     {1, 1, 5, 6},
                              {0, 0, 4, -5}, {0, 0, -4, -5}, {0, 0, -4, 0.0f}, {0, 0, -4, -0.0f}};
    for (const auto& p : pairs)
    {
        const float dx = p[2] - p[0], dy = p[3] - p[1];
        // The comparison is exact, so the expected value is worked out in float as well. The
        // arctangent lies in -180..180 and is turned into 0..360 with y pointing down: (3, 4)
        // gives a = 53.13 and so 306.87, while (4, -5) gives a = -51.34 and so 51.34.
        const float a = std::atan2(dy, dx) * 180.0f / 3.1415927f;
        const float expected = a <= 0.0f ? -a : 360.0f - a;
        EXPECT_EQ(expected, Number("point_direction", {p[0], p[1], p[2], p[3]})) << p[2] << " " << p[3];
        EXPECT_EQ(expected, point_direction_direct(p[0], p[1], p[2], p[3])) << p[2] << " " << p[3];
    }
}

// lerp does not limit its amount: 2 goes past the end, 10 + 10 * 2 = 30. With crossed bounds the
// high one has the last word in clamp, and a NaN passes through.
TEST_F(MathTest, LerpAndClamp)
{
    EXPECT_EQ(15, Number("lerp", {10, 20, 0.5}));
    EXPECT_EQ(30, Number("lerp", {10, 20, 2}));
    EXPECT_EQ(0, Number("clamp", {5, 10, 0})) << "low above high gives high";
    EXPECT_EQ(7, Number("clamp", {7, 0, 10}));
    EXPECT_EQ(10, Number("clamp", {70, 0, 10}));
    EXPECT_TRUE(std::isnan(Number("clamp", {kNaN, 0, 10})));
}

// Arguments are compared by number but handed back with their own kind, so "3" beats 2 and stays a
// string. With no arguments both give a real 0.
TEST_F(MathTest, MaxAndMinReturnTheArgumentItself)
{
    Value r = Call("max", {Value("3"), Value(2)});
    ASSERT_TRUE(r.Is(ValueKind::String));
    EXPECT_EQ("3", r.Text());
    Value m = Call("min", {Value(5), I32(-2), Value(-2)});
    EXPECT_TRUE(m.Is(ValueKind::Int32)) << "ties keep the earliest";
    EXPECT_EQ(0, Number("max", {}));
    EXPECT_EQ(0, Number("min", {}));
    // The direct entries.
    Value a(1), b("9"), c(4);
    // The direct entries take an array of pointers to records, where the built-ins take the
    // records in a row.
    RValue* list[] = {&a, &b, &c};
    RValue out;
    max_direct(&out, 3, list);
    EXPECT_TRUE(out.Is(ValueKind::String));
    // A plain RValue does not release its content by itself, so the string has to be freed before
    // min_direct writes a new result here.
    out.Free();
    min_direct(&out, 3, list);
    EXPECT_EQ(1, out.val);
}

TEST_F(MathTest, MeanMedianChoose)
{
    EXPECT_EQ(2.5, Number("mean", {1, 2, 3, 4}));
    EXPECT_EQ(0, Number("mean", {}));
    // Sorted, the values are 1, 2, 3, 5, and the element at index 4 / 2 = 2 is 3. For {NaN, 1, 2}
    // the order is 1, 2, NaN, and index 1 gives 2.
    EXPECT_EQ(3, Number("median", {5, 1, 3, 2}));
    EXPECT_EQ(3, Number("median", {1, 2, 3, 4})) << "the upper middle value";
    EXPECT_EQ(7, Number("median", {7}));
    EXPECT_EQ(0, Number("median", {}));
    EXPECT_EQ(2, Number("median", {kNaN, 1, 2})) << "a NaN sorts above every number";
    // Checks only that each draw is one of the arguments with its kind kept, not that all of them
    // turn up.
    for (int i = 0; i < 50; ++i)
    {
        Value r = Call("choose", {Value("a"), Value("b"), Value(3)});
        EXPECT_TRUE(r.Is(ValueKind::String) ? (r.Text() == "a" || r.Text() == "b") : r.val == 3);
    }
    EXPECT_EQ(0, Number("choose", {}));
}

TEST_F(MathTest, RandomRanges)
{
    // A fixed seed makes every run draw the same numbers.
    Random_SetSeed(12345);
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ(0, Number("irandom", {0}));
        // The whole-number forms include both ends, and a negative bound turns the range round to
        // -3..0. The real forms leave the upper end out. Bounds given in the wrong order are
        // accepted by both range forms.
        double n = Number("irandom", {-3});
        EXPECT_TRUE(n >= -3 && n <= 0 && n == std::floor(n)) << n;
        double r = Number("irandom_range", {5, 2});
        EXPECT_TRUE(r >= 2 && r <= 5 && r == std::floor(r)) << r;
        double x = Number("random", {10});
        EXPECT_TRUE(x >= 0 && x < 10) << x;
        double y = Number("random_range", {4, -4});
        EXPECT_TRUE(y >= -4 && y < 4) << y;
        double d = irandom_direct(6);
        EXPECT_TRUE(d >= 0 && d <= 6) << d;
    }
    EXPECT_EQ(10, Number("random_range", {10, 10}));
    // Every value of a small range turns up.
    bool seen[4] = {};
    // The result is used directly as an index, so this also relies on irandom(3) staying within
    // 0..3.
    for (int i = 0; i < 400; ++i)
        seen[static_cast<int>(Number("irandom", {3}))] = true;
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST_F(MathTest, SeedingAndTheRollbackLock)
{
    // This seed does not fit a signed 32-bit integer, where the same bits would read as
    // -294967296.
    EXPECT_EQ(0, Number("random_set_seed", {4000000000.0}));
    EXPECT_EQ(4000000000.0, Number("random_get_seed", {})) << "read back unsigned";
    // The seed was read just before this draw but is not read before the second one, so equal
    // draws also show that random_get_seed leaves the sequence where it was.
    double first = Number("random", {1});
    Value none = Call("random_set_seed", {4000000000.0});
    EXPECT_EQ(first, Number("random", {1})) << "same seed, same sequence";

    // The lock covers both ways to reseed, and both raise the same text. TearDown opens it again.
    Rollback_SeedLocked = true;
    Value locked = Call("random_set_seed", {77});
    EXPECT_EQ("The random number seed is set to be read-only", TakeError());
    Value again = Call("randomize", {});
    EXPECT_EQ("The random number seed is set to be read-only", TakeError());
}

TEST_F(MathTest, RandomizeSeedsFromTheClock)
{
    // t = 0x0000000123456789: (1 + 0x23456789) ^ 0x2345 ^ 0x67890000.
    EXPECT_EQ(((1u + 0x23456789u) ^ 0x2345u ^ 0x67890000u), Random_SeedFromClock(0x123456789LL));
    Host::FakeClock clock(0x123456789LL);
    Host::SetClock(&clock);
    double seed = Number("randomise", {});
    // The clock is a local object set by pointer, so it is withdrawn before it goes out of scope,
    // and ahead of the checks.
    Host::SetClock(nullptr);
    // randomise returns the seed it has set, so the result and the seed read back must agree.
    EXPECT_EQ(static_cast<double>(Random_SeedFromClock(0x123456789LL)), seed);
    EXPECT_EQ(seed, Number("random_get_seed", {}));
}

} // namespace
