// Running code objects: compiled scripts and handlers, constants,
// "-oldexec", the room-instance code table and static structs.
#include "ObjectTestFixture.h"

#include "VM/VM_CodeObject.h"
#include "VM/VM_RunCode.h"

namespace
{

// Runs code objects against a three-entry code table whose functions are stubs that count their
// calls and note the self they were given. The fixture points the global table at its own array
// and detaches it afterwards. Code_Execute is then tried on compiled code, on constants and with
// execution switched off. The remaining tests cover the global list of code objects, the
// room-instance table and the static struct.
int g_scriptCalls = 0;
int g_eventCalls = 0;
QoObjectBase* g_seenSelf = nullptr;

// Returns the argument count as its result.
RValue* Script(QoObjectBase* self, QoObjectBase*, RValue* result, int argc, RValue**)
{
    ++g_scriptCalls;
    g_seenSelf = self;
    result->SetReal(argc);
    return result;
}
// Takes no result or arguments, unlike Script. Both sit in the table as untyped pointers, so the
// right signature has to be chosen by the entry's name.
void Event(QoObjectBase* self, QoObjectBase*)
{
    ++g_eventCalls;
    g_seenSelf = self;
}

class CodeRunTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        g_scriptCalls = g_eventCalls = 0;
        g_seenSelf = nullptr;
        m_table[0] = {"pwl_Script_cast_line", reinterpret_cast<void*>(&Script), nullptr};
        m_table[1] = {"pwl_GlobalScript_reel", reinterpret_cast<void*>(&Script), nullptr};
        m_table[2] = {"pwl_Object_Fish_Step_0", reinterpret_cast<void*>(&Event), nullptr};
        g_CodeTable = m_table;
        g_CodeTableCount = 3;
        g_GameHasCode = true;
    }
    void TearDown() override
    {
        // Done while the code table is still installed, before the globals it depends on are
        // reset.
        Code_FreeRoomInstanceCodes();
        g_CodeTable = nullptr;
        g_CodeTableCount = 0;
        g_GameHasCode = false;
        g_GameCodeEntryCount = 0;
        // OldExecRunsNothing switches this off, and later tests need it on.
        g_CodeExecutionEnabled = true;
        ObjectTest::TearDown();
    }
    // g_CodeTable points straight into this array, so it must be detached before the fixture is
    // destroyed.
    CodeTableEntry m_table[3];
};

} // namespace

TEST_F(CodeRunTest, NativeCodeRunsAsScriptOrAsHandlerByItsName)
{
    QoObjectBase* self = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    struct Case
    {
        int32_t index;
        int scripts;
        int events;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 1, 0}, Case{2, 0, 1}})
    {
        g_scriptCalls = g_eventCalls = 0;
        CCode code(c.index, 0);
        EXPECT_EQ(code.m_kind, 1);
        RValue result;
        // Raised beforehand to show that running code clears it.
        g_ErrorFlag = true;
        EXPECT_TRUE(Code_Execute(self, self, &code, &result, nullptr));
        EXPECT_FALSE(g_ErrorFlag);
        EXPECT_EQ(g_scriptCalls, c.scripts) << c.index;
        EXPECT_EQ(g_eventCalls, c.events) << c.index;
        EXPECT_EQ(g_seenSelf, self);
    }
}

TEST_F(CodeRunTest, OldExecRunsNothing)
{
    g_CodeExecutionEnabled = false;
    CCode code(0, 0);
    RValue result;
    // Reports success although nothing was called.
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &code, &result, nullptr));
    EXPECT_EQ(g_scriptCalls, 0);
}

