// The value instructions: arithmetic, logic, conversions and comparisons, per family, against values computed once
// with Python (the recipe stands beside each table).
#include "VMProgram.h"
#include "VM/VM_Exec.h"

#include "Value/Value_Operators.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace
{

struct NumberCase
{
    const char* program; // leaves its result as a value
    double expected;
};

class ValuesTest : public ProgramTest
{
  protected:
    RValue RunOne(const std::string& text)
    {
        int32_t code = Code("test", text);
        std::string error = Load();
        EXPECT_EQ(error, "");
        return Run(code);
    }
    static double Number(const RValue& v)
    {
        switch (v.Kind())
        {
        case ValueKind::Int32:
            return v.v32;
        case ValueKind::Int64:
            return double(v.v64);
        default:
            return v.val;
        }
    }
};

// Recipe (python3): IEEE doubles as Python floats; int32/int64 results wrapped with
//   w32 = lambda x: ((x & 0xffffffff) ^ 0x80000000) - 0x80000000; w64 likewise with 64 bits;
// math.fmod for double mod; int(a / b) (truncation) for integer division and rem.
const NumberCase kArithmetic[] = {
    {"push.d 0.1\npush.d 0.2\nadd.d.d\nconv.d.v\nret.v", 0.30000000000000004},
    {"push.i 5\npush.i 7\nsub.i.i\nconv.i.v\nret.v", -2},        // 5 - 7
    {"push.i 65536\npush.i 65536\nmul.i.i\nconv.i.v\nret.v", 0}, // w32(65536*65536)
    {"push.l 3037000500\npush.l 3037000500\nmul.l.l\nconv.l.d\nconv.d.v\nret.v", -9223372036709301616.0},
    {"push.i -7\npush.i 2\ndiv.i.i\nconv.i.v\nret.v", -3}, // int(-7/2)
    {"push.d 7\npush.d 3\ndiv.d.d\nconv.d.v\nret.v", 2.3333333333333335},
    {"push.d 7\npush.d 2\nrem.d.d\nconv.d.v\nret.v", 3},       // 7 rem 2
    {"push.d 7.5\npush.d 2\nmod.d.d\nconv.d.v\nret.v", 1.5},   // math.fmod(7.5, 2)
    {"push.d -7.5\npush.d 2\nmod.d.d\nconv.d.v\nret.v", -1.5}, // math.fmod(-7.5, 2)
    {"push.i -7\npush.i 3\nmod.i.i\nconv.i.v\nret.v", -1},     // -7 - 3*int(-7/3)
    {"push.d 6.9\npush.d 3.2\nand.d.d\nconv.d.v\nret.v", 2},   // 6 & 3
    {"push.i 12\npush.i 3\nor.i.i\nconv.i.v\nret.v", 15},
    {"push.l 6\npush.l 3\nxor.l.l\nconv.l.d\nconv.d.v\nret.v", 5},
    {"push.i 1\npush.i 31\nshl.i.i\nconv.i.v\nret.v", -2147483648.0},                // w32(1 << 31)
    {"push.d -8\npush.d 1\nshr.d.d\nconv.d.v\nret.v", 18446744073709551612.0},       // float(w64(-8 >> 1) & 2**64-1)
    {"push.d -8\npush.d 1\nshr.d.d 0x8000\nconv.d.v\nret.v", 9223372036854775804.0}, // ... & 2**63-1
    {"push.d 2.5\nneg.d\nconv.d.v\nret.v", -2.5},
    {"push.d 5.7\nnot.d\nconv.d.v\nret.v", -6}, // ~int(5.7)
    {"push.e 3\nconv.i.v\npush.e 4\nconv.i.v\nadd.v.v\nret.v", 7},
    {"push.d 1\nconv.d.v\npush.s \"2.9\"\nconv.s.v\nadd.v.v\nret.v", 3}, // 1 + trunc(2.9)
    {"push.i 1\npush.s \"41\"\nadd.s.i\nconv.i.v\nret.v", 42},
};

TEST_F(ValuesTest, ArithmeticMatchesTheRecipe)
{
    for (const NumberCase& c : kArithmetic)
    {
        SCOPED_TRACE(c.program);
        TearDown();
        SetUp();
        RValue v = RunOne(c.program);
        EXPECT_EQ(Number(v), c.expected);
        v.Free();
    }
}

TEST_F(ValuesTest, DivisionByInfinityAndZero)
{
    RValue v = RunOne("push.d 7\npush.d 0\ndiv.d.d\nconv.d.v\nret.v");
    EXPECT_TRUE(std::isinf(v.val) && v.val > 0);
}

struct TextCase
{
    const char* program;
    const char* expected;
};

const TextCase kTexts[] = {
    {"push.s \"a\"\npush.s \"b\"\nadd.s.s\nconv.s.v\nret.v", "ab"},
    {"push.d 3\npush.s \"ab\"\nmul.s.d\nconv.s.v\nret.v", "ababab"},
    {"push.d 5\npush.s \"xyz\"\nmul.s.d\nconv.s.v\nret.v", "xyzxyzxyzxyzxyz"},
    {"push.d 0\npush.s \"ab\"\nmul.s.d\nconv.s.v\nret.v", ""},
    {"push.d -2\npush.s \"ab\"\nmul.s.d\nconv.s.v\nret.v", ""},
    {"push.d 2000000000\npush.s \"\"\nmul.s.d\nconv.s.v\nret.v", ""},
    {"push.d 0.25\nconv.d.s\nconv.s.v\nret.v", "0.25"},
    {"push.i -12\nconv.i.s\nconv.s.v\nret.v", "-12"},
    {"push.b true\nconv.b.s\nconv.s.v\nret.v", "true"},
};

TEST_F(ValuesTest, TextResults)
{
    for (const TextCase& c : kTexts)
    {
        SCOPED_TRACE(c.program);
        TearDown();
        SetUp();
        RValue v = RunOne(c.program);
        ASSERT_TRUE(v.Is(ValueKind::String));
        EXPECT_STREQ(v.GetString(), c.expected);
        v.Free();
    }
}

// A text times a number stops adding copies once it passes the run's request cap, as it does at a gigabyte
// without one; a run without a cap keeps every copy.
TEST_F(ValuesTest, ATextTimesANumberStopsAtTheRequestCap)
{
    struct CapReset
    {
        ~CapReset() { VM_SetRequestCap(0); }
    } reset;
    VM_SetRequestCap(1 << 20);
    RValue v = RunOne("push.d 2000000000\npush.s \"abc\"\nmul.s.d\nconv.s.v\nret.v");
    ASSERT_TRUE(v.Is(ValueKind::String));
    const size_t length = std::strlen(v.GetString());
    EXPECT_GE(length, size_t(1) << 20);
    EXPECT_LT(length, (size_t(1) << 20) + 3);
    EXPECT_EQ(length % 3, 0u);
    EXPECT_EQ(std::string(v.GetString() + length - 6), "abcabc");
    v.Free();
    VM_SetRequestCap(0);
    TearDown();
    SetUp();
    RValue uncapped = RunOne("push.d 700000\npush.s \"abc\"\nmul.s.d\nconv.s.v\nret.v");
    EXPECT_EQ(std::strlen(uncapped.GetString()), 2100000u) << "without a cap every copy is kept";
    uncapped.Free();
}

// A text a two-operand instruction makes with a value operand is handed to the value it pushes, never copied with
// the text kept as well: the result is the text's only holder, so releasing it releases the text.
TEST_F(ValuesTest, ATextMadeFromAValueOperandHasTheResultAsItsOnlyHolder)
{
    const struct
    {
        const char* program;
        const char* text;
    } cases[] = {
        {"push.d 3\npush.s \"ab\"\nconv.s.v\nmul.v.d\nret.v", "ababab"},
        {"push.s \"ab\"\nconv.s.v\npush.s \"cd\"\nconv.s.v\nadd.v.v\nret.v", "abcd"},
        // A duplicated text is held by the copy and the original; the original's release leaves the copy alone.
        {"push.s \"ab\"\nconv.s.v\npush.s \"cd\"\nconv.s.v\nadd.v.v\ndup.v 0\npopz.v\nret.v", "abcd"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.program);
        RValue v = RunOne(c.program);
        ASSERT_TRUE(v.Is(ValueKind::String));
        EXPECT_STREQ(v.GetString(), c.text);
        EXPECT_EQ(v.pRefString->m_refCount, 1);
        v.Free();
        TearDown();
        SetUp();
    }
}

const NumberCase kConversions[] = {
    {"push.d 3.9\nconv.d.i\nconv.i.v\nret.v", 3},
    {"push.d -3.9\nconv.d.l\nconv.l.d\nconv.d.v\nret.v", -3},
    {"push.i 2\nconv.i.b\nconv.b.i\nconv.i.v\nret.v", 1},
    {"push.d 0.5\nconv.d.b\nconv.b.i\nconv.i.v\nret.v", 0}, // only above 0.5 is true
    {"push.s \"2.5\"\nconv.s.d\nconv.d.v\nret.v", 2.5},
    {"push.s \"True\"\nconv.s.v\nconv.v.b\nconv.b.i\nconv.i.v\nret.v", 0},
    {"push.s \"true\"\nconv.s.v\nconv.v.b\nconv.b.i\nconv.i.v\nret.v", 1},
    {"push.l 4294967297\nconv.l.i\nconv.i.v\nret.v", 1}, // low 32 bits
    // A string straight to bool: a number above 0.5, or "true"/"false" in any case.
    {"push.s \"0.6\"\nconv.s.b\nconv.b.i\nconv.i.v\nret.v", 1},
    {"push.s \"TRUE\"\nconv.s.b\nconv.b.i\nconv.i.v\nret.v", 1},
    {"push.s \"false\"\nconv.s.b\nconv.b.i\nconv.i.v\nret.v", 0},
};

TEST_F(ValuesTest, Conversions)
{
    for (const NumberCase& c : kConversions)
    {
        SCOPED_TRACE(c.program);
        TearDown();
        SetUp();
        RValue v = RunOne(c.program);
        EXPECT_EQ(Number(v), c.expected);
        v.Free();
    }
}

// Number comparisons agree with the compiled code's tolerant comparison where the two share their rules.
TEST_F(ValuesTest, NumberComparisonsAgreeWithCompiledCompare)
{
    const double pairs[][2] = {{0.1 + 0.2, 0.3}, {1, 1.000001}, {-5, 3}, {2, 2}, {1e300, -1e300}, {0, -0.0}};
    const char* kinds[] = {"", "lt", "le", "eq", "ne", "ge", "gt"};
    for (const auto& p : pairs)
        for (int k = 1; k <= 6; ++k)
        {
            TearDown();
            SetUp();
            char text[256];
            std::snprintf(text, sizeof text, "push.d %.17g\npush.d %.17g\nset.d.d %s\nconv.b.i\nconv.i.v\nret.v", p[0],
                          p[1], kinds[k]);
            SCOPED_TRACE(text);
            RValue v = RunOne(text);
            int c = RValue::Compare(RValue(p[0]), RValue(p[1]), g_MathEpsilon, false);
            bool expected = k == 1   ? c < 0
                            : k == 2 ? c <= 0
                            : k == 3 ? c == 0
                            : k == 4 ? c != 0
                            : k == 5 ? c >= 0
                                     : c > 0;
            EXPECT_EQ(Number(v), expected ? 1 : 0);
        }
}

// Where the interpreter keeps rules of its own.
TEST_F(ValuesTest, InterpreterOnlyComparisonRules)
{
    // A number against a text that reads as no number: only "not equal" holds.
    RValue ne = RunOne("push.d 1\nconv.d.v\npush.s \"x\"\nconv.s.v\nset.v.v ne\nconv.b.i\nconv.i.v\nret.v");
    EXPECT_EQ(ne.val, 1);
    TearDown();
    SetUp();
    // Texts compare bytewise.
    RValue lt = RunOne("push.s \"B\"\npush.s \"a\"\nset.s.s lt\nconv.b.i\nconv.i.v\nret.v");
    EXPECT_EQ(lt.val, 1);
    TearDown();
    SetUp();
    // Two infinities of one sign are equal.
    RValue inf =
        RunOne("push.d 1\npush.d 0\ndiv.d.d\npush.d 1\npush.d 0\ndiv.d.d\nset.d.d eq\nconv.b.i\nconv.i.v\nret.v");
    EXPECT_EQ(inf.val, 1);
}

} // namespace

