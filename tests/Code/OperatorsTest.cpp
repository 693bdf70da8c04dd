// Value operators by kind pair, binary forms, element access and the tolerant comparison.
#include "ValueTestSupport.h"

#include "Value/Value_Operators.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace
{

using OperatorsTest = ValueTest;

// Operands come from functions because the compound operators change the left side in place, so a
// row needs fresh values when it runs.
struct OpCase
{
    const char* name;
    std::function<ScopedValue()> left;
    char op;
    std::function<ScopedValue()> right;
    ValueKind kind;
    double number; // expected payload read by kind (real, int32 or int64)
    const char* error;
};

// Bool falls through to val, as it keeps its payload as a real. Turning an int64 into a double is
// exact for the table's values, which are small numbers or powers of two.
double PayloadAsNumber(const RValue& v)
{
    if (v.Is(ValueKind::Int32)) return v.v32;
    if (v.Is(ValueKind::Int64)) return static_cast<double>(v.v64);
    return v.val;
}

// The resulting kind depends on the operator as well as on the pair: int32 -= int64 stays int32,
// but int32 *= int64 and int32 /= int64 become int64.
TEST_F(OperatorsTest, CompoundAssignmentsByKindPair)
{
    const double inf = std::numeric_limits<double>::infinity();
    // INT32_MAX + 1 wraps to INT32_MIN, and 65536 * 65536 is 2^32, which wraps to 0. INT32_MIN /
    // -1 would be 2^31, which does not fit and is undefined in plain C++, so the operator has to
    // treat -1 apart. Division truncates towards zero: -9 / 2 is -4. An integer zero divisor
    // reports and leaves the left side alone, while a real one gives infinity without a report.
    // True plus 1 is 2 but still of kind Bool.
    const OpCase cases[] = {
        {"int32 += real becomes real", [] { return I32(5); }, '+', [] { return Num(1.5); }, ValueKind::Real, 6.5, ""},
        {"int32 += int32 stays int32", [] { return I32(5); }, '+', [] { return I32(2); }, ValueKind::Int32, 7, ""},
        {"int32 += wraps", [] { return I32(INT32_MAX); }, '+', [] { return I32(1); }, ValueKind::Int32, INT32_MIN, ""},
        {"int64 += string converts", [] { return I64(10); }, '+', [] { return Str("5"); }, ValueKind::Int64, 15, ""},
        {"bool += stays bool", [] { return Bool(true); }, '+', [] { return Num(1); }, ValueKind::Bool, 2, ""},
        {"real += undefined", [] { return Num(1); }, '+', [] { return Undef(); }, ValueKind::Real, 1,
         "REAL argument incorrect type undefined"},
        {"string -= real", [] { return Str("10"); }, '-', [] { return Num(4); }, ValueKind::Real, 6, ""},
        {"int32 -= int64 stays int32", [] { return I32(3); }, '-', [] { return I64(5); }, ValueKind::Int32, -2, ""},
        {"int32 *= int64 becomes int64", [] { return I32(3); }, '*', [] { return I64(1); }, ValueKind::Int64, 3, ""},
        {"int32 *= int32 wraps", [] { return I32(65536); }, '*', [] { return I32(65536); }, ValueKind::Int32, 0, ""},
        {"int64 *= int32", [] { return I64(1LL << 40); }, '*', [] { return I32(4); }, ValueKind::Int64,
         static_cast<double>(1LL << 42), ""},
        {"int32 *= bool becomes real", [] { return I32(3); }, '*', [] { return Bool(true); }, ValueKind::Real, 3, ""},
        {"int32 /= int32 truncates", [] { return I32(7); }, '/', [] { return I32(2); }, ValueKind::Int32, 3, ""},
        {"int32 /= int32 zero", [] { return I32(7); }, '/', [] { return I32(0); }, ValueKind::Int32, 7,
         "divide by zero"},
        {"int32 /= lowest over -1 wraps", [] { return I32(INT32_MIN); }, '/', [] { return I32(-1); }, ValueKind::Int32,
         INT32_MIN, ""},
        {"int32 /= int64 becomes int64", [] { return I32(-9); }, '/', [] { return I64(2); }, ValueKind::Int64, -4, ""},
        {"real /= 0 is infinite", [] { return Num(7); }, '/', [] { return Num(0); }, ValueKind::Real, inf, ""},
        {"string /= string", [] { return Str("9"); }, '/', [] { return Str("3"); }, ValueKind::Real, 3, ""},
        {"int64 /= lowest over -1", [] { return I64(INT64_MIN); }, '/', [] { return I32(-1); }, ValueKind::Int64,
         static_cast<double>(INT64_MIN), ""},
        {"int32 %= int32 keeps sign", [] { return I32(-7); }, '%', [] { return I32(2); }, ValueKind::Int32, -1, ""},
        {"int32 %= zero", [] { return I32(-7); }, '%', [] { return I32(0); }, ValueKind::Int32, -7,
         "unable to mod by 0"},
        {"int32 %= lowest mod -1", [] { return I32(INT32_MIN); }, '%', [] { return I32(-1); }, ValueKind::Int32, 0, ""},
        {"real %= real", [] { return Num(-7.5); }, '%', [] { return Num(2); }, ValueKind::Real, -1.5, ""},
        {"int64 %= int64 zero", [] { return I64(5); }, '%', [] { return I64(0); }, ValueKind::Int64, 5,
         "unable to mod by 0"},
        {"string %= int32", [] { return Str("7"); }, '%', [] { return I32(4); }, ValueKind::Real, 3, ""},
    };
    for (const OpCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedValue l = c.left();
        ScopedValue r = c.right();
        ApplyCompound(l, c.op, r);
        // Kind and number are checked for failing rows too, since an error is only reported and
        // the left side keeps a defined value.
        EXPECT_EQ(l.Kind(), c.kind);
        EXPECT_EQ(PayloadAsNumber(l), c.number);
        // Taking the error also clears it, so a report from one row cannot show up in the next.
        EXPECT_EQ(TakeError(), c.error);
    }
}

TEST_F(OperatorsTest, RealModByZeroReportsAndGivesNaN)
{
    ScopedValue five = Num(5);
    // The message is the same as for integers, but a real left side becomes NaN where an integer
    // one keeps its value.
    five %= Num(0);
    EXPECT_TRUE(std::isnan(five.val));
    EXPECT_EQ(TakeError(), "unable to mod by 0");
}

// The remainder of two numbers is fmod's, bit for bit (sign of the left side, -0 included), whether it takes the
// whole-number way or not: signed, fractional, huge (at and beyond 2^53 and 2^63), infinite and NaN sides.
TEST_F(OperatorsTest, RealRemainderIsFmodBitForBit)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Each value serves as left and as right side, 34 * 34 = 1156 pairs. Doubles just below 2^63
    // are 1024 apart, so 0x1p63 - 1024 is the largest that still fits an int64, while 0x1p63 no
    // longer does.
    const double sides[] = {0.0,           -0.0,           1.0,        -1.0,    7.0,    -7.0,    2.0,    -2.0,
                            4.0,           -4.0,           7.5,        -7.5,    0.25,   -0.25,   1e-300, 3.0,
                            -3.0,          0x1p53,         0x1p53 + 2, -0x1p53, 0x1p62, -0x1p62, 0x1p63, -0x1p63,
                            0x1p63 - 1024, -0x1p63 + 1024, 0x1p64,     1e300,   -1e300, inf,     -inf,   nan,
                            1e18 + 1,      -999999999999.0};
    // Comparing the bits tells -0 from 0, which == treats as equal. memcpy reads them without
    // breaking the aliasing rules.
    auto bits = [](double d)
    {
        uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        return b;
    };
    for (double l : sides)
        for (double r : sides)
        {
            SCOPED_TRACE(testing::Message() << l << " % " << r);
            const double expected = std::fmod(l, r);
            // NaN is tested by class and not by bits, because its sign and payload may differ
            // between two correct results.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(Real_Remainder(l, r)));
            else
                EXPECT_EQ(bits(Real_Remainder(l, r)), bits(expected));
            // %= reports a zero divisor, which would spoil the one check after the loops that
            // nothing was reported. -0 also equals 0 and is skipped. Real_Remainder was already
            // called for these pairs and must stay silent.
            if (r == 0) continue; // reported; covered below
            ScopedValue v = Num(l);
            v %= Num(r);
            EXPECT_TRUE(v.Is(ValueKind::Real));
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(v.val));
            else
                EXPECT_EQ(bits(v.val), bits(expected));
        }
    EXPECT_EQ(TakeError(), "");
}

