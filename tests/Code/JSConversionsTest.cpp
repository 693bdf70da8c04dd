// Object-model conversions: number grammar of texts, text of numbers, primitives of structs.
#include "ValueTestSupport.h"

#include "Collector/Object_Protocol.h"

#include <cmath>
#include <limits>

namespace
{

using JSConversionsTest = ValueTest;

// A text counts as a number only if all of it, apart from surrounding white space, is one:
// "12abc", "0xg" and "1e" give NaN, while a blank text gives 0.
TEST_F(JSConversionsTest, ToNumberOfTexts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* text;
        ValueKind kind;
        // Held as a double for both kinds; 0xFFFFFFFFF is 2^36 - 1, small enough for a double to
        // hold exactly.
        double number;
    } cases[] = {
        {" 0x1F ", ValueKind::Real, 31},
        {"0xFFFFFFFFF", ValueKind::Int64, 68719476735.0},
        {"0xg", ValueKind::Real, nan},
        {"12abc", ValueKind::Real, nan},
        {"", ValueKind::Real, 0},
        {" \t\n", ValueKind::Real, 0},
        {"-Infinity", ValueKind::Real, -inf},
        {"+Infinity ", ValueKind::Real, inf},
        {"Infinityx", ValueKind::Real, nan},
        {"-2.5e3", ValueKind::Real, -2500},
        {".5", ValueKind::Real, 0.5},
        {"1e", ValueKind::Real, nan},
        {"nan", ValueKind::Real, nan},
        {"\xe3\x80\x80"
         "7",
         ValueKind::Real, 7}, // ideographic space (Zs) before the number
        {"+", ValueKind::Real, nan},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ScopedValue out;
        EXPECT_EQ(JS_ToNumber(&out, Str(c.text), false), 0);
        EXPECT_EQ(out.Kind(), c.kind);
        // An Int64 result keeps its payload in v64, so reading val would show the integer's bits
        // as a double.
        double got = out.Is(ValueKind::Int64) ? static_cast<double>(out.v64) : out.val;
        // NaN compares unequal to itself, so EXPECT_EQ would fail even on a correct result.
        if (std::isnan(c.number))
            EXPECT_TRUE(std::isnan(got));
        else
            EXPECT_EQ(got, c.number);
    }
    // With the last argument true even a small hex text becomes Int64, whereas " 0x1F " above came
    // back as Real.
    ScopedValue forced;
    JS_ToNumber(&forced, Str("0x10"), true);
    EXPECT_TRUE(forced.Is(ValueKind::Int64));
    EXPECT_EQ(forced.v64, 16);

    // The exact NaN bit pattern is part of the contract, and isnan would accept others, so the raw
    // bits are compared.
    ScopedValue nanBits;
    JS_ToNumber(&nanBits, Str("x"), false);
    EXPECT_EQ(static_cast<uint64_t>(nanBits.v64), 0x7FFFFFFFFFFFFFFFull);
}

TEST_F(JSConversionsTest, ToNumberOfOtherKinds)
{
    ScopedValue out;
    JS_ToNumber(&out, Undef(), false);
    EXPECT_EQ(out.val, 0);
    JS_ToNumber(&out, I64(-5), false);
    EXPECT_TRUE(out.Is(ValueKind::Real));
    EXPECT_EQ(out.val, -5);
    JS_ToNumber(&out, Bool(true), false);
    EXPECT_TRUE(out.Is(ValueKind::Real));
    EXPECT_EQ(out.val, 1);
}

// Each text has just enough digits to read back as the same double, so 0.1 + 0.2 needs 17.
// Negative zero loses its sign here, though Real_FormatShortest writes "-0".
TEST_F(JSConversionsTest, ToStringOfNumbersIsShortestRoundTrip)
{
    struct Case
    {
        ScopedValue value;
        const char* text;
    } cases[] = {
        {Num(0.1 + 0.2), "0.30000000000000004"},
        {Num(-2.5), "-2.5"},
        {Num(1e21), "1e+21"},
        {Num(std::nan("")), "NaN"},
        {Num(-std::numeric_limits<double>::infinity()), "-Infinity"},
        {Num(-0.0), "0"},
        {I32(-12), "-12"},
        {Undef(), "undefined"},
        {Bool(false), "false"},
        {Str("same"), "same"},
    };
    for (const Case& c : cases)
    {
        ScopedValue out;
        EXPECT_EQ(JS_ToString(&out, c.value), 0);
        EXPECT_STREQ(out.GetString(), c.text);
    }
}

RValue* ValueOfSeven(QoObjectBase*, QoObjectBase*, RValue* result, int, RValue**)
{
    result->SetReal(7);
    return result;
}

// Answers for "valueOf" alone, from member 1. For other names, or when member 1 is missing, out
// stays as the caller left it.
void GetOwnFromTable(QoObjectBase* object, RValue* out, const char* name)
{
    if (std::string(name) == "valueOf" && object->FindMember(1)) *out = *object->FindMember(1);
}

// The object has no valueOf of its own, so the lookup goes through m_prototype to GetOwnFromTable,
// finds the method in member 1 and runs ValueOfSeven, giving 7.
TEST_F(JSConversionsTest, StructsConvertThroughValueOf)
{
    CScriptRef* valueOf = new CScriptRef();
    valueOf->m_compiled = &ValueOfSeven;
    TestObject prototype;
    prototype.m_getOwnProperty = &GetOwnFromTable;
    prototype.Member(1) = ObjectValue(valueOf);
    TestObject object;
    object.m_prototype = &prototype;

    ScopedValue number;
    EXPECT_EQ(JS_ToNumber(&number, ObjectValue(&object), false), 0);
    EXPECT_EQ(number.val, 7);
    EXPECT_EQ(ObjectValue(&object).ToInt32(), 7);
    ScopedValue arg = ObjectValue(&object);
    EXPECT_EQ(QoGetReal(&arg, 0), 7);

    TestObject bare; // nothing to convert with
    ScopedValue out;
    // Without a method to call, JS_ToString reports failure through its return value, while ToReal
    // falls back to 0.
    EXPECT_EQ(JS_ToString(&out, ObjectValue(&bare)), 1);
    EXPECT_EQ(ObjectValue(&bare).ToReal(), 0);
    EXPECT_EQ(TakeError(), "REAL argument incorrect type undefined");
}

TEST_F(JSConversionsTest, CallabilityByKind)
{
    CScriptRef* method = new CScriptRef();
    EXPECT_TRUE(JS_IsCallable(ObjectValue(method)));
    TestObject plain;
    EXPECT_FALSE(JS_IsCallable(ObjectValue(&plain)));
    for (ScopedValue v : {Num(1), Str("f"), Undef(), I32(1), I64(1), Bool(true), Ref(1), Unset()})
        EXPECT_FALSE(JS_IsCallable(v));
    // Checked before the array case, because the kinds in the loop are refused silently but an
    // array also raises an error.
    EXPECT_EQ(TakeError(), "");
    EXPECT_FALSE(JS_IsCallable(MakeArray({})));
    EXPECT_EQ(TakeError(), "unhandled type for JS_IsCallable 2");
}

} // namespace
