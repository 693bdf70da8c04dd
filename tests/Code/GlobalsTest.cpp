// Global variables: flags kept across writes, the scope chain with accessors, built-in fallback, the globals block
// of game saves (including hostile blocks), and the runner's start-up defaults.
#include "ObjectTestFixture.h"

#include "Buffer/IBuffer.h"
#include "Value/Value_Array.h"
#include "VM/VM_FunctionTable.h"
#include "Variable/Variable_RunnerGlobals.h"
#include "Support/Support_Random.h"

namespace
{

// Checks reads, writes, deletion, accessors and saving of global variables through the Variable_
// calls. The fixture makes a global object with room for 16 variables, sets up the flags table and
// declares three game globals, so a saved block covers the ids 0 to 2. Tests act through the calls
// under test and then look straight at the slot with Global, which creates a missing member and so
// cannot prove that one is absent. A separate test without the fixture checks the start-up
// defaults.
class GlobalsTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        MakeWorld(16);
        Variable_InitGlobalFlags();
        g_GameGlobalVariableCount = 3;
    }
    void TearDown() override
    {
        // The count is a plain global that outlives the test, so it is put back before the base
        // class tears down the world.
        g_GameGlobalVariableCount = 0;
        ObjectTest::TearDown();
    }
    static RValue* Global(int32_t id) { return g_pGlobalObject->FindOrCreateMember(id); }
};

int g_getterCalls = 0;
int g_setterCalls = 0;
double g_setterValue = 0;
void AccessorGetter(RValue& result, QoObjectBase*, QoObjectBase*, int, RValue*)
{
    ++g_getterCalls;
    result.SetReal(7);
}
void AccessorSetter(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    ++g_setterCalls;
    // Records -1 when called without arguments, which the test could not mistake for the 5 it
    // writes.
    g_setterValue = argc > 0 ? args[0].val : -1;
    result.SetUndefined();
}
void GlobalFallbackBuiltin(RValue& result, QoObjectBase*, QoObjectBase*, int, RValue*)
{
    result.SetReal(3);
}

} // namespace

