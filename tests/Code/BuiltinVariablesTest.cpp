// Built-in variable table: fixed registration order from family provisions, lookups, limits, the value-layer
// built-ins and the setter conversion rules.
#include "ObjectTestFixture.h"

#include "Variable/Variable_Builtin.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Fills the built-in variable table from small stub definitions and checks its order, lookups,
// limits and conversions. Families hand in their definitions first, Variable_InitBuiltins then
// registers them in its fixed order, and only after that do lookups by name give an index for
// reading or writing. The capacity test skips provisions and registers directly. Table, provisions
// and message handler are global, so the fixture empties or restores them around each test.
double g_colour = 0;
int g_setterCalls = 0;

bool GetColour(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(g_colour);
    return true;
}
// Converts through BuiltinValue_Real and stores into the variable GetColour reads, so entries
// sharing this pair show one state.
bool SetColour(QoObjectBase*, int32_t, const RValue* value)
{
    ++g_setterCalls;
    g_colour = BuiltinValue_Real(value);
    return true;
}
// Echoes the element index, which makes it a filler for entries whose value is not checked.
bool GetIndex(QoObjectBase*, int32_t index, RValue* out)
{
    out->SetReal(index);
    return true;
}

// Collects message box texts so that a test can compare them.
std::vector<std::string> g_boxes;
void RecordBox(const char* text)
{
    g_boxes.emplace_back(text);
}

class BuiltinVariablesTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // Runs after the base set-up, so each test starts with no entries and no provisions,
        // whatever was registered before.
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        g_colour = 0;
        g_setterCalls = 0;
        g_boxes.clear();
        // The old handler is kept so that TearDown can put it back.
        m_previousBox = Variable_SetBuiltinMessageBox(RecordBox);
    }
    void TearDown() override
    {
        Variable_SetBuiltinMessageBox(m_previousBox);
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        // Cleared so that a raised error flag does not carry over into the next test.
        g_ErrorFlag = false;
        ObjectTest::TearDown();
    }
    // Lists the names by ascending index, so comparing the result checks the order as well as the
    // content.
    static std::vector<std::string> RegisteredNames()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Variable_BuiltinCount(); ++i)
            names.emplace_back(Variable_GetBuiltinName(i));
        return names;
    }
    BuiltinVariableMessageFn m_previousBox = nullptr;
};

TEST_F(BuiltinVariablesTest, RegistrationFollowsTheFixedOrderWhateverOrderFamiliesProvideIn)
{
    // Provided out of order, by two families; instance built-ins must still come first.
    const BuiltinVariableDef globals[] = {{"background_colour", GetColour, SetColour},
                                          {"score", GetIndex, nullptr},
                                          {"background_color", GetColour, SetColour},
                                          {"rollback_api_server", GetIndex, nullptr}};
    const BuiltinVariableDef instance[] = {{"depth", GetIndex, SetColour}, {"x", GetIndex, SetColour}};
    // The second argument is the length of the array and must follow it when entries are added or
    // removed.
    EXPECT_TRUE(Variable_ProvideBuiltins(globals, 4));
    EXPECT_TRUE(Variable_ProvideBuiltins(instance, 2));
    // The first fixed name nobody provided is named: the runner's start-up refuses to go on with it.
    EXPECT_STREQ(Variable_InitBuiltins(), "y");

    // webgl_enabled is an instance built-in served by the value layer; the rest of its constants are globals.
    EXPECT_EQ(RegisteredNames(),
              (std::vector<std::string>{"x", "depth", "webgl_enabled", "pointer_invalid", "pointer_null", "undefined",
                                        "NaN", "infinity", "score", "background_color", "background_colour",
                                        "error_occurred", "rollback_api_server"}));
    // x, depth and webgl_enabled take indices 0 to 2, ahead of the globals, so an instance
    // built-in has an index below this count.
    EXPECT_EQ(InstanceBuiltinCount, 3);
    EXPECT_EQ(Variable_FindBuiltin("depth"), 1);
    EXPECT_EQ(Variable_FindBuiltin("room"), -1); // nobody provided it: an ordinary name
    // settable follows from the setter in the definition: score was provided with a null one, x
    // with SetColour.
    EXPECT_FALSE(Variable_GetBuiltinEntry(Variable_FindBuiltin("score"))->settable);
    EXPECT_TRUE(Variable_GetBuiltinEntry(Variable_FindBuiltin("x"))->settable);

    // The two spellings of the background colour are separate entries over the same state.
    int32_t color = Variable_FindBuiltin("background_color");
    int32_t colour = Variable_FindBuiltin("background_colour");
    EXPECT_NE(color, colour);
    RValue value(255.0);
    // Written through one spelling's index and read back through both, so 255 in a and b shows
    // that the state is shared.
    EXPECT_TRUE(Variable_SetBuiltin(nullptr, colour, ARRAY_INDEX_NONE, &value));
    RValue a, b;
    EXPECT_TRUE(Variable_GetBuiltin(nullptr, color, ARRAY_INDEX_NONE, &a));
    EXPECT_TRUE(Variable_GetBuiltin(nullptr, colour, ARRAY_INDEX_NONE, &b));
    EXPECT_EQ(a.val, 255);
    EXPECT_EQ(b.val, 255);
}