namespace
{

// The fast forms of value instructions give what the general handlers give, bit for bit, for number pairs (where
// they act) and for every other pair (which they hand on).
TEST(ValueFastForms, MatchTheGeneralHandlers)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double numbers[] = {0.0, -0.0, 1.0, -7.5, 2.0, 1e-11, 0.1 + 0.2, 0.3, inf, -inf, nan, 1e300};
    // op byte << 24 | value types | mode or comparison kind
    std::vector<uint32_t> words;
    for (uint32_t op : {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD})
        words.push_back(op << 24 | 0x550000u);
    for (uint32_t kind = 1; kind <= 6; ++kind)
        words.push_back(uint32_t(OP_SET) << 24 | 0x550000u | kind << 8);
    auto run = [](VMHandler handler, uint32_t word, const RValue& left, const RValue& right)
    {
        alignas(16) uint8_t stack[64] = {};
        uint8_t* sp = stack + 32;
        std::memcpy(sp + 16, &left, 16);
        std::memcpy(sp, &right, 16);
        VMExec e;
        uint8_t* end = handler(word, sp, nullptr, &e);
        return std::vector<uint8_t>(end, stack + 64);
    };
    for (uint32_t word : words)
    {
        VMHandler fast = VM_SelectValueHandler(word), general = VM_GeneralValueHandler(word);
        ASSERT_NE(fast, general) << std::hex << word;
        for (double l : numbers)
            for (double r : numbers)
            {
                if (VM_Opcode(word) == OP_MOD && std::fabs(r) < 1e-10) continue; // a fatal error either way
                SCOPED_TRACE(testing::Message() << std::hex << word << std::dec << " " << l << " " << r);
                EXPECT_EQ(run(fast, word, RValue(l), RValue(r)), run(general, word, RValue(l), RValue(r)));
            }
        // Pairs that are not two numbers go the general way.
        RValue integer;
        integer.v64 = 0;
        integer.v32 = 3;
        integer.kind = KindWord(ValueKind::Int32);
        for (const auto& [l, r] : {std::pair{integer, RValue(2.0)}, std::pair{RValue(2.0), integer}})
        {
            SCOPED_TRACE(testing::Message() << std::hex << word);
            EXPECT_EQ(run(fast, word, l, r), run(general, word, l, r));
        }
    }
}

} // namespace
