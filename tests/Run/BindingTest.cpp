// Binding the compiled game to the game data: code indices through exact names, variable and function names to ids,
// scripts by their prefixed names, object events, and the start-up errors of names that do not bind.
#include "Run/StartupRunFixture.h"

#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "Collector/MemberNames.h"
#include "Object/Object_Main.h"
#include "Script/Script_Main.h"

using namespace startup_test;

namespace
{

// The bodies of these four functions don't matter to the tests, which compare their addresses with
// the pointers the run has bound. The two script functions take a result slot and an argument
// array and return the slot; the two event functions take just the two instance pointers.
RValue* Swim(QoObjectBase*, QoObjectBase*, RValue* result, int, RValue**)
{
    return result;
}
RValue* ReelBody(QoObjectBase*, QoObjectBase*, RValue* result, int, RValue**)
{
    return result;
}
void FishCreate(QoObjectBase*, QoObjectBase*) {}
void FishStep(QoObjectBase*, QoObjectBase*) {}

// What the run had bound when the game started (the shutdown forgets it all).
struct Bound
{
    std::vector<std::pair<std::string, void*>> table; // the run's code table, in code-index order
    void* swimScript = nullptr;                       // script 0's compiled function
    void* reelScript = nullptr;                       // script 1's
    void* fishCreate = nullptr;                       // object 0's own events
    void* fishStep = nullptr;
    std::string instanceName; // the name table's entry for the instance variable's id
    std::string globalName;   // first entry of the global-name list
    int32_t absIndex = -1;    // "abs" as the built-in table resolves it
};
Bound g_bound;
const VariableReference* g_tension = nullptr; // the instance variable whose name is looked up by its id

// Passed to the run as its callback, so it looks while the game is started and the bindings exist.
// It is a free function without access to the fixture, so it works through g_bound and g_tension.
void Capture()
{
    // Start from empty values: the fields below are set only when their lookup succeeds, so
    // without this a failed lookup in a second run would still show the result of the first.
    g_bound = Bound{};
    // Names are copied into strings because the tests read them after the shutdown. An entry
    // without a name is kept as "", so positions still equal code indices.
    for (const CodeTableEntry& e : Binding_CodeTable())
        g_bound.table.emplace_back(e.name ? e.name : "", e.function);
    // A script that does not exist leaves its pointer null, and the test then fails on the
    // comparison instead of crashing here.
    if (CScript* s = Script_Get(0)) g_bound.swimScript = reinterpret_cast<void*>(s->CompiledFunction());
    if (CScript* s = Script_Get(1)) g_bound.reelScript = reinterpret_cast<void*>(s->CompiledFunction());
    // Follows object 0's event of the given type, subtype 0, through its code object to the table
    // entry and that entry's function. A missing link on the way gives null.
    auto eventFunction = [](uint32_t type) -> void*
    {
        CEvent* e = Object_Get(0) ? Object_Get(0)->GetEvent(type, 0) : nullptr;
        return e && e->code && e->code->m_pEntry ? e->code->m_pEntry->function : nullptr;
    };
    // The types 0 and 3 are the ones Game() writes for the create and step handlers.
    g_bound.fishCreate = eventFunction(0);
    g_bound.fishStep = eventFunction(3);
    Builtin_Resolve("abs", &g_bound.absIndex);
    if (const char* g = Variable_GetGlobalName(0)) g_bound.globalName = g;
    // The id is known only after binding has filled the handle's slot, so the name is looked up
    // from the handle here. Getting "line_tension" back shows that id and name table agree.
    if (const char* n = g_tension ? Variable_GetName(0, g_tension->slot) : nullptr) g_bound.instanceName = n;
}

// Registration takes the addresses of this fixture's members, and a run writes the ids it assigns
// into those same members. The tests can therefore read m_tension.slot or m_abs.id directly after
// Run() returns.
class BindingTest : public InProcessRun
{
  protected:
    void SetUp() override
    {
        InProcessRun::SetUp();
        // Clearing first means that the names a test binds are the ones registered below and
        // nothing left in the lists before.
        CompiledGame_ClearRegistrations();
        for (CompiledCodeRegistration& c : m_codes)
            CompiledGame_RegisterCode(&c);
        CompiledGame_RegisterVariable(&m_tension);
        // A second handle with the same name as the first, so that a test can check that both get
        // one id.
        CompiledGame_RegisterVariable(&m_tensionAgain);
        CompiledGame_RegisterVariable(&m_catches);
        CompiledGame_RegisterFunction(&m_abs);
        CompiledGame_RegisterFunction(&m_swimCall);
        g_tension = &m_tension;
    }
    void TearDown() override
    {
        // The registered addresses point into this fixture, so they are dropped while its members
        // still exist.
        CompiledGame_ClearRegistrations();
        g_tension = nullptr;
        InProcessRun::TearDown();
    }