TEST_F(BuiltinVariablesTest, ProvisionsOfUnknownNamesAreRefusedAndLaterOnesReplaceEarlierOnes)
{
    const BuiltinVariableDef defs[] = {
        {"fish_speed", GetIndex, nullptr}, {"score", nullptr, nullptr}, {"lives", GetIndex, nullptr}};
    // The batch holds an unknown name, a known name without a getter, and a valid entry. One
    // result covers all three, so the false does not tell which was refused; the lookups after
    // registration do.
    EXPECT_FALSE(Variable_ProvideBuiltins(defs, 3));
    const BuiltinVariableDef replacement[] = {{"lives", GetColour, SetColour}, {"error_occurred", GetColour, nullptr}};
    // Replacement works only before registration: Variable_InitBuiltins below reads the provisions
    // as they stand at that moment.
    EXPECT_TRUE(Variable_ProvideBuiltins(replacement, 2));
    Variable_InitBuiltins();
    EXPECT_EQ(Variable_FindBuiltin("fish_speed"), -1);
    // score is a known name, but without a getter it gets no entry.
    EXPECT_EQ(Variable_FindBuiltin("score"), -1);
    const BuiltinVariable* lives = Variable_GetBuiltinEntry(Variable_FindBuiltin("lives"));
    // An assertion, because the next line dereferences the entry.
    ASSERT_NE(lives, nullptr);
    EXPECT_EQ(lives->getter, &GetColour);
    // An owner may take over a built-in the value layer serves by default.
    EXPECT_EQ(Variable_GetBuiltinEntry(Variable_FindBuiltin("error_occurred"))->getter, &GetColour);

    bool instance = false;
    // image_blend and view_camera were not provided here, yet both are recognised: this asks about
    // the fixed names, not about what is registered. The flag is true for an instance built-in and
    // is overwritten with false for a global.
    EXPECT_TRUE(Variable_IsBuiltinName("image_blend", &instance));
    EXPECT_TRUE(instance);
    EXPECT_TRUE(Variable_IsBuiltinName("view_camera", &instance));
    EXPECT_FALSE(instance);
    EXPECT_FALSE(Variable_IsBuiltinName("Fish", &instance));
}

TEST_F(BuiltinVariablesTest, IndicesOutsideTheTableFindNothing)
{
    Variable_InitBuiltins();
    int32_t count = Variable_BuiltinCount();
    // Covers one below the table, the first unused index, which is the count itself, and several
    // far beyond it.
    for (int32_t index : {-1, count, 9999, 10000, 100000})
    {
        SCOPED_TRACE(index);
        EXPECT_STREQ(Variable_GetBuiltinName(index), "<unknown built-in variable>");
        // Starts at 3 so that the unset kind afterwards proves the failed read clears its result
        // and does not leave a stale number.
        RValue out(3.0);
        EXPECT_FALSE(Variable_GetBuiltin(nullptr, index, ARRAY_INDEX_NONE, &out));
        EXPECT_TRUE(out.Is(ValueKind::Unset));
        RValue value(1.0);
        EXPECT_FALSE(Variable_SetBuiltin(nullptr, index, ARRAY_INDEX_NONE, &value));
    }
    // A read-only built-in has no setter to call.
    RValue value(1.0);
    // The index is valid here; the write fails only because the entry is read-only.
    EXPECT_FALSE(Variable_SetBuiltin(nullptr, Variable_FindBuiltin("NaN"), ARRAY_INDEX_NONE, &value));
}

TEST_F(BuiltinVariablesTest, TheFiveHundredAndFirstRegistrationShowsAMessageAndIsDropped)
{
    // All names are built before the first registration, because a growing vector can move its
    // strings and change what c_str() returned.
    std::vector<std::string> names;
    for (int i = 0; i < BUILTIN_VARIABLE_CAPACITY + 1; ++i)
        names.push_back("b" + std::to_string(i));
    // No Variable_InitBuiltins runs in this test, so b0 gets index 0 and b499 takes the last slot,
    // 499. b500 finds the table full: one message is recorded and the count stays put.
    for (const std::string& name : names)
        Variable_RegisterBuiltin(name.c_str(), GetIndex, nullptr);
    EXPECT_EQ(Variable_BuiltinCount(), BUILTIN_VARIABLE_CAPACITY);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"INTERNAL ERROR: Adding too many variables"}));
    EXPECT_EQ(Variable_FindBuiltin("b499"), 499);
    EXPECT_EQ(Variable_FindBuiltin("b500"), -1);
    // The dropped name resolves as an ordinary variable.
    EXPECT_GE(Variable_FindOrAddMember(nullptr, "b500"), VARIABLE_ID_BASE);
}

