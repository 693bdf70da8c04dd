// The debugger support through its link: breakpoints in the byte code, conditions, stepping, the call-stack
// built-in, and the replies read back by a decoder written from the reply tables.
#include "VMProgram.h"

#include "Buffer/IBuffer.h"
#include "VM/VM_Runtime.h"
#include "Debug/Debug_Link.h"
#include "Run/Run_Main.h"
#include "VM/VM_Debug.h"
#include "Instance/Instance.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"

#include <cstring>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

// What the test's debugger saw.
struct FakeDebugger
{
    int waits = 0;
    std::vector<std::pair<std::string, int32_t>> stops; // code name and position of each hold
};
FakeDebugger* g_debugger = nullptr;

class DebugTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        Debug_RegisterInterpreterHooks();
        g_debugger = &m_debugger;
        Debug_SetConnected(true);
        g_DebugHoldForTest = []
        {
            ++g_debugger->waits;
            VMExec* e = g_pCurrentVMExec;
            g_debugger->stops.push_back({e && VM_RunName(e) ? VM_RunName(e) : "", e ? e->current : -1});
        };
        Debug_ResetBreakpoints();
        g_DebugStep = DebugStepState{};
        // Breakpoint conditions are read in games of the version-2 engine.
        g_LoadedGame.firstPass.header.runtimeMajor = 2;
    }
    void TearDown() override
    {
        g_LoadedGame.firstPass.header.runtimeMajor = 0;
        Debug_DisarmBreakpoints();
        Debug_ResetBreakpoints();
        g_DebugStep = DebugStepState{};
        g_DebugHoldForTest = nullptr;
        Debug_SetConnected(false);
        g_debugger = nullptr;
        m_tables.clear();
        ProgramTest::TearDown();
    }
    // A line table over the code: {byte offset, character index} pairs.
    void Lines(CCode* code, const char* source, std::vector<int32_t> pairs)
    {
        auto table = std::make_unique<VMBuffer>();
        m_words.push_back(std::move(pairs));
        table->m_code = reinterpret_cast<uint32_t*>(m_words.back().data());
        table->m_size = int32_t(m_words.back().size() * 4);
        code->m_pVMDebugInfo = table.get();
        code->m_source = source;
        m_tables.push_back(std::move(table));
    }
    // A condition record around assembled expression code (no fix-ups).
    std::vector<uint8_t> Condition(const std::string& text)
    {
        std::vector<uint32_t> words = gamedata::Assemble(text, [](const std::string&) { return 0u; }).words;
        std::vector<uint8_t> record(4 + words.size() * 4 + 16, 0);
        const uint32_t length = uint32_t(words.size() * 4);
        std::memcpy(record.data(), &length, 4);
        std::memcpy(record.data() + 4, words.data(), length);
        return record;
    }
    FakeDebugger m_debugger;
    std::vector<std::unique_ptr<VMBuffer>> m_tables;
    std::list<std::vector<int32_t>> m_words;
};

const char* kSum = R"(
    push.d 1
    conv.d.v
    push.d 2
    conv.d.v
    add.v.v
    ret.v
)";

TEST_F(DebugTest, BreakpointTableKeepsTheFirstAndHasRoomFor256)
{
    int32_t code = Code("sum", kSum);
    ASSERT_EQ(Load(), "");
    uint32_t* words = CodeObject(code)->m_pVM->m_code;
    EXPECT_FALSE(Debug_AddBreakpoint(words + 1, 0, nullptr)); // inside push.d's operand
    EXPECT_TRUE(Debug_AddBreakpoint(words + 3, 0, nullptr));
    EXPECT_TRUE(Debug_AddBreakpoint(words + 3, 4, "x"));
    EXPECT_EQ(Debug_GetBreakpoint(0)->condition, nullptr);
    EXPECT_EQ(Debug_GetBreakpoint(1)->address, nullptr);
    Debug_RemoveBreakpoint(words + 3);
    EXPECT_EQ(Debug_GetBreakpoint(0)->address, nullptr);

    // 256 distinct instruction starts in a long block.
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "push.e 1\npopz.i\n";
    many += "exit.i";
    int32_t big = Code("big", many);
    TearDown();
    SetUp();
    big = Code("big", many);
    ASSERT_EQ(Load(), "");
    uint32_t* w = CodeObject(big)->m_pVM->m_code;
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(Debug_AddBreakpoint(w + i, 0, nullptr));
    EXPECT_FALSE(Debug_AddBreakpoint(w + 256, 0, nullptr));
}