    // A headless run whose binding is captured once the game has started.
    int Run(const std::vector<uint8_t>& bytes) { return InProcessRun::Run(bytes, {}, &Capture); }

    // The game's data: its code entries in `codeOrder` (file order), the swim script, a script without a code index
    // and the object whose events run compiled handlers.
    std::vector<uint8_t> Game(const std::vector<std::string>& codeOrder, bool withCodeChunk = true)
    {
        gamedata::GameDataWriter w(15);
        SmallGame(w);
        // Gives a name's position in codeOrder, which is its code index in the file, or -1 when
        // the list lacks it. With {"pwl_Script_swim", "pwl_Object_Fish_Create_0"} the create event
        // gets 1 and the step event -1.
        auto index = [&](const std::string& name)
        {
            for (size_t i = 0; i < codeOrder.size(); ++i)
                if (codeOrder[i] == name) return int32_t(i);
            return int32_t(-1);
        };
        // Without the chunk no names are written, but index() still searches codeOrder. The caller
        // must then pass the names in sorted order, or the event indices would point at other
        // functions.
        if (withCodeChunk)
            for (const std::string& name : codeOrder)
                w.AddCode(name);
        // The 3 is the swim script's place among the four compiled names when sorted, the order
        // that applies when the file has no names.
        w.AddScript("pwl_Script_swim", withCodeChunk ? index("pwl_Script_swim") : 3);
        // With code index -1 this script can be bound only through its name, and its compiled
        // function is registered as pwl_GlobalScript_reel.
        w.AddScript("reel", -1);
        // Each event is given as type, subtype and code index.
        w.objects[0]->events = {{0, 0, index("pwl_Object_Fish_Create_0")}, {3, 0, index("pwl_Object_Fish_Step_0")}};
        return w.Build();
    }