TEST_F(GlobalsTest, WritesKeepTheFlagsOfAnExistingGlobal)
{
    int32_t id = Id("score");
    RValue ten(10.0);
    Variable_SetGlobal(id, ARRAY_INDEX_NONE, &ten);
    // A global made by its first write gets flags 7. The flags are then set to 2 by hand, and the
    // second write must change the value but not bring back 7.
    EXPECT_EQ(Global(id)->flags, 7u);
    EXPECT_EQ(Global(id)->val, 10);
    Global(id)->flags = 2;
    RValue text;
    text.SetString("high");
    Variable_SetGlobal(id, ARRAY_INDEX_NONE, &text);
    // The global has its own hold on the text, so it still reads "high" after this release.
    text.Free();
    EXPECT_EQ(Global(id)->flags, 2u);
    EXPECT_STREQ(Global(id)->GetString(), "high");
    // A write that pushes an owner must pop it again; one left behind would be taken as the owner
    // of later stores.
    EXPECT_EQ(GC_CurrentOwnerDepth(), 0);

    RValue out;
    EXPECT_TRUE(Variable_GetGlobalForVM(id, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_STREQ(out.GetString(), "high");
    out.Free();
}

TEST_F(GlobalsTest, AGlobalObjectWithoutVariablesHoldsNoGlobals)
{
    Variable_DropGlobalObject();
    Variable_CreateGlobalObject(0);
    RValue one(1.0);
    Variable_SetGlobal(Id("a"), ARRAY_INDEX_NONE, &one);
    // Uses FindMember because Global would create the very member whose absence is being checked.
    EXPECT_EQ(g_pGlobalObject->FindMember(Id("a")), nullptr);
    RValue out;
    EXPECT_FALSE(Variable_GetGlobalForVM(Id("a"), ARRAY_INDEX_NONE, &out, false, false));
}

TEST_F(GlobalsTest, AnUnsetGlobalNamedLikeABuiltinReadsAsItsMethod)
{
    static bool registered = false;
    // The function table outlives a test, so the static flag keeps a repeated run in the same
    // process from registering the name twice.
    if (!registered) Builtin_Register("global_fallback_builtin", &GlobalFallbackBuiltin, 0);
    registered = true;
    RValue out;
    ASSERT_TRUE(Variable_GetGlobalForVM(Id("global_fallback_builtin"), ARRAY_INDEX_NONE, &out, false, false));
    ASSERT_TRUE(out.Is(ValueKind::Object));
    ASSERT_TRUE(out.pObj->IsCallable());
    EXPECT_EQ(static_cast<CScriptRef*>(out.pObj)->m_native, &GlobalFallbackBuiltin);

    RValue unknown;
    Variable_GetGlobalForVM(Id("no_such_function_here"), ARRAY_INDEX_NONE, &unknown, false, false);
    EXPECT_TRUE(unknown.Is(ValueKind::Unset));
}

TEST_F(GlobalsTest, ScopeChainDeletesOnlyDeletableVariables)
{
    int32_t fixed = Id("fixed"), loose = Id("loose");
    RValue one(1.0);
    Variable_SetInScope(fixed, ARRAY_INDEX_NONE, &one);
    Variable_SetInScope(loose, ARRAY_INDEX_NONE, &one);
    // Flags 1 refuse deletion and flags 2 allow it. The values are set first, and the flags are
    // then written straight into the slots.
    Global(fixed)->flags = 1;
    Global(loose)->flags = 2;
    EXPECT_FALSE(Variable_DeleteInScope(fixed, ARRAY_INDEX_NONE));
    EXPECT_EQ(Global(fixed)->val, 1);
    EXPECT_TRUE(Variable_DeleteInScope(loose, ARRAY_INDEX_NONE));
    EXPECT_TRUE(Global(loose)->Is(ValueKind::Unset));
    // Deleting a name that was never set counts as success.
    EXPECT_TRUE(Variable_DeleteInScope(Id("never"), ARRAY_INDEX_NONE));

    RValue out;
    EXPECT_TRUE(Variable_GetInScope(fixed, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.val, 1);
    // An Unset slot reads as no variable, even though the look through Global above may have
    // created one.
    EXPECT_FALSE(Variable_GetInScope(loose, ARRAY_INDEX_NONE, &out));
    EXPECT_TRUE(out.Is(ValueKind::Unset));
}

TEST_F(GlobalsTest, ScopeChainRunsAccessorsOfTheSlot)
{
    g_getterCalls = g_setterCalls = 0;
    auto* getter = new CScriptRef();
    getter->m_native = &AccessorGetter;
    auto* setter = new CScriptRef();
    setter->m_native = &AccessorSetter;
    QoObjectBase* accessor = Accessor_Create(getter, setter);
    int32_t id = Id("computed");
    SetRef(g_pGlobalObject, "computed", accessor);

    RValue out;
    // The read returns what the getter gives, 7, and not the accessor object held in the slot.
    EXPECT_TRUE(Variable_GetInScope(id, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(g_getterCalls, 1);
    EXPECT_EQ(out.val, 7);
    RValue five(5.0);
    Variable_SetInScope(id, ARRAY_INDEX_NONE, &five);
    EXPECT_EQ(g_setterCalls, 1);
    EXPECT_EQ(g_setterValue, 5);
    // The write went to the setter; replacing the slot's value would have destroyed the accessor.
    EXPECT_EQ(Global(id)->pObj, accessor);
}

TEST_F(GlobalsTest, FlagsTableAnswersInsideItsRangeOnly)
{
    // The table covers ids 100000 to 109999, so 99999 and 110000 are the nearest ids on either
    // side and both answer 0.
    EXPECT_EQ(Variable_GlobalFlagCount(), 10000);
    EXPECT_EQ(Variable_IsGlobalVar(99999), 0);
    EXPECT_EQ(Variable_IsGlobalVar(110000), 0);
    Variable_SetGlobalFlag(100005, true);
    EXPECT_EQ(Variable_IsGlobalVar(100005), 1);
    EXPECT_EQ(Variable_IsGlobalVar(100004), 0);
}

TEST_F(GlobalsTest, SavedGlobalsLoadBack)
{
    Global(0)->SetReal(12.5);
    Global(1)->SetString("lure");
    Variable_SetGlobalFlag(100002, true);
    IBuffer buffer(1, BufferKind::Grow, 1);
    Variable_SaveGlobals(&buffer);

    // The values are changed after saving, so that only a working load can bring the old ones
    // back.
    Global(0)->SetReal(0);
    Global(1)->SetUndefined();
    Variable_SetGlobalFlag(100002, false);
    // Saving left the position at the end of the block, and loading reads from the current
    // position.
    buffer.Seek(0, 0);
    ASSERT_TRUE(Variable_LoadGlobals(&buffer));
    EXPECT_EQ(Global(0)->val, 12.5);
    EXPECT_STREQ(Global(1)->GetString(), "lure");
    EXPECT_TRUE(Global(2)->Is(ValueKind::Unset));
    EXPECT_EQ(Variable_IsGlobalVar(100002), 1);
    EXPECT_EQ(Variable_GlobalFlagCount(), 10000);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GlobalsTest, AGlobalNestedTooDeepToSaveRefusesTheSave)
{
    RValue* deep = Global(1);
    // The loop runs once more than the limit, as it starts at 0 and includes the limit itself.
    // Each pass turns the element into an array one level deeper.
    for (int i = 0; i <= VALUE_BUFFER_MAX_DEPTH; ++i)
        deep = Array_GetElementForWrite(deep, 0);
    deep->SetReal(3);
    IBuffer buffer(1, BufferKind::Grow, 1);
    EXPECT_FALSE(Variable_SaveGlobals(&buffer));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "unable to save an array nested more than 64 levels deep");
}

// Blocks that must be refused with nothing changed: another game's count, a truncated block, and flag counts that the
// buffer cannot hold (which must never size the flags table).
TEST_F(GlobalsTest, HostileOrForeignSaveBlocksChangeNothing)
{
    // Describes a block by what it announces and what it really contains, so the two can disagree.
    struct Case
    {
        const char* what;
        int32_t count;
        int32_t values;    // values actually written
        int32_t flagCount; // -2: stop before the flag count
        int32_t flags;     // flags actually written
    };
    // The game has three globals, so a count of 4 is foreign. The large flag count would need
    // 0x10000000 * 4 bytes, or 1 GiB, with only two flags present. The last case announces ten
    // flags, 40 bytes, and holds 36.
    const Case cases[] = {
        {"another game's count", 4, 4, 1, 1},
        {"values cut short", 3, 2, -2, 0},
        {"flag count cut off", 3, 3, -2, 0},
        {"negative flag count", 3, 3, -1, 0},
        {"flag count beyond the buffer", 3, 3, 0x10000000, 2},
        {"flags cut short", 3, 3, 10, 9},
    };
    Global(0)->SetReal(1);
    Variable_SetGlobalFlag(100001, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the single error expected below belongs to this block.
        Errors().clear();
        IBuffer buffer(1, BufferKind::Grow, 1);
        RValue& temp = buffer.m_Temp;
        temp.SetReal(c.count);
        buffer.Write(BufferType::S32, &temp);
        // Differs from the 1 already in global 0, so a load that applied values before refusing
        // the block would show.
        RValue value(99.0);
        for (int32_t i = 0; i < c.values; ++i)
            value.WriteToBuffer(&buffer);
        if (c.flagCount != -2)
        {
            temp.SetReal(c.flagCount);
            buffer.Write(BufferType::S32, &temp);
        }
        for (int32_t i = 0; i < c.flags; ++i)
        {
            temp.SetReal(1);
            buffer.Write(BufferType::S32, &temp);
        }
        // The readable block ends where the writes ended.
        IBuffer block(buffer.m_data, buffer.Tell(), BufferKind::Fixed, 1, false);
        EXPECT_FALSE(Variable_LoadGlobals(&block));
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0], "Save game format has changed");
        EXPECT_EQ(Global(0)->val, 1);
        EXPECT_EQ(Variable_GlobalFlagCount(), 10000);
        EXPECT_EQ(Variable_IsGlobalVar(100001), 1);
    }
}

TEST(RunnerGlobalsTest, StartUpDefaults)
{
    Runner_InitGlobals();
    const uint32_t words[16] = {38,   162,   567,   1890,  6210, 20317, 849, 2811,
                                9218, 30140, 32927, 42028, 6212, 20324, 872, 2886};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(g_RandomState.words[i], words[i]) << i;
    EXPECT_EQ(g_RandomState.index, 0u);
    EXPECT_EQ(g_ObjectSlotTable.m_capacity >= 128, true);
    for (int g = 0; g < GC_GENERATION_COUNT; ++g)
        EXPECT_EQ(g_GCGenerations[g].m_number, g);

    // One entry and the count are changed first, or a reset that did nothing could pass. A cleared
    // entry has address 0xffffffff, not 0.
    g_Breakpoints[3].savedWord = 5;
    g_Breakpoints[3].address = 1234;
    g_BreakpointCount = 1;
    Breakpoints_Reset();
    for (const BreakpointEntry& e : g_Breakpoints)
    {
        EXPECT_EQ(e.savedWord, 0u);
        EXPECT_EQ(e.address, 0xffffffffu);
    }
    EXPECT_EQ(g_BreakpointCount, 0);

    // The bit length is the smallest n with the value below 2^n: 500 is below 512, which gives 9,
    // and 16000 is below 16384, which gives 14.
    EXPECT_EQ(Runner_BitLength(500), 9);
    EXPECT_EQ(Runner_BitLength(250), 8);
    EXPECT_EQ(Runner_BitLength(16000), 14);
    EXPECT_EQ(Runner_BitLength(1), 1);
}