TEST_F(CodeRunTest, ConstantCodeCopiesItsValueEveryTime)
{
    CCode code(0, 2);
    // The second constructor argument decides the kind: 2 gives a constant here, where 0 gave kind
    // 1 for table code.
    EXPECT_EQ(code.m_kind, 3);
    code.m_value.SetString("bait");
    RValue result;
    result.SetString("old");
    Code_Execute(nullptr, nullptr, &code, &result, nullptr);
    EXPECT_EQ(result.pRefString, code.m_value.pRefString);
    // The string is shared, not duplicated: one reference from the code object and one from
    // result.
    EXPECT_EQ(code.m_value.pRefString->m_refCount, 2);
    Code_Execute(nullptr, nullptr, &code, &result, nullptr);
    // The second run releases what result held before taking the value again, so the count stays 2
    // and does not climb to 3.
    EXPECT_EQ(code.m_value.pRefString->m_refCount, 2);
    result.Free();
    EXPECT_EQ(g_scriptCalls, 0);
}

TEST_F(CodeRunTest, CodeObjectsJoinAndLeaveTheCodeList)
{
    int32_t before = g_TotalCodeBlocks;
    auto* a = new CCode(0, 0);
    // The top bit of the index is split off into m_flags, which leaves 2 as m_index. New objects
    // go to the head of the list, so b precedes a.
    auto* b = new CCode(static_cast<int32_t>(0x80000002u), 0);
    EXPECT_EQ(g_pFirstCode, b);
    EXPECT_EQ(b->m_pNext, a);
    EXPECT_EQ(b->m_index, 2);
    EXPECT_EQ(b->m_flags, static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(g_TotalCodeBlocks, before + 2);
    // Deleting from behind the head checks that b is relinked past a.
    delete a;
    EXPECT_EQ(b->m_pNext, nullptr);
    delete b;
    EXPECT_EQ(g_TotalCodeBlocks, before);
}

TEST_F(CodeRunTest, RoomInstanceCodeTableGrowsAndHoldsNullForNoCode)
{
    g_GameCodeEntryCount = 4;
    // Starts at the entry count 4 and grows by half when full: the fifth add gives 6, the seventh
    // gives 9.
    int32_t expectedCapacity[] = {4, 4, 4, 4, 6, 6, 9, 9, 9};
    for (int i = 0; i < 9; ++i)
    {
        // Cycles through 0, 1 and -1. An add with -1 still uses up a slot, so returned indices
        // stay consecutive.
        int32_t codeIndex = i % 3 == 2 ? -1 : i % 3;
        EXPECT_EQ(Code_AddRoomInstanceCode(codeIndex, 0), i);
        CCode* code = Code_GetRoomInstanceCode(i);
        if (codeIndex == -1)
            EXPECT_EQ(code, nullptr) << i;
        else
            ASSERT_NE(code, nullptr) << i;
        EXPECT_EQ(Code_RoomInstanceCodeCapacity(), expectedCapacity[i]) << i;
    }
    EXPECT_EQ(Code_RoomInstanceCodeCount(), 9);
    EXPECT_EQ(Code_GetRoomInstanceCode(9), nullptr);
    EXPECT_EQ(Code_GetRoomInstanceCode(-1), nullptr);

    // Without game code even a valid index stores null, though a slot is still handed out.
    g_GameHasCode = false;
    int32_t i = Code_AddRoomInstanceCode(0, 0);
    EXPECT_EQ(Code_GetRoomInstanceCode(i), nullptr);
}

TEST_F(CodeRunTest, StaticStructIsMadeOnceAndKeptByTheContainer)
{
    MakeWorld();
    CCode code(0, 0);
    QoObjectBase* statics = code.GetStaticStruct();
    EXPECT_EQ(code.GetStaticStruct(), statics);
    EXPECT_STREQ(statics->m_className, "[[Method]]");
    EXPECT_EQ(statics->m_prototype, g_pObjectPrototype);
    EXPECT_TRUE(statics->m_flags & OBJECT_FLAG_ACCEPTS_MEMBERS);
    EXPECT_TRUE(g_GCCurrentContainer->Contains(statics));
    // A full collection must leave the struct alive, since the code object goes on returning the
    // same pointer.
    GC_CollectAll();
    EXPECT_TRUE(IsLive(statics));
}
