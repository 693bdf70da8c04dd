// Conversions of values, the text parsers, the text form of values and the argument getters' messages.
#include "ValueTestSupport.h"

#include "Collector/Object_Protocol.h"

#include <cmath>
#include <limits>

namespace
{

// Keeps an entry named test_builtin current during each test, because the argument getters and
// Builtin_RequireInstanceSelf start their messages with that name.
class ConversionsTest : public ValueTest
{
  protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        m_entry = {"test_builtin", nullptr, 1};
        g_pCurrentBuiltin = &m_entry;
    }
    void TearDown() override
    {
        // The global points into this fixture, so it is cleared before m_entry goes away with it.
        g_pCurrentBuiltin = nullptr;
        ValueTest::TearDown();
    }
    BuiltinFunction m_entry{};
};

// A number is true above one half, so 0.6 is true and 0.5 false; capitals in TRUE do no harm. A
// leading blank does: " true" fails, returns false and reports.
TEST_F(ConversionsTest, ToBoolOfStrings)
{
    struct Case
    {
        const char* text;
        bool result;
        const char* error;
    } cases[] = {
        {"1", true, ""},    {"0.6", true, ""},    {" true", false, "unable to convert string \" true\" to bool"},
        {"TRUE", true, ""}, {"false", false, ""}, {"0.5", false, ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Str(c.text).ToBool(), c.result) << c.text;
        EXPECT_EQ(TakeError(), c.error) << c.text;
    }
    // A string value without text is false too, but leaves no message.
    EXPECT_FALSE(NullStr().ToBool());
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ConversionsTest, ErrorMessagesAndFallbacksByKind)
{
    TestObject object;
    struct Case
    {
        ScopedValue value;
        int32_t i32;
        const char* i32Error;
        double real;
        const char* realError;
    };
    // Reals outside the 32-bit range and NaN give INT32_MIN without a message, while -2.9 is cut
    // toward zero. A 64-bit value or a pointer keeps its low half instead: 0x100000005 gives 5,
    // though as a real it is 4294967301. "12abc" is read up to the letters; "abc" gives 0 and a
    // message naming the target.
    Case cases[] = {
        {Num(3.0e9), INT32_MIN, "", 3.0e9, ""},
        {Num(-2.9), -2, "", -2.9, ""},
        {Num(std::nan("")), INT32_MIN, "", std::nan(""), ""},
        {Str("12abc"), 12, "", 12, ""},
        {Str("abc"), 0, "unable to convert string \"abc\" to integer", 0, "unable to convert string \"abc\" to number"},
        {MakeArray({}), 0, "I32 argument is array", 0, "REAL argument incorrect type array"},
        {Undef(), 0, "I32 argument is undefined", 0, "REAL argument incorrect type undefined"},
        {Unset(), 0, "I32 argument is unset", 0, "REAL argument is unset"},
        {I64(0x100000005), 5, "", 4294967301.0, ""},
        {Ref(-4), -4, "", -4, ""},
        {Ptr(reinterpret_cast<void*>(0x100000009)), 9, "", 0, "REAL argument incorrect type ptr"},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.value.KindName());
        EXPECT_EQ(c.value.ToInt32(), c.i32);
        EXPECT_EQ(TakeError(), c.i32Error);
        double r = c.value.ToReal();
        if (std::isnan(c.real))
            EXPECT_TRUE(std::isnan(r));
        else
            EXPECT_EQ(r, c.real);
        EXPECT_EQ(TakeError(), c.realError);
    }

    ScopedValue vec;
    // Just the kind is set, since the conversions refuse it whatever it holds. The messages show
    // Vec3 by its number, 4, and the fallbacks are 0, false and null.
    vec.kind = KindWord(ValueKind::Vec3);
    EXPECT_EQ(vec.ToInt64(), 0);
    EXPECT_EQ(TakeError(), "I64 argument incorrect type 4");
    EXPECT_FALSE(vec.ToBool());
    EXPECT_EQ(TakeError(), "bool argument incorrect type 4");
    EXPECT_EQ(vec.ToPointer(), nullptr);
    EXPECT_EQ(TakeError(), "PTR argument incorrect type 4");
    EXPECT_EQ(Undef().ToPointer(), nullptr);
    EXPECT_EQ(TakeError(), "PTR argument is undefined");
    EXPECT_EQ(Str("ff").ToPointer(), reinterpret_cast<void*>(0xff));
    EXPECT_EQ(Num(-1e300).ToInt64(), INT64_MIN);
    EXPECT_TRUE(ObjectValue(&object).ToBool());
}