    // Listed in neither the sorted order nor the file orders used by the tests, so a table that
    // simply kept the registration order would be noticed. Element 0 must stay the swim script,
    // because a test reads its record.
    CompiledCodeRegistration m_codes[4] = {
        {"pwl_Script_swim", reinterpret_cast<void*>(&Swim)},
        {"pwl_GlobalScript_reel", reinterpret_cast<void*>(&ReelBody)},
        {"pwl_Object_Fish_Create_0", reinterpret_cast<void*>(&FishCreate)},
        {"pwl_Object_Fish_Step_0", reinterpret_cast<void*>(&FishStep)},
    };
    VariableReference m_tension{"line_tension"};
    VariableReference m_tensionAgain{"line_tension"};
    // The true marks the name as a global, which is why it turns up in the global-name list and
    // not among the instance names.
    VariableReference m_catches{"total_catches", -1, true};
    // The two function handles cover both kinds of target: abs is a built-in, the other is script
    // 0 under its prefixed name.
    FunctionReference m_abs{"abs"};
    FunctionReference m_swimCall{"pwl_Script_swim"};
};

TEST_F(BindingTest, CodeIndicesOfTheFileRunTheCompiledFunctionOfTheSameName)
{
    // The file's order differs from the compiled table's own (sorted by name).
    const std::vector<std::string> order = {"pwl_Script_swim", "pwl_Object_Fish_Step_0", "pwl_GlobalScript_reel",
                                            "pwl_Object_Fish_Create_0"};
    // Swim has index 0 in the file but 3 in the sorted table. If file indices were applied to the
    // sorted table unchanged, script 0 would run ReelBody, which is first there.
    ASSERT_EQ(Run(Game(order)), 0) << Log();
    // This has to stop the test on a mismatch, since the loop below indexes the table by the
    // positions of order.
    ASSERT_EQ(g_bound.table.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(g_bound.table[i].first, order[i]);
    EXPECT_EQ(g_bound.swimScript, reinterpret_cast<void*>(&Swim));
    EXPECT_EQ(g_bound.reelScript, reinterpret_cast<void*>(&ReelBody)) << "a script without a code index binds by name";
    EXPECT_EQ(g_bound.fishCreate, reinterpret_cast<void*>(&FishCreate));
    EXPECT_EQ(g_bound.fishStep, reinterpret_cast<void*>(&FishStep));
}

TEST_F(BindingTest, WithoutCodeNamesInTheFileTheCompiledOrderHolds)
{
    // Sorted by name: GlobalScript_reel 0, Object_Fish_Create_0 1, Object_Fish_Step_0 2, Script_swim 3.
    ASSERT_EQ(
        Run(Game({"pwl_GlobalScript_reel", "pwl_Object_Fish_Create_0", "pwl_Object_Fish_Step_0", "pwl_Script_swim"},
                 false)),
        0)
        << Log();
    // Guards the access to element 3 below.
    ASSERT_EQ(g_bound.table.size(), 4u);
    EXPECT_EQ(g_bound.table[3].first, "pwl_Script_swim");
    EXPECT_EQ(g_bound.swimScript, reinterpret_cast<void*>(&Swim));
    // The step event carries index 2, which is the third name in sorted order.
    EXPECT_EQ(g_bound.fishStep, reinterpret_cast<void*>(&FishStep));
}

TEST_F(BindingTest, VariableAndFunctionNamesGetTheirIdsAndCodeRecordsTheirFunctionIds)
{
    ASSERT_EQ(
        Run(Game({"pwl_Script_swim", "pwl_Object_Fish_Step_0", "pwl_GlobalScript_reel", "pwl_Object_Fish_Create_0"})),
        0)
        << Log();
    EXPECT_GE(m_tension.slot, VARIABLE_ID_BASE);
    EXPECT_EQ(m_tensionAgain.slot, m_tension.slot) << "handles of one name share its id";
    EXPECT_EQ(g_bound.instanceName, "line_tension");
    EXPECT_GE(m_catches.slot, VARIABLE_ID_BASE);
    EXPECT_NE(m_catches.slot, m_tension.slot);
    EXPECT_EQ(g_bound.globalName, "total_catches");
    // absIndex was resolved separately during the run. It starts at -1, so the next check is
    // needed to rule out that both sides are merely unresolved.
    EXPECT_EQ(m_abs.id, g_bound.absIndex);
    EXPECT_GE(m_abs.id, 0);
    EXPECT_EQ(m_swimCall.id, FUNCTION_ID_SCRIPT_BASE + 0) << "script names resolve before built-ins";
    EXPECT_EQ(m_codes[0].record.functionId, FUNCTION_ID_SCRIPT_BASE + 0) << "the swim script's code record";
}

TEST_F(BindingTest, NamesThatDoNotBindStopTheStartNamingThem)
{
    struct Case
    {
        const char* what;
        bool unknownFunction;
        std::vector<std::string> codeOrder;
        const char* message;
    };
    const Case cases[] = {
        {"function name",
         true,
         {"pwl_Script_swim", "pwl_Object_Fish_Create_0"},
         "Unable to find function no_such_builtin"},
        {"code name without compiled code",
         false,
         {"pwl_Script_swim", "pwl_Object_Ghost_Step_0"},
         "Unable to find compiled code pwl_Object_Ghost_Step_0"},
    };
    // Static so that the callback lambda can set it without a capture.
    static bool started;
    FunctionReference missing{"no_such_builtin"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        started = false;
        // Drops the handles from SetUp and, in the second case, the unknown function of the first.
        // Otherwise that function would stop the second start too, and the code name would not be
        // what is tested.
        CompiledGame_ClearRegistrations();
        for (CompiledCodeRegistration& code : m_codes)
            CompiledGame_RegisterCode(&code);
        if (c.unknownFunction) CompiledGame_RegisterFunction(&missing);
        testing::internal::CaptureStderr();
        // Calls the base Run() directly to pass its own callback in place of Capture. The callback
        // must not be reached, because the names have to fail before the game counts as started.
        int status = InProcessRun::Run(Game(c.codeOrder), {}, [] { started = true; });
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_FALSE(started);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

TEST_F(BindingTest, TwoRunsInOneProcessBindAlike)
{
    const std::vector<uint8_t> bytes =
        Game({"pwl_Script_swim", "pwl_Object_Fish_Step_0", "pwl_GlobalScript_reel", "pwl_Object_Fish_Create_0"});
    ASSERT_EQ(Run(bytes), 0);
    // A copy, because the second run's Capture overwrites g_bound.
    Bound first = g_bound;
    // The second run binds the same handle objects, which still hold the ids of the first, so
    // these are saved before it starts.
    int32_t firstSlot = m_tension.slot, firstGlobal = m_catches.slot;
    ASSERT_EQ(Run(bytes), 0) << Log();
    // Comparing whole tables covers names and function addresses; the addresses can be compared
    // because both runs share one process.
    EXPECT_EQ(g_bound.table, first.table);
    EXPECT_EQ(g_bound.fishCreate, reinterpret_cast<void*>(&FishCreate));
    EXPECT_EQ(g_bound.swimScript, reinterpret_cast<void*>(&Swim));
    EXPECT_EQ(m_tension.slot, firstSlot);
    EXPECT_EQ(m_catches.slot, firstGlobal);
    EXPECT_EQ(g_bound.globalName, "total_catches") << "the global-name list is not carried over and doubled";
}

} // namespace