TEST_F(DebugTest, BreakHoldsTheGameThenRunsTheBrokenInstruction)
{
    int32_t code = Code("sum", kSum);
    ASSERT_EQ(Load(), "");
    uint32_t* words = CodeObject(code)->m_pVM->m_code;
    const uint32_t add = words[8];
    ASSERT_TRUE(Debug_AddBreakpoint(words + 8, 0, nullptr));
    Debug_ArmBreakpoints();
    EXPECT_EQ(words[8], VM_BREAK_WORD);
    RValue v = Run(code);
    EXPECT_EQ(v.val, 3);
    EXPECT_EQ(m_debugger.waits, 1);
    EXPECT_EQ(words[8], VM_BREAK_WORD); // armed again
    Debug_DisarmBreakpoints();
    EXPECT_EQ(words[8], add);
}

TEST_F(DebugTest, ConditionsDecideTheStop)
{
    int32_t code = Code("sum", kSum);
    ASSERT_EQ(Load(), "");
    uint32_t* words = CodeObject(code)->m_pVM->m_code;
    // Above 0.5 stops; 0.5 does not; a condition that cannot run (refused by the check, or failing) stops.
    struct Case
    {
        const char* code;
        int waits;
    } cases[] = {{"push.d 0.75\nconv.d.v\nret.v", 1},
                 {"push.d 0.5\nconv.d.v\nret.v", 0},
                 {"conv.d.v\nret.v", 1},
                 {"top:\nb top", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        std::vector<uint8_t> record = Condition(c.code);
        Debug_DisarmBreakpoints();
        Debug_ResetBreakpoints();
        ASSERT_TRUE(Debug_AddBreakpoint(words + 8, int32_t(record.size()), record.data()));
        Debug_ArmBreakpoints();
        m_debugger.waits = 0;
        EXPECT_EQ(Run(code).val, 3);
        EXPECT_EQ(m_debugger.waits, c.waits);
        // A game of the older engine stops at a breakpoint whatever its condition says.
        g_LoadedGame.firstPass.header.runtimeMajor = 1;
        m_debugger.waits = 0;
        EXPECT_EQ(Run(code).val, 3);
        EXPECT_EQ(m_debugger.waits, 1);
        g_LoadedGame.firstPass.header.runtimeMajor = 2;
    }
}

TEST_F(DebugTest, DisabledBreakpointsStillRunTheInstructionButStayDisarmed)
{
    int32_t code = Code("sum", kSum);
    ASSERT_EQ(Load(), "");
    uint32_t* words = CodeObject(code)->m_pVM->m_code;
    const uint32_t add = words[8];
    ASSERT_TRUE(Debug_AddBreakpoint(words + 8, 0, nullptr));
    Debug_ArmBreakpoints();
    g_DebugStep.breakpointsDisabled = true;
    EXPECT_EQ(Run(code).val, 3);
    EXPECT_EQ(words[8], add);
}

TEST_F(DebugTest, StepOverSkipsTheCalleeAndStepIntoStopsInIt)
{
    Script("callee", "push.d 5\nconv.d.v\nret.v");
    int32_t main = Code("main", R"(
        push.d 1
        conv.d.v
        popz.v
        call.i callee 0
        popz.v
        push.d 2
        conv.d.v
        ret.v
    )");
    ASSERT_EQ(Load(), "");
    static const char* kMain = "line one\nline two\n";
    // Line 1 up to and with the call (offsets 0-27), line 2 from the popz after it.
    Lines(CodeObject(main), kMain, {0, 0, 28, 9});
    Script_Get(0)->GetCode()->m_source = "callee source";
    for (int mode : {1, 0})
    {
        SCOPED_TRACE(mode);
        m_debugger.stops.clear();
        g_DebugStep = DebugStepState{};
        g_DebugStep.mode = mode;
        g_DebugStep.source = kMain;
        g_DebugStep.line = 1;
        g_DebugStep.depth = 1;
        EXPECT_EQ(Run(main).val, 2);
        ASSERT_EQ(m_debugger.stops.size(), 1u);
        if (mode == 1)
            EXPECT_EQ(m_debugger.stops[0], (std::pair<std::string, int32_t>{"main", 28}));
        else
            EXPECT_EQ(m_debugger.stops[0], (std::pair<std::string, int32_t>{"pwl_Script_callee", 0}));
        EXPECT_EQ(g_DebugStep.mode, -1);
    }
}

TEST_F(DebugTest, CallstackBuiltinListsFramesAndEndsWithZero)
{
    ScriptFrame frames[4] = {{nullptr, "a", 3}, {nullptr, "b", -1}, {nullptr, "c", 0}, {nullptr, "d", 9}};
    for (int i = 1; i < 4; ++i)
        frames[i].previous = &frames[i - 1];
    ScriptFrame* saved = g_ScriptFrameHead;
    g_ScriptFrameHead = &frames[3];
    RValue all, two;
    F_DebugGetCallstack(all, nullptr, nullptr, 0, nullptr);
    RValue max(2.0);
    F_DebugGetCallstack(two, nullptr, nullptr, 1, &max);
    g_ScriptFrameHead = saved;
    ASSERT_TRUE(all.Is(ValueKind::Array));
    ASSERT_EQ(all.pArray->m_length, 5);
    EXPECT_STREQ(all.pArray->m_Array[0].GetString(), "d:10");
    EXPECT_STREQ(all.pArray->m_Array[2].GetString(), "b");
    EXPECT_EQ(all.pArray->m_Array[4].val, 0);
    EXPECT_EQ(two.pArray->m_length, 3);
    all.Free();
    two.Free();
}

// ---- Replies, read back ----

// Reads a reply as the debugger does, from the reply tables.
struct Reply
{
    const uint8_t* at;
    const uint8_t* end;
    explicit Reply(const IBuffer& b) : at(b.Data()), end(b.Data() + b.Tell()) {}
    uint32_t U32()
    {
        uint32_t v;
        std::memcpy(&v, at, 4);
        at += 4;
        return v;
    }
    int32_t S32() { return int32_t(U32()); }
    double F64()
    {
        double v;
        std::memcpy(&v, at, 8);
        at += 8;
        return v;
    }
    uint64_t U64()
    {
        uint64_t v;
        std::memcpy(&v, at, 8);
        at += 8;
        return v;
    }
    std::string Text()
    {
        uint32_t n = U32();
        std::string s(reinterpret_cast<const char*>(at), n ? n - 1 : 0);
        at += n;
        return s;
    }
    // A value: its kind word and payload; numbers come back as text for comparison.
    std::string Value()
    {
        uint32_t kind = U32() & 0xFFFFFF;
        switch (kind)
        {
        case 0:
        case 13:
            return std::to_string(F64());
        case 1:
            return "'" + Text() + "'";
        case 2:
        case 3:
        case 10:
        case 15:
            U64();
            return "ref";
        case 6:
            U64();
            S32();
            return "struct";
        case 7:
            return std::to_string(S32());
        default:
            return "kind" + std::to_string(kind);
        }
    }
};

TEST_F(DebugTest, ValuesAndRanges)
{
    IBuffer b;
    RValue undefined;
    Debug_WriteValue(&b, undefined);
    EXPECT_EQ(b.Tell(), 4);
    RValue text;
    text.InitString("fish");
    Debug_WriteValue(&b, text);
    text.Free();
    Reply r(b);
    EXPECT_EQ(r.Value(), "kind5");
    EXPECT_EQ(r.Value(), "'fish'");

    struct RangeCase
    {
        int32_t count, start, total, sent;
    } cases[] = {{120, 100, 120, 20}, {120, -1, 120, 0}, {30, -1, 30, 30}, {120, 10, 120, 50}};
    for (const RangeCase& c : cases)
    {
        IBuffer out;
        int32_t start = c.start;
        EXPECT_EQ(Debug_WriteRange(&out, c.count, &start), c.sent);
        Reply rr(out);
        EXPECT_EQ(rr.U32(), uint32_t(c.total));
        EXPECT_EQ(rr.S32(), c.sent);
    }
}

TEST_F(DebugTest, CallStackReplyListsArgumentsAndLocalsOfEveryCall)
{
    // The callee writes the reply while it runs: a built-in the test registers reads the running state.
    static IBuffer* reply = nullptr;
    IBuffer b;
    reply = &b;
    Builtin_Register(
        "test_reply",
        [](RValue&, QoObjectBase*, QoObjectBase*, int, RValue*)
        { Debug_WriteCallStack(reply, g_pCurrentVMExec, true); },
        0);
    Script("inner", "push.d 7\nconv.d.v\npop.v.v local.x\ncall.i test_reply 0\npopz.v\nexit.i", 1);
    int32_t main = Code("main", "push.d 4\nconv.d.v\ncall.i inner 1\npopz.v\nexit.i");

    // Deep enough that the stack grows and moves under the calls: each record still lists its caller's argument,
    // innermost first (down(1) called down(0), down(2) called down(1), ...).
    Script("down", R"(
        push.v arg.argument0
        push.e 0
        conv.i.v
        set.v.v le
        bf deeper
        call.i test_reply 0
        popz.v
        exit.i
    deeper:
        push.v arg.argument0
        push.e 1
        conv.i.v
        sub.v.v
        call.i down 1
        popz.v
        exit.i
    )",
           1);
    int32_t start = Code("start", "push.d 400\nconv.d.v\ncall.i down 1\npopz.v\nexit.i");
    ASSERT_EQ(Load(), "");
    Run(main);
    Reply r(b);
    ASSERT_EQ(r.U32(), 1u); // the running call's arguments
    EXPECT_EQ(r.Value(), std::to_string(4.0));
    ASSERT_EQ(r.U32(), 1u); // one frame record: the call of inner from main
    EXPECT_EQ(r.U64(), uint64_t(reinterpret_cast<uintptr_t>(CodeObject(main)->m_pVM->m_code)));
    EXPECT_EQ(r.U32(), 24u);         // main's position after the call
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu); // self: no instance
    EXPECT_EQ(r.Value(), "kind16777215");
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.Value(), "kind16777215");
    EXPECT_EQ(r.U32(), 0u); // main ran without arguments
    EXPECT_EQ(r.U32(), 0u); // and has no locals yet

    IBuffer deep;
    reply = &deep;
    Run(start);
    Reply d(deep);
    ASSERT_EQ(d.U32(), 1u);
    EXPECT_EQ(d.Value(), std::to_string(0.0));
    ASSERT_EQ(d.U32(), 100u); // the listing stops at 100 records
    for (int k = 1; k <= 100; ++k)
    {
        d.U64();
        d.U32();
        d.U32();
        d.Value();
        d.U32();
        d.Value();
        ASSERT_EQ(d.U32(), 1u) << k;
        EXPECT_EQ(d.Value(), std::to_string(double(k))) << k;
        d.U32();
    }
    reply = nullptr;
}

} // namespace