TEST_F(OperatorsTest, StringConcatenationAndMixingErrors)
{
    ScopedValue s = Str("ab");
    // Set before the append to show that += replaces the text but keeps the left value's flags.
    s.flags = 7;
    s += Str("cd");
    EXPECT_STREQ(s.GetString(), "abcd");
    EXPECT_EQ(s.flags, 7u);
    // An int, a double and a number value take different overloads, yet all three must be refused
    // with the same message.
    s += 1;
    EXPECT_EQ(TakeError(), "unable to add a number to string");
    s += 1.0;
    EXPECT_EQ(TakeError(), "unable to add a number to string");
    s += Num(1);
    EXPECT_EQ(TakeError(), "unable to add a number to string");
    // A missing string appends nothing. The unchanged text also shows that the three refused
    // additions left s alone.
    s += NullStr();
    EXPECT_STREQ(s.GetString(), "abcd");

    ScopedValue empty = NullStr();
    // On the left side a missing string acts as an empty one and takes over the appended text.
    empty += Str("x");
    EXPECT_STREQ(empty.GetString(), "x");
}

TEST_F(OperatorsTest, StringRepetition)
{
    ScopedValue three = Num(3);
    // The count stands on the left, so the value changes from a number to a string: 3 times "ab"
    // is "ababab".
    three *= Str("ab");
    EXPECT_STREQ(three.GetString(), "ababab");
    ScopedValue zero = I32(0);
    // A count of zero still yields a string, an empty one and not the number 0. A negative count
    // is treated the same way.
    zero *= Str("ab");
    ASSERT_TRUE(zero.Is(ValueKind::String));
    EXPECT_STREQ(zero.GetString(), "");
    ScopedValue negative = Num(-2);
    negative *= Str("ab");
    EXPECT_STREQ(negative.GetString(), "");

    ScopedValue ab = Str("ab");
    // The reverse order is not repetition: it reports, and the left side keeps its text.
    ab *= Num(3);
    EXPECT_EQ(TakeError(), "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)");
    EXPECT_STREQ(ab.GetString(), "ab");
}