// The parse functions skip leading blanks, stop at the first character that cannot continue the
// number and return whether they found one. They write the output on success alone, so d still
// holds 2.5 after "x1".
TEST_F(ConversionsTest, ParsersReadALeadingNumber)
{
    double d = -1;
    EXPECT_TRUE(String_ParseReal("  2.5xyz", &d));
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(String_ParseReal("x1", &d));
    EXPECT_EQ(d, 2.5);
    int32_t i = 0;
    EXPECT_TRUE(String_ParseInt32("-17 apples", &i));
    EXPECT_EQ(i, -17);
    bool b = true, error = false;
    EXPECT_FALSE(String_ParseBool("maybe", &b));
    EXPECT_TRUE(b); // unchanged
    // The second argument decides whether a failure is reported; with false the caller learns of
    // it through the error flag alone.
    EXPECT_FALSE(String_ToBool("maybe", false, &error));
    EXPECT_TRUE(error);
    EXPECT_EQ(TakeError(), "");
    String_ToReal("nope", true, &error);
    EXPECT_EQ(TakeError(), "unable to convert string \"nope\" to float");
    String_ToInt64("nope", true, &error);
    EXPECT_EQ(TakeError(), "unable to convert string \"nope\" to int64");
}

TEST_F(ConversionsTest, TextFormOfValues)
{
    struct Case
    {
        ScopedValue value;
        const char* text;
    };
    // Whole reals get no decimals and others two, so -0.004 rounds to zero but keeps its sign. A
    // bool stored as a real counts NaN as true.
    Case cases[] = {
        {Num(3.0), "3"},
        {Num(2.5), "2.50"},
        {Num(-1.0 / 0.0), "-inf"},
        {Num(std::numeric_limits<double>::infinity()), "inf"},
        {Num(std::nan("")), "NaN"},
        {Num(-0.004), "-0.00"},
        {I32(-7), "-7"},
        {I64(-9000000000), "-9000000000"},
        {Bool(true), "1"},
        {RealBool(std::nan("")), "1"},
        {RealBool(0), "0"},
        {Ref(12), "ref 12"},
        {Undef(), "undefined"},
        {Ptr(nullptr), "null"},
        {Str("top-level strings are not quoted"), "top-level strings are not quoted"},
        {NullStr(), ""},
        {ObjectValue(nullptr), "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(c.value), c.text) << c.value.KindName();

    // Though whole, 1e300 gets the two decimals, and no exponent. Just the ends are compared, as
    // the digits between come from the nearest binary value and are not all zero.
    std::string big = TextOf(Num(1e300));
    EXPECT_EQ(big.substr(0, 5), "10000");
    EXPECT_EQ(big.substr(big.size() - 3), ".00");
    EXPECT_EQ(big.find('e'), std::string::npos);

    EXPECT_EQ(TextOf(Unset()), "");
    EXPECT_EQ(TakeError(), "STRING argument is unset");
}

TEST_F(ConversionsTest, TextFormOfArraysQuotesStringsAndCutsRecursion)
{
    ScopedValue a = MakeArray({Num(1), Str("a"), MakeArray({Num(2)})});
    EXPECT_EQ(TextOf(a), "[ 1,\"a\",[ 2 ] ]");

    ScopedValue self = MakeArray({Num(0)});
    // The writer meets this array again while still inside it and puts the quoted warning there
    // instead of descending for ever.
    self.pArray->m_Array[0] = self;
    EXPECT_EQ(TextOf(self), "[ \"Warning: recursive array found\" ]");

    // The same array twice side by side is not a recursion.
    ScopedValue inner = MakeArray({Num(5)});
    // The inner array has to be forgotten once its text is finished; otherwise the second [ 5 ]
    // would become the warning.
    ScopedValue twice = MakeArray({inner, inner});
    EXPECT_EQ(TextOf(twice), "[ [ 5 ],[ 5 ] ]");
}

RValue* ReturnsName(QoObjectBase*, QoObjectBase*, RValue* result, int, RValue**)
{
    result->SetString("named struct");
    return result;
}

TEST_F(ConversionsTest, TextFormOfStructsCallsToString)
{
    // toString is looked up by id, so this hand-picked id has to match the member made on the
    // prototype below; the object itself has none and finds it through m_prototype.
    g_VariableId_toString = 100005;
    CScriptRef* method = new CScriptRef();
    method->m_compiled = &ReturnsName;
    TestObject prototype;
    prototype.Member(100005) = ObjectValue(method);
    TestObject object;
    object.m_prototype = &prototype;
    EXPECT_EQ(TextOf(ObjectValue(&object)), "named struct");

    TestObject plain; // no toString anywhere: nothing is written
    EXPECT_EQ(TextOf(ObjectValue(&plain)), "");
    // A global, so it is put back for the tests that follow.
    g_VariableId_toString = -1;
}

// The index passed in counts from 0 and the number in the message from 1. The getters also differ
// in what they take: QoGetReal refuses the text "-5" and QoGetFloat reads it.
TEST_F(ConversionsTest, GetterMessagesNameTheBuiltinAndTheArgument)
{
    ScopedValue args[] = {Str("-5"), Str("abc"), MakeArray({}), Bool(true), Undef()};
    EXPECT_EQ(QoGetReal(args, 0), 0);
    EXPECT_EQ(TakeError(), "test_builtin argument 1 incorrect type (string) expecting a Number (QoGR)");
    EXPECT_EQ(QoGetFloat(args, 0), -5.0f);
    EXPECT_EQ(TakeError(), "");
    EXPECT_FALSE(QoGetBool(args, 1));
    EXPECT_EQ(TakeError(), "test_builtin argument 2 incorrect type (string) expecting a Boolean (QoGB)");
    EXPECT_EQ(QoGetInt32(args, 2), 0);
    EXPECT_EQ(TakeError(), "test_builtin argument 3 incorrect type (array) expecting a Number (QoGI32)");
    // The fallback is -1 here, where QoGetInt32 and QoGetInt64 return 0.
    EXPECT_EQ(QoGetPtrOrInt(args, 3), -1);
    EXPECT_EQ(TakeError(), "test_builtin argument 4 incorrect type (bool) expecting a Number or Pointer");
    EXPECT_EQ(QoGetPtr(args, 4), nullptr);
    EXPECT_EQ(TakeError(), "test_builtin argument 5 incorrect type (undefined) expecting a Pointer");
    EXPECT_STREQ(QoGetString(args, 4), "");
    EXPECT_EQ(TakeError(), "test_builtin argument 5 incorrect type (undefined) expecting a String (QoGS)");
    EXPECT_EQ(QoGetInt64(args, 1), 0);
    EXPECT_EQ(TakeError(), "test_builtin argument 2 incorrect type (string) expecting a Number");
    EXPECT_EQ(QoGetUint32(args, 2), 0u);
    EXPECT_EQ(TakeError(), "test_builtin argument 3 incorrect type (array) expecting a Number (QoGU32)");
    EXPECT_FALSE(QoGetBool(args, 4)); // undefined is false without a message
    EXPECT_EQ(TakeError(), "");

    g_pCurrentBuiltin = nullptr;
    QoGetPtr(args, 0);
    EXPECT_EQ(TakeError(), "<unknown> argument 1 incorrect type (string) expecting a Pointer");
}

// Out-of-range reals wrap here instead of ending at INT32_MIN as in ToInt32: 3000000000 -
// 4294967296 = -1294967296, and -1.7 is cut to -1, which is 0xFFFFFFFF unsigned. The text "12abc"
// gives NaN, with no message.
TEST_F(ConversionsTest, GettersConvertNumbersAndDigitTexts)
{
    ScopedValue args[] = {Num(3.0e9),   Num(-1.7),         Str("42"),         Str("0x1F"),
                          Str("12abc"), I64(0x1234567890), Str("0x1FFFFFFFF")};
    EXPECT_EQ(QoGetInt32(args, 0), -1294967296);
    EXPECT_EQ(QoGetUint32(args, 1), 0xFFFFFFFFu);
    EXPECT_EQ(QoGetUint32(args, 0), 3000000000u);
    EXPECT_EQ(QoGetInt32(args, 2), 42);
    EXPECT_EQ(QoGetReal(args, 3), 31);
    EXPECT_TRUE(std::isnan(QoGetReal(args, 4)));
    EXPECT_EQ(QoGetInt32(args, 5), 0x34567890);
    EXPECT_EQ(QoGetInt64(args, 6), 0x1FFFFFFFF);
    EXPECT_EQ(QoGetPtrOrInt(args, 5), 0x1234567890);
    EXPECT_TRUE(Errors().empty());

    EXPECT_STREQ(QoGetString(args, 1), "-1.70");
    EXPECT_STREQ(QoGetString(args, 5), "78187493520");
}

// These messages, unlike those of the getters above, show the index as passed in, from 0. With
// true as its last argument QoGetArray refuses an immutable array; a method is returned as the
// address of its argument cell.
TEST_F(ConversionsTest, ArrayAndMethodGettersUseTheZeroBasedIndex)
{
    ScopedValue args[] = {Num(1), MakeArray({})};
    args[1].pArray->m_arrayFlags |= ARRAY_FLAG_IMMUTABLE;
    EXPECT_EQ(QoGetArray(args, 0, false), nullptr);
    EXPECT_EQ(TakeError(), "test_builtin :: argument 0 is not an array");
    EXPECT_EQ(QoGetArray(args, 1, false), args[1].pArray);
    EXPECT_EQ(QoGetArray(args, 1, true), nullptr);
    EXPECT_EQ(TakeError(), "test_builtin :: argument 1 cannot be an immutable array");
    EXPECT_EQ(QoGetMethod(args, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(TakeError(), "test_builtin :: argument 1 is neither a method or a function");

    CScriptRef* method = new CScriptRef();
    ScopedValue callable = ObjectValue(method);
    EXPECT_EQ(QoGetMethod(&callable, 0, nullptr, nullptr), &callable);
}

TEST_F(ConversionsTest, InstanceContextIsRequired)
{
    TestObject instance(ObjectKind::Instance), plain;
    Builtin_RequireInstanceSelf(&instance);
    EXPECT_EQ(TakeError(), "");
    Builtin_RequireInstanceSelf(&plain);
    EXPECT_EQ(TakeError(), "test_builtin() must be called in an instance context");
}

TEST_F(ConversionsTest, MethodText)
{
    CScriptRef* method = new CScriptRef();
    ScopedValue text;
    Method_ToText(&text, method);
    EXPECT_STREQ(text.GetString(), "function");
    method->m_name = "swim";
    Method_ToText(&text, method);
    EXPECT_STREQ(text.GetString(), "function swim");
}

// Add returns the position the address was inserted at. cells[2] enters an empty set at 0;
// cells[0] has the lower address, takes 0 and moves cells[2] to 1, so a position goes stale when a
// lower address is added later.
TEST_F(ConversionsTest, VisitedSetKeepsAddressOrderAndRefusesAMismatchedRemoval)
{
    static std::string debug;
    Debug_SetOutput([](const char* text) { debug += text; });
    int cells[3];
    int p2 = VisitedSet_Add(&cells[2]);
    int p0 = VisitedSet_Add(&cells[0]);
    EXPECT_EQ(p2, 0);
    EXPECT_EQ(p0, 0);
    EXPECT_TRUE(VisitedSet_Contains(&cells[2]));
    EXPECT_FALSE(VisitedSet_Contains(&cells[1]));
    // Position 0 now holds cells[0], so the removal changes nothing and writes a debug line.
    VisitedSet_Remove(0, &cells[2]);
    EXPECT_EQ(debug, "This should not happen\n");
    VisitedSet_Remove(1, &cells[2]);
    VisitedSet_Remove(0, &cells[0]);
    EXPECT_FALSE(VisitedSet_Contains(&cells[0]));
    Debug_SetOutput(nullptr);
}

} // namespace