TEST_F(BuiltinVariablesTest, ValueLayerConstantsAndTheErrorFlag)
{
    Variable_InitBuiltins();
    // Looks the name up afresh on each call and names it in the failure message.
    auto read = [](const char* name)
    {
        RValue out;
        EXPECT_TRUE(Variable_GetBuiltin(nullptr, Variable_FindBuiltin(name), ARRAY_INDEX_NONE, &out)) << name;
        return out;
    };
    RValue invalid = read("pointer_invalid");
    EXPECT_TRUE(invalid.Is(ValueKind::Ptr));
    // pointer_invalid has all 64 bits set, which keeps it distinct from pointer_null.
    EXPECT_EQ(static_cast<uint64_t>(invalid.v64), ~0ull);
    RValue null = read("pointer_null");
    EXPECT_TRUE(null.Is(ValueKind::Ptr));
    EXPECT_EQ(null.ptr, nullptr);
    EXPECT_TRUE(read("undefined").Is(ValueKind::Undefined));
    // Compared as bits, because NaN is unequal to itself and a comparison of doubles would fail.
    EXPECT_EQ(static_cast<uint64_t>(read("NaN").v64), 0x7FF8000000000000ull);
    EXPECT_EQ(read("infinity").val, std::numeric_limits<double>::infinity());
    EXPECT_EQ(read("webgl_enabled").val, 1);

    int32_t flag = Variable_FindBuiltin("error_occurred");
    // The flag turns on from 0.5 upwards: 0.5 and 7 read back as 1, while 0.49 and -1 read back as
    // 0. The written number itself is not kept.
    for (auto [written, expected] : {std::pair{0.5, 1.0}, {0.49, 0.0}, {7.0, 1.0}, {-1.0, 0.0}})
    {
        RValue value(written);
        EXPECT_TRUE(Variable_SetBuiltin(nullptr, flag, ARRAY_INDEX_NONE, &value));
        EXPECT_EQ(read("error_occurred").val, expected) << written;
    }
}

TEST_F(BuiltinVariablesTest, SetterConversionRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One row gives an input and what the three conversions make of it. The flag columns are
    // listed separately because negative numbers split them: -1 is nonzero but not at least one.
    struct Case
    {
        double value;
        int32_t rounded;
        bool nonzero;    // rounded through a 32-bit float, then nonzero
        bool atLeastOne; // rounded, 1 or more
    } cases[] = {
        {2.5, 2, true, true},          {3.5, 4, true, true},          {-2.5, -2, true, false}, {0.5, 0, false, false},
        {0.51, 1, true, true},         {-1, -1, true, false},         {1.5, 2, true, true},    {0.4, 0, false, false},
        {nan, INT32_MIN, true, false}, {3e9, INT32_MIN, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        RValue v(c.value);
        // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0, while 0.51
        // gives 1. NaN and 3e9 do not fit an int32_t and give INT32_MIN, which then counts as
        // nonzero but not as 1 or more.
        EXPECT_EQ(BuiltinValue_Rounded(&v), c.rounded);
        EXPECT_EQ(BuiltinValue_FlagNonzero(&v), c.nonzero);
        EXPECT_EQ(BuiltinValue_FlagAtLeastOne(&v), c.atLeastOne);
    }
    // The 32-bit float step can move a value onto a tie: 2.50000001 is 2.5 as a float, which rounds to 2.
    RValue nearTie(2.50000001);
    EXPECT_EQ(BuiltinValue_Rounded(&nearTie), 3);
    EXPECT_EQ(BuiltinValue_RoundedFloat(&nearTie), 2);
    // Other kinds are converted as reals.
    RValue text;
    // The text is parsed as 2.6 and rounds to 3. A plain RValue holding a string has to be freed
    // by hand.
    text.SetString("2.6");
    EXPECT_EQ(BuiltinValue_Rounded(&text), 3);
    text.Free();
    RValue boolean;
    boolean.SetBool(true);
    EXPECT_TRUE(BuiltinValue_FlagAtLeastOne(&boolean));

    // With 12 elements, indices 0 to 11 stand for themselves. Anything outside falls back to
    // element 0: 12, -1, and also ARRAY_INDEX_NONE, so access without an index means the first
    // element.
    for (auto [index, expected] : {std::pair{5, 5}, {11, 11}, {12, 0}, {-1, 0}, {ARRAY_INDEX_NONE, 0}})
        EXPECT_EQ(BuiltinIndex_Element(index, 12), expected) << index;
}

} // namespace