TEST_F(OperatorsTest, InvalidOperandsNameBothSides)
{
    // The message prints each side as text followed by the number of its kind, so an array shows
    // its contents and a null pointer shows as null.
    ScopedValue a = MakeArray({Num(1)});
    a += Num(2);
    EXPECT_EQ(TakeError(), "invalid type for += lhs=[ 1 ] (type=2), rhs=2 (type=0)");
    ScopedValue undefined = Undef();
    undefined -= Str("s");
    EXPECT_EQ(TakeError(), "invalid type for -= lhs=undefined (type=5), rhs=s (type=1)");
    ScopedValue real = Num(1);
    real /= Ptr(nullptr);
    EXPECT_EQ(TakeError(), "invalid type for /= lhs=1 (type=0), rhs=null (type=3)");
    // The failed -= left the value undefined, so it can be used again. A plain int on the right is
    // reported as a real, type 0.
    undefined += 2;
    EXPECT_EQ(TakeError(), "invalid type for += lhs=undefined (type=5), rhs=2 (type=0)");
}

TEST_F(OperatorsTest, BinaryFormsWorkOnACopy)
{
    ScopedValue i = I32(5);
    // A plain int operand counts as a real, so Int32 5 * 2 gives Real 10, whereas Int32 times an
    // Int32 value stays Int32.
    ScopedValue doubled = i * 2;
    EXPECT_TRUE(doubled.Is(ValueKind::Real));
    EXPECT_EQ(doubled.val, 10);
    EXPECT_TRUE(i.Is(ValueKind::Int32));
    ScopedValue s = Str("8");
    // Only the copy is converted to a number: the result is 5 while s is still the string "8".
    ScopedValue less = s - 3;
    EXPECT_EQ(less.val, 5);
    EXPECT_STREQ(s.GetString(), "8");
    EXPECT_EQ(ScopedValue(Num(7) % 4).val, 3);
    EXPECT_EQ(ScopedValue(Num(1) / 4.0).val, 0.25);
    EXPECT_EQ(ScopedValue(Num(1) - 0.5f).val, 0.5);
}

TEST_F(OperatorsTest, ComparisonsWithPlainNumbersTreatIncomparableAsFalse)
{
    // Compare gives -2 for undefined against a number. An operator that only tested for a negative
    // result would take that as less.
    EXPECT_FALSE(Undef() < 0);
    EXPECT_FALSE(Undef() <= 0);
    // The difference of 0.000001 lies within the tolerance, so the sides count as equal: <= holds
    // and < does not.
    EXPECT_TRUE(Num(0.999999) <= 1);
    EXPECT_FALSE(Num(0.999999) < 1); // within the tolerance: equal
    EXPECT_TRUE(I32(-3) < 2.5);
}