namespace
{

// The data-structure pages and write-backs, read back from the reply tables.
TEST_F(DebugTest, DataStructurePagesAndWriteBacks)
{
    const int32_t list = DsList_Create(), small = DsList_Create();
    for (int i = 0; i < 120; ++i)
        DsList_Get(list)->Add(RValue(double(i)));
    for (int i = 0; i < 30; ++i)
        DsList_Get(small)->Add(RValue(double(i)));
    struct ListCase
    {
        int32_t id, start;
        uint32_t total, sent;
        double first;
    } lists[] = {{list, 100, 120, 20, 100}, {list, -1, 120, 0, -1}, {small, -1, 30, 30, 0}};
    for (const ListCase& c : lists)
    {
        IBuffer b;
        Debug_WriteDataStructure(&b, 0, c.id, c.start);
        Reply r(b);
        EXPECT_EQ(r.U32(), c.total);
        ASSERT_EQ(r.U32(), c.sent);
        if (c.sent)
        {
            EXPECT_EQ(r.Value(), std::to_string(c.first));
        }
    }
    // A list of 3 has no element 5; element 1 takes the new value.
    const int32_t three = DsList_Create();
    for (int i = 0; i < 3; ++i)
        DsList_Get(three)->Add(RValue(double(i)));
    EXPECT_FALSE(Debug_SetDataStructureElement(0, three, 5, 0, RValue(9.0)));
    EXPECT_TRUE(Debug_SetDataStructureElement(0, three, 1, 0, RValue(9.0)));
    EXPECT_EQ(DsList_Get(three)->m_items[1].val, 9);
    // A structure that does not exist: -1 alone.
    IBuffer missing;
    Debug_WriteDataStructure(&missing, 0, 999, 0);
    EXPECT_EQ(missing.Tell(), 4);
    EXPECT_EQ(Reply(missing).U32(), 0xFFFFFFFFu);

    // Grids: every column of a small grid, none of a large one, one column by its index.
    const int32_t grid10 = DsGrid_Create(10, 10), grid30 = DsGrid_Create(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            DsGrid_Get(grid30)->SetCell(x, y, RValue(double(x + 100 * y)));
    struct GridCase
    {
        int32_t id, start;
        uint32_t width, height, columns;
    } grids[] = {{grid10, -1, 10, 10, 10}, {grid30, -1, 30, 20, 0}, {grid30, 3, 30, 20, 1}};
    for (const GridCase& c : grids)
    {
        IBuffer b;
        Debug_WriteDataStructure(&b, 5, c.id, c.start);
        Reply r(b);
        EXPECT_EQ(r.U32(), c.width);
        EXPECT_EQ(r.U32(), c.height);
        ASSERT_EQ(r.U32(), c.columns);
        EXPECT_EQ(size_t(r.end - r.at), size_t(c.columns * c.height * 12)); // kind word and f64 per cell
        if (c.columns == 1)
        {
            EXPECT_EQ(r.Value(), std::to_string(3.0));   // row 0 of column 3
            EXPECT_EQ(r.Value(), std::to_string(103.0)); // row 1
        }
    }
    DsList_Destroy(list);
    DsList_Destroy(small);
    DsList_Destroy(three);
    DsGrid_Destroy(grid10);
    DsGrid_Destroy(grid30);
}

// Members whose ids the debugger's hello did not name go as -1 and their name; an instance without a path or a
// timeline has -1 for both indices and for the timeline's speed and position.
TEST_F(DebugTest, MemberNamesAndTheInstanceRecord)
{
    RValue holder;
    VM_InitStruct(&holder);
    holder.pObj->SetMemberReal("bait", 3, 0);
    g_DebugHelloNameCount = 0;
    IBuffer members;
    Debug_WriteInstanceVariables(&members, holder.pObj, true);
    Reply m(members);
    ASSERT_EQ(m.U32(), 1u);
    EXPECT_EQ(m.S32(), -1);
    EXPECT_EQ(m.Text(), "bait");
    EXPECT_EQ(m.Value(), std::to_string(3.0));
    holder.Free();

    auto* fish = new CInstance(48, 96, 100777, -1, false);
    IBuffer b;
    Debug_WriteInstance(&b, fish);
    Reply r(b);
    EXPECT_EQ(r.U32(), 100777u);
    r.at += 4 * 21 + 4 * 12; // the fields up to the image scale, then the alarms
    EXPECT_EQ(r.S32(), -1);  // path index
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(r.U32(), 0u) << "path field " << k;
    r.at += 4 * 7 + 4 * 4 + 4 * 4 + 4 * 18; // start, flags and depth; both boxes; the physics fields
    EXPECT_EQ(r.S32(), -1);                 // timeline index
    EXPECT_EQ(r.U32(), 0u);                 // not running
    float speed, position;
    std::memcpy(&speed, r.at, 4);
    std::memcpy(&position, r.at + 4, 4);
    EXPECT_EQ(speed, -1.0f);
    EXPECT_EQ(position, -1.0f);
    delete fish;
}

} // namespace