TEST_F(OperatorsTest, ElementAccessOutsideAnArrayNeverAliasesTheValue)
{
    ScopedValue a = MakeArray({Num(1), Num(2), Num(3)});
    // A valid index yields the element itself and not a copy, so assigning through it reaches the
    // array.
    EXPECT_EQ(&a[1], &a.pArray->m_Array[1]);

    // Valid indices run from 0 to 2, so 3 is the first one outside. The operator still has to
    // return a reference that can be written to, because a caller may assign before it looks at
    // the error.
    RValue& outside = a[3];
    EXPECT_EQ(TakeError(), "index out of bounds request 3 maximum size is 3");
    outside = Str("goes nowhere");
    // A negative index must be refused as well and not reach memory in front of the first element.
    // The text check below shows that neither bad access changed the array.
    RValue& negative = a[-1];
    EXPECT_EQ(TakeError(), "index out of bounds request -1 maximum size is 3");
    EXPECT_NE(&negative, &a);
    EXPECT_EQ(TextOf(a), "[ 1,2,3 ]");

    ScopedValue seven = Num(7);
    // A value that is no array must not return itself as its element, or the assignment of 99
    // would overwrite the 7.
    RValue& element = seven[0];
    EXPECT_EQ(TakeError(), "trying to index variable that is not an array");
    EXPECT_NE(&element, &seven);
    element = Num(99);
    EXPECT_EQ(seven.val, 7);
}

// A result of -1 is below, 0 equal and 1 above. 1 also stands for pairs that merely differ, such
// as two separate arrays, and -2 for some pairs with undefined that have no order. Sorting code
// cannot rely on swapped sides giving the opposite sign: a number against NaN is 1 both ways.
struct CompareCase
{
    const char* name;
    std::function<ScopedValue()> left;
    std::function<ScopedValue()> right;
    int result;
    const char* error; // with reporting on
};

TEST_F(OperatorsTest, CompareTable)
{
    // Static locals can be named in a lambda without being captured, and they let a row compare a
    // struct with itself.
    static TestObject objectA, objectB;
    // Two cells of one array have a defined address order. The table expects it reversed: the
    // lower address compares as above.
    static int cells[2];
    // inf - inf is NaN, which passes no tolerance test, so two equal infinities have to be
    // recognised before their difference is taken.
    const double inf = std::numeric_limits<double>::infinity();
    // 16777217 is 2^24 + 1, which single precision rounds to 2^24, so it equals 16777216.
    // INT32_MIN - 1 wraps to INT32_MAX, a positive difference, so INT32_MIN counts as above 1.
    // Text compares by unsigned bytes: 0xc3 is 195 and lies above 'z', 122, whereas as a signed
    // char it would be negative. A missing string equals an empty one but is above any other text
    // in the table.
    const CompareCase cases[] = {
        {"0.1 + 0.2 against 0.3", [] { return Num(0.1 + 0.2); }, [] { return Num(0.3); }, 0, ""},
        {"1 against 1.00002", [] { return Num(1); }, [] { return Num(1.00002); }, -1, ""},
        {"NaN against a number", [] { return Num(std::nan("")); }, [] { return Num(1); }, 1, ""},
        {"number against NaN", [] { return Num(1); }, [] { return Num(std::nan("")); }, 1, ""},
        {"inf against inf", [&] { return Num(inf); }, [&] { return Num(inf); }, 0, ""},
        {"-inf against inf", [&] { return Num(-inf); }, [&] { return Num(inf); }, -1, ""},
        {"bool against number", [] { return Bool(true); }, [] { return Num(1); }, 0, ""},
        {"single precision", [] { return Num(16777217); }, [] { return I32(16777216); }, 0, ""},
        {"int32 against number", [] { return I32(3); }, [] { return Num(2.5); }, 1, ""},
        {"number against int64", [] { return Num(2); }, [] { return I64(3); }, -1, ""},
        {"strings", [] { return Str("abc"); }, [] { return Str("abd"); }, -1, ""},
        {"strings unsigned bytes", [] { return Str("\xc3\xa9"); }, [] { return Str("z"); }, 1, ""},
        {"missing against empty", [] { return NullStr(); }, [] { return Str(""); }, 0, ""},
        {"missing against text", [] { return NullStr(); }, [] { return Str("a"); }, 1, ""},
        {"number against digit text", [] { return Num(10); }, [] { return Str("10"); }, 0, ""},
        {"number against a word", [] { return Num(10); }, [] { return Str("x"); }, 1,
         "unable to convert string \"x\" to float"},
        {"text against int32", [] { return Str("12"); }, [] { return I32(3); }, 1, ""},
        {"int32 against text", [] { return I32(3); }, [] { return Str("12"); }, -1, ""},
        {"text against int64", [] { return Str("-5"); }, [] { return I64(-5); }, 0, ""},
        {"text against a bool", [] { return Str("true"); }, [] { return Bool(false); }, 1, ""},
        {"bool against int32", [] { return Bool(true); }, [] { return I32(1); }, 0, ""},
        {"int32 against int32 wraps", [] { return I32(INT32_MIN); }, [] { return I32(1); }, 1, ""},
        {"int64 against int32", [] { return I64(5); }, [] { return I32(6); }, -1, ""},
        {"int32 against ref", [] { return I32(5); }, [] { return Ref(5); }, 1, ""},
        {"ref against ref", [] { return Ref(5); }, [] { return Ref(5); }, 0, ""},
        {"undefined against undefined", [] { return Undef(); }, [] { return Undef(); }, 0, ""},
        {"undefined against number", [] { return Undef(); }, [] { return Num(0); }, -2, ""},
        {"struct against undefined", [] { return ObjectValue(&objectA); }, [] { return Undef(); }, -2, ""},
        {"undefined against string", [] { return Undef(); }, [] { return Str("u"); }, 1, ""},
        {"number against ptr", [] { return Num(0); }, [] { return Ptr(nullptr); }, -1, ""},
        {"array against number", [] { return MakeArray({}); }, [] { return Num(1); }, 1, "Illegal array use"},
        {"number against array", [] { return Num(1); }, [] { return MakeArray({}); }, 1, "Illegal array use"},
        {"array without object against undefined",
         []
         {
             // An array value with a null pointer counts as equal to undefined, unlike a struct,
             // which gives -2 against it.
             ScopedValue v;
             v.kind = KindWord(ValueKind::Array);
             v.pArray = nullptr;
             return v;
         },
         [] { return Undef(); }, 0, ""},
        {"two arrays", [] { return MakeArray({}); }, [] { return MakeArray({}); }, 1, ""},
        {"lower pointer is above", [] { return Ptr(&cells[0]); }, [] { return Ptr(&cells[1]); }, 1, ""},
        {"higher pointer is below", [] { return Ptr(&cells[1]); }, [] { return Ptr(&cells[0]); }, -1, ""},
        {"same struct", [] { return ObjectValue(&objectA); }, [] { return ObjectValue(&objectA); }, 0, ""},
        {"struct against number", [] { return ObjectValue(&objectB); }, [] { return Num(1); }, 1, ""},
        {"number against struct", [] { return Num(1); }, [] { return ObjectValue(&objectB); }, -1, ""},
        {"unset against number", [] { return Unset(); }, [] { return Num(1); }, 0, "Cannot compare unset variables"},
        {"unset against string", [] { return Unset(); }, [] { return Str("s"); }, 1, ""},
        {"marker bits are ignored",
         []
         {
             ScopedValue v = Num(4);
             // The marker shares the kind word with the kind itself. Comparing the whole word
             // would no longer recognise a real, so the extra bits have to be masked off.
             v.kind |= KIND_FLAG_NESTED_MAP;
             return v;
         },
         [] { return Num(4); }, 0, ""},
    };
    for (const CompareCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedValue l = c.left(), r = c.right();
        EXPECT_EQ(RValue::Compare(l, r, g_MathEpsilon, true), c.result);
        EXPECT_EQ(TakeError(), c.error);
        // Without reporting only the unset comparison still reports.
        RValue::Compare(l, r, g_MathEpsilon, false);
        bool unset = l.Is(ValueKind::Unset) || r.Is(ValueKind::Unset);
        // The message must be there only if a side is unset and the row expects one. "unset
        // against string" has an unset side but an empty message, hence the test of *c.error.
        EXPECT_EQ(TakeError().empty(), !(unset && *c.error));
    }
}

TEST_F(OperatorsTest, TheEpsilonIsTheEnginesGlobal)
{
    EXPECT_TRUE(Num(1.000001) <= 1);
    // With a tolerance of 1e-11 the same difference of 0.000001 is no longer equal. The changed
    // answer shows that the operators read the global on each call.
    g_MathEpsilon = 0.00000000001;
    EXPECT_FALSE(Num(1.000001) <= 1);
}

} // namespace
