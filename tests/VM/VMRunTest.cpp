// The run loop, calls and returns, argument write-back, stack growth, variables of each kind, with statements and
// exceptions crossing interpreted code.
#include "VMProgram.h"

#include "Run/Run_Binding.h"
#include "Run/Run_Error.h"
#include "support/ConsoleLines.h"
#include "support/InstanceWorld.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "VM/VM_Exception.h"
#include "VM/VM_Runtime.h"
#include "Variable/Variable_Access.h"

namespace
{

class RunTest : public ProgramTest
{
  protected:
    static double Number(const RValue& v) { return v.Is(ValueKind::Int32) ? v.v32 : v.val; }
    QoObjectBase* NewStruct()
    {
        RValue v;
        VM_InitStruct(&v);
        m_keep.push_back(v);
        return v.pObj;
    }
    void TearDown() override
    {
        m_keep.clear();
        ProgramTest::TearDown();
    }
    std::vector<RValue> m_keep;
};

TEST_F(RunTest, CodeExecuteRunsByteCodeAndSkipsCodeWithout)
{
    int32_t code = Code("nine", "push.d 9\nconv.d.v\nret.v");
    ASSERT_EQ(Load(), "");
    RValue result;
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, CodeObject(code), &result, nullptr));
    EXPECT_EQ(result.val, 9);
    // An index past the entries: no name, no buffer, nothing runs.
    CCode past(1000, 0);
    EXPECT_EQ(past.m_name, nullptr);
    EXPECT_EQ(past.m_pVM, nullptr);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &past, &result, nullptr));
    EXPECT_EQ(result.val, 9);
}

TEST_F(RunTest, LoopWithLocalsSumsIModSeven)
{
    // sum = 0; for (i = 0; i < 100; i++) sum += i mod 7
    int32_t code = Code("loop", R"(
        push.e 0
        conv.i.v
        pop.v.v local.sum
        push.e 0
        conv.i.v
        pop.v.v local.i
    top:
        push.v local.i
        push.d 100
        conv.d.v
        set.v.v lt
        bf done
        push.v local.sum
        push.v local.i
        push.d 7
        conv.d.v
        mod.v.v
        add.v.v
        pop.v.v local.sum
        push.v local.i
        push.e 1
        conv.i.v
        add.v.v
        pop.v.v local.i
        b top
    done:
        push.v local.sum
        ret.v
    )");
    ASSERT_EQ(Load(), "");
    RValue v = Run(code);
    double expected = 0;
    for (int i = 0; i < 100; ++i)
        expected += i % 7;
    EXPECT_EQ(Number(v), expected);
}

TEST_F(RunTest, ScriptCallsPadMissingArgumentsAndRunningOffTheEndGivesZero)
{
    // count(a, b) returns argument_count-style information: is b undefined?
    Script("second_is_undefined", R"(
        push.v arg.argument1
        break -10
        pop.e.b 4
        popz.v
        conv.b.i
        conv.i.v
        ret.v
    )",
           2);
    Script("falls_off", "push.e 1\npopz.i\n");
    int32_t main = Code("main", R"(
        push.e 5
        conv.i.v
        call.i second_is_undefined 1
        call.i falls_off 0
        add.v.v
        ret.v
    )");
    ASSERT_EQ(Load(), "");
    RValue v = Run(main);
    EXPECT_EQ(Number(v), 1); // 1 (undefined) + 0 (ran off its end)
}

// A built-in reads the arguments it declares without looking at the count. A block that passes fewer (no compiler
// makes one; a damaged or hand-made block can) gives it the missing ones as undefined, directly and through a method
// over the built-in: never the value that lies below the arguments on the stack.
TEST_F(RunTest, ABuiltinCalledWithFewerArgumentsThanItDeclaresReadsTheMissingOnesAsUndefined)
{
    int32_t compare = -1;
    ASSERT_TRUE(Builtin_Resolve("date_compare_datetime", &compare));
    const std::string method =
        "push.i " + std::to_string(compare) + "\nconv.i.v\npush.e -16\nconv.i.v\ncall.i method 2\n";
    struct Case
    {
        const char* name;
        std::string call; // runs with 5 already on the stack and leaves what date_compare_datetime(3) gave
    };
    const Case cases[] = {
        {"call", "push.d 3\nconv.d.v\ncall.i date_compare_datetime 1\n"},
        {"method", "push.d 3\nconv.d.v\npush.i 0\nconv.i.v\n" + method + "call.v 1\n"},
    };
    std::vector<int32_t> codes;
    for (const Case& c : cases)
        codes.push_back(Code(std::string("fewer_") + c.name, "push.d 5\nconv.d.v\n" + c.call + "ret.v"));
    ASSERT_EQ(Load(), "");
    static std::vector<std::string> s_reports;
    auto previous = Error_SetHandler([](const char* message) { s_reports.emplace_back(message); });
    for (size_t i = 0; i < codes.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        s_reports.clear();
        RValue v = Run(codes[i]);
        // 3 against an undefined second date (read as 0) is later; against the 5 below it would be earlier.
        EXPECT_EQ(Number(v), 1);
        EXPECT_EQ(s_reports.size(), 1u);
        const std::string report = s_reports.empty() ? "" : s_reports[0];
        EXPECT_NE(report.find("argument 2 incorrect type (undefined)"), std::string::npos) << report;
        v.Free();
    }
    Error_SetHandler(previous);
}

TEST_F(RunTest, RecursionGrowsTheStackAndKeepsEarlierValues)
{
    // Both scripts give 0 for n <= 0.
    const std::string atZero = R"(
        push.v arg.argument0
        push.e 0
        conv.i.v
        set.v.v le
        bf deeper
        push.e 0
        conv.i.v
        ret.v
    deeper:
    )";
    // depth(n): n <= 0 ? 0 : 1 + depth(n - 1), with a value kept on the stack across every call.
    Script("depth", atZero + R"(
        push.e 1
        conv.i.v
        push.v arg.argument0
        push.e 1
        conv.i.v
        sub.v.v
        call.i depth 1
        add.v.v
        ret.v
    )",
           1);
    // sum(n): n <= 0 ? 0 : sum(n - 1) + n, each call reading its argument again after its callee returned (the
    // stack having grown and moved under it meanwhile).
    Script("sum", atZero + R"(
        push.v arg.argument0
        push.e 1
        conv.i.v
        sub.v.v
        call.i sum 1
        push.v arg.argument0
        add.v.v
        ret.v
    )",
           1);
    int32_t main = Code("main", "push.d 3000\nconv.d.v\ncall.i depth 1\nret.v");
    int32_t sum = Code("sums", "push.d 3000\nconv.d.v\ncall.i sum 1\nret.v");
    ASSERT_EQ(Load(), "");
    RValue v = Run(main);
    EXPECT_EQ(Number(v), 3000);
    EXPECT_EQ(Number(Run(sum)), 3000 * 3001 / 2);
}

TEST_F(RunTest, AConstructorCallGivesSelfItsStaticStructUntilItReturns)
{
    // A constructor script runs with self's prototype set to its static struct; its return puts self's own back,
    // whether it ends by ret.v or by running off its end.
    static QoObjectBase* seen = nullptr;
    Builtin_Register(
        "test_prototype", [](RValue&, QoObjectBase* self, QoObjectBase*, int, RValue*) { seen = self->m_prototype; },
        0);
    const int32_t make =
        m_asm->AddCode("pwl_Script_make", "call.i test_prototype 0\npopz.v\npush.e 1\nconv.i.v\nret.v");
    m_writer->AddScript("make", int32_t(uint32_t(make) | 0x80000000u));
    const int32_t build = m_asm->AddCode("pwl_Script_build", "call.i test_prototype 0\npopz.v");
    m_writer->AddScript("build", int32_t(uint32_t(build) | 0x80000000u));
    int32_t main = Code("main", "call.i make 0\ncall.i build 0\nadd.v.v\nret.v");
    ASSERT_EQ(Load(), "");
    QoObjectBase* self = NewStruct();
    QoObjectBase* own = NewStruct();
    self->m_prototype = own;
    RValue v = Run(main, self);
    EXPECT_EQ(Number(v), 1);
    ASSERT_NE(seen, nullptr);
    EXPECT_NE(seen, own);
    EXPECT_EQ(self->m_prototype, own);
    seen = nullptr;
}

TEST_F(RunTest, ArgumentsWrittenByTheCodeReachTheCaller)
{
    int32_t code = Code("writer", R"(
        push.d 42
        conv.d.v
        pop.v.v arg.argument0
        exit.i
    )");
    ASSERT_EQ(Load(), "");
    RValue a(1.0);
    RValue* args[] = {&a};
    VM_ExecCode(CodeObject(code), nullptr, nullptr, nullptr, nullptr, 1, args);
    EXPECT_EQ(a.val, 42);
}

// A script's arguments are released when it returns: a string passed down twice, to a script without local variables
// and to one with them, and to one that returns it, is held again only by its owner once the calls are over.
TEST_F(RunTest, ACallReleasesTheArgumentsItWasGiven)
{
    // Without local variables (the flag of the argument word's bit 15).
    Script("takes", "push.e 0\nconv.i.v\nret.v\n", 1 | (4 << 13));
    Script("takes_with_locals", "push.v arg.argument0\npop.v.v local.a\npush.e 0\nconv.i.v\nret.v\n", 1, 1);
    Script("gives_back", "push.v arg.argument0\nret.v\n", 1 | (4 << 13));
    std::vector<int32_t> codes;
    for (const char* callee : {"takes", "takes_with_locals", "gives_back"})
        codes.push_back(Code(std::string("main_") + callee,
                             std::string("push.v arg.argument0\ncall.i ") + callee +
                                 " 1\npopz.v\npush.v arg.argument0\n" + "call.i " + callee + " 1\nret.v\n",
                             1));
    ASSERT_EQ(Load(), "");
    for (size_t c = 0; c < codes.size(); ++c)
    {
        SCOPED_TRACE(c);
        RValue text;
        text.InitString("held");
        RValue result = Run(codes[c], nullptr, {&text});
        EXPECT_EQ(text.pRefString->m_refCount, c == 2 ? 2 : 1);
        result.Free();
        EXPECT_EQ(text.pRefString->m_refCount, 1);
        text.Free();
    }
}

TEST_F(RunTest, SelfGlobalAndStaticVariables)
{
    QoObjectBase* self = NewStruct();
    int32_t code = Code("vars", R"(
        push.d 3
        conv.d.v
        pop.v.v self.hp
        push.d 4
        conv.d.v
        pop.v.v global.score
        push.v self.hp
        push.v global.score
        mul.v.v
        ret.v
    )");
    ASSERT_EQ(Load(), "");
    RValue v = Run(code, self);
    EXPECT_EQ(Number(v), 12);
    RValue hp;
    ASSERT_TRUE(
        Variable_GetOnObject(self, Variable_FindOrAddMember(nullptr, "hp"), ARRAY_INDEX_NONE, &hp, false, false));
    EXPECT_EQ(hp.val, 3);
}

// The same instructions on instances whose variables were made in other orders, or past the first ones an instance
// keeps side by side, and on a struct: each read and write reaches that object's own variable.
TEST_F(RunTest, SelfVariablesOfInstancesMadeInOtherOrders)
{
    int32_t code = Code("sum", R"(
        push.v self.a
        push.v self.b
        add.v.v
        pop.v.v self.b
        push.v self.b
        ret.v
    )");
    ASSERT_EQ(Load(), "");
    InstanceWorld world;
    world.AddObject(0, "Fish");
    CInstance* first = world.Spawn(0, 100001);
    CInstance* second = world.Spawn(0, 100002);
    CInstance* crowded = world.Spawn(0, 100003);
    QoObjectBase* plain = NewStruct();
    auto set = [](QoObjectBase* o, const char* name, double v)
    { o->FindOrCreateMember(Variable_FindOrAddMember(nullptr, name))->SetReal(v); };
    set(first, "a", 1);
    set(first, "b", 10);
    set(second, "b", 100);
    set(second, "a", 2);
    for (int k = 0; k < 60; ++k)
        set(crowded, ("filler" + std::to_string(k)).c_str(), k);
    set(crowded, "b", 1000);
    set(crowded, "a", 3);
    set(plain, "a", 4);
    set(plain, "b", 40);
    const struct
    {
        QoObjectBase* self;
        double result;
    } runs[] = {{first, 11}, {second, 102}, {first, 12}, {crowded, 1003}, {plain, 44}, {second, 104}, {crowded, 1006}};
    for (const auto& r : runs)
        EXPECT_EQ(Number(Run(code, r.self)), r.result);
}

TEST_F(RunTest, ArraysThroughPushacAndPopaf)
{
    // local.a[2][1] = 7; return local.a[2][1]
    int32_t code = Code("arrays", R"(
        push.d 7
        conv.d.v
        call.i @@NewPWLArray@@ 0
        pop.v.v local.a
        push.v local.a
        push.e 2
        pushac
        push.e 1
        popaf
        push.v local.a
        push.e 2
        pushaf
        push.e 1
        pushaf
        ret.v
    )");
    ASSERT_EQ(Load(), "");
    RValue v = Run(code);
    EXPECT_EQ(Number(v), 7);
    v.Free();
}

TEST_F(RunTest, WithOverAStructRunsTheBodyOnIt)
{
    QoObjectBase* self = NewStruct();
    QoObjectBase* target = NewStruct();
    RValue holder;
    holder.pObj = target;
    holder.kind = KindWord(ValueKind::Object);
    int32_t code = Code("with", R"(
        push.v arg.argument0
        pushenv struct done
    body:
        push.d 9
        conv.d.v
        pop.v.v self.mark
    done:
        popenv body
        exit.i
    )");
    ASSERT_EQ(Load(), "");
    RValue* args[] = {&holder};
    VM_ExecCode(CodeObject(code), self, self, nullptr, nullptr, 1, args);
    RValue mark;
    EXPECT_TRUE(
        Variable_GetOnObject(target, Variable_FindOrAddMember(nullptr, "mark"), ARRAY_INDEX_NONE, &mark, false, false));
    EXPECT_EQ(mark.val, 9);
}

// with over an object's instances: the body numbers them as it visits them. One runs once, two run in the order
// they were collected, three or more from the last collected back to the first.
TEST_F(RunTest, WithOverAnObjectVisitsTwoInstancesInOrderAndMoreBackwards)
{
    int32_t code = Code("with", R"(
        push.d 0
        conv.d.v
        pop.v.v global.count
        push.e 0
        pushenv done
    body:
        push.v global.count
        pop.v.v self.order
        push.v global.count
        push.d 1
        conv.d.v
        add.v.v
        pop.v.v global.count
    done:
        popenv body
        exit.i
    )");
    ASSERT_EQ(Load(), "");
    const struct
    {
        int count;
        std::vector<double> order; // by collection order (creation order here)
    } cases[] = {{1, {0}}, {2, {0, 1}}, {3, {2, 1, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        InstanceWorld world;
        world.AddObject(0, "Fish");
        std::vector<CInstance*> instances;
        for (int i = 0; i < c.count; ++i)
            instances.push_back(world.Spawn(0, 100001 + i));
        QoObjectBase* self = NewStruct();
        VM_ExecCode(CodeObject(code), self, self, nullptr, nullptr, 0, nullptr);
        std::vector<double> order;
        for (CInstance* instance : instances)
        {
            RValue v;
            EXPECT_TRUE(Variable_GetOnObject(instance, Variable_FindOrAddMember(nullptr, "order"), ARRAY_INDEX_NONE, &v,
                                             false, false));
            order.push_back(Number(v));
        }
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(RunTest, ThrowIsCaughtTwoScriptsUp)
{
    // catcher: try { middle() } catch (e) { return e + 1 }
    Script("thrower", "push.d 41\nconv.d.v\ncall.i @@throw@@ 1\npopz.v\nexit.i");
    Script("middle", "call.i thrower 0\npopz.v\npush.e 0\nconv.i.v\nret.v");
    int32_t catcher = Code("catcher", R"(
        push.i -1
        conv.i.v
        push.i @caught
        conv.i.v
        call.i @@try_hook@@ 2
        popz.v
        call.i middle 0
        popz.v
        push.e 0
        conv.i.v
        ret.v
    caught:
        push.e 1
        conv.i.v
        add.v.v
        call.i @@finish_catch@@ 0
        popz.v
        ret.v
    )");
    ASSERT_EQ(Load(), "");
    RValue v = Run(catcher);
    EXPECT_EQ(Number(v), 42);
    EXPECT_FALSE(g_ExceptionPending);
    EXPECT_FALSE(g_ExceptionUnwinding);
}

TEST_F(RunTest, NestedRunThroughABuiltin)
{
    // array_sort with a script as comparer: the built-in runs the script on a nested run.
    Script("by_value", "push.v arg.argument0\npush.v arg.argument1\nsub.v.v\nret.v", 2);
    int32_t main = Code("main", R"(
        push.d 3
        conv.d.v
        push.d 1
        conv.d.v
        push.d 2
        conv.d.v
        call.i @@NewPWLArray@@ 3
        pop.v.v local.a
        push.i 100000
        conv.i.v
        push.e -16
        conv.i.v
        call.i method 2
        push.v local.a
        call.i array_sort 2
        popz.v
        push.v local.a
        push.e 0
        pushaf
        ret.v
    )");
    ASSERT_EQ(Load(), "");
    RValue v = Run(main);
    EXPECT_EQ(Number(v), 1);
}

TEST_F(RunTest, UnhandledErrorLeavesTheInterpreterAsAScriptException)
{
    int32_t code = Code("bad", "push.i 1\npush.i 0\ndiv.i.i\nconv.i.v\nret.v");
    ASSERT_EQ(Load(), "");
    g_ErrorSuppressed = true;
    Run(code);
    EXPECT_TRUE(g_ErrorFlag);
    g_ErrorSuppressed = false;
    EXPECT_EQ(g_pCurrentVMExec, nullptr);
}

TEST_F(RunTest, InstructionBudgetStopsAnEndlessLoop)
{
    int32_t code = Code("forever", "top:\nb top");
    ASSERT_EQ(Load(), "");
    VM_SetInstructionBudget(10000);
    RValue v = Run(code);
    EXPECT_TRUE(v.Is(ValueKind::Undefined));
}

// An error a built-in raises under interpreted code: the report built meanwhile names the event and the running code.
TEST_F(RunTest, AnErrorRaisedUnderInterpretedCodeNamesTheRunningCode)
{
    int32_t code =
        Code("gml_Object_oFish_Step_0", "push.d 0\nconv.d.v\npush.d 5\nconv.d.v\ncall.i array_get 2\npopz.v\nexit.i");
    ASSERT_EQ(Load(), "");
    static std::string s_text;
    s_text.clear();
    auto previous = Error_SetHandler([](const char* message) { s_text = Error_BuildText(message, nullptr); });
    const RunEventContext saved = g_CurrentEvent;
    g_CurrentEvent = RunEventContext{3, 0, -1, 0};
    Run(code);
    g_CurrentEvent = saved;
    Error_SetHandler(previous);
    EXPECT_EQ(
        s_text.rfind("ERROR in\naction number 1\nof  Step Event0\nfor object <undefined>:\n\n\narray_get :: argument 0",
                     0),
        0u)
        << s_text;
    EXPECT_TRUE(s_text.ends_with("\nat gml_Object_oFish_Step_0\n")) << s_text;
}

} // namespace

// debug_event's switches: with bad references ignored, reading through an undefined instance reference and calling a
// value that is no function pass over without an error; the instruction trace writes every executed instruction.
TEST_F(RunTest, BadReferenceSwitchAndInstructionTrace)
{
    const int32_t read = Code("read", "push.i 0\nconv.i.v\ncall.i show_debug_overlay 1\npush.v stacktop.hp\nret.v");
    const int32_t call = Code("call", "push.i 0\nconv.i.v\npush.s \"nope\"\nconv.s.v\ncall.v 0\nret.v");
    const int32_t sum = Code("sum", "push.i 2\npush.i 3\nadd.i.i\nconv.i.v\nret.v");
    ASSERT_EQ(Load(), "");
    for (const bool ignore : {false, true})
        for (const int32_t code : {read, call})
        {
            g_VMIgnoreBadRefs = ignore;
            g_ErrorFlag = false;
            g_ErrorSuppressed = true;
            const RValue v = Run(code);
            g_ErrorSuppressed = false;
            EXPECT_EQ(g_ErrorFlag, !ignore) << "code " << code << ", ignored " << ignore;
            if (ignore)
            {
                EXPECT_TRUE(v.Is(ValueKind::Undefined)) << code;
            }
        }
    g_VMIgnoreBadRefs = false;

    ConsoleLines lines;
    g_VMTraceInstructions = true;
    {
        DebugConsoleScope scope(lines);
        EXPECT_EQ(Number(Run(sum)), 5);
    }
    g_VMTraceInstructions = false;
    EXPECT_EQ(std::count(lines.text.begin(), lines.text.end(), '\n'), 5) << lines.text;
    EXPECT_EQ(lines.text.rfind("sum 000000 ", 0), 0u) << lines.text;
}

// A call and its return swap the running code: the trace and an error's report name the callee while it runs and
// the caller again once it returned, also after a return from two calls deep and after one that ran off its end.
TEST_F(RunTest, TheTraceAndErrorsNameTheCodeRunningAcrossCallsAndReturns)
{
    Script("inner", "push.v arg.argument0\nret.v", 1);
    Script("outer", "push.v arg.argument0\ncall.i inner 1\nret.v", 1);
    Script("silent", "push.e 1\npopz.i\n");
    const int32_t main = Code("main", "push.e 1\nconv.i.v\ncall.i outer 1\npopz.v\ncall.i silent 0\npopz.v\n"
                                      "push.d 0\nconv.d.v\npush.d 5\nconv.d.v\ncall.i array_get 2\nret.v");
    Script("calls_failing", "call.i failing_script 0\nret.v");
    Script("failing_script", "push.d 0\nconv.d.v\npush.d 5\nconv.d.v\ncall.i array_get 2\nret.v");
    const int32_t viaScript = Code("via_script", "call.i calls_failing 0\npopz.v\npush.e 7\nconv.i.v\nret.v");
    ASSERT_EQ(Load(), "");

    static std::vector<std::string> s_at;
    s_at.clear();
    auto previous = Error_SetHandler(
        [](const char* message)
        {
            const std::string text = Error_BuildText(message, nullptr);
            s_at.push_back(text.substr(text.rfind("\nat ") + 4));
        });
    ConsoleLines lines;
    g_VMTraceInstructions = true;
    {
        DebugConsoleScope scope(lines);
        Run(main);
    }
    g_VMTraceInstructions = false;
    // The names of the traced instructions, one entry for each run of the same name.
    std::vector<std::string> names;
    std::istringstream in(lines.text);
    for (std::string line; std::getline(in, line);)
    {
        const std::string name = line.substr(0, line.find(' '));
        if (names.empty() || names.back() != name) names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"main", "pwl_Script_outer", "pwl_Script_inner", "pwl_Script_outer",
                                               "main", "pwl_Script_silent", "main"}))
        << lines.text;
    Run(viaScript);
    Error_SetHandler(previous);
    EXPECT_EQ(s_at, (std::vector<std::string>{"main\n", "pwl_Script_failing_script\n"}));
}

namespace
{

// How a run ends early in the table below.
enum class Ending
{
    Normal,    // runs to its end
    Budget,    // the instruction budget halts it between instructions
    Fatal,     // a fatal error while errors are suppressed halts it inside an instruction
    Exception, // a script exception leaves the interpreter
};

struct LeftCase
{
    const char* name;
    const char* holder; // a script called with the text as its argument
    const char* main;   // called with the text as argument0
    Ending ending;
};

// Each program holds copies of one text on its stack, in its calls' arguments and under the values it returns when
// it ends; afterwards only the caller's reference is left.
const LeftCase kLeft[] = {
    {"budget inside a call", "push.v arg.argument0\ntop:\nb top",
     "push.v arg.argument0\npush.v arg.argument0\ncall.i holder 1\nret.v", Ending::Budget},
    {"fatal inside a call", "push.i 1\npush.i 0\ndiv.i.i\npopz.i\nexit.i",
     "push.v arg.argument0\npush.v arg.argument0\ncall.i holder 1\nret.v", Ending::Fatal},
    {"exception from a built-in inside a call", "push.v arg.argument0\npush.d 5\nconv.d.v\ncall.i @@throw@@ 1\nret.v",
     "push.v arg.argument0\npush.v arg.argument0\ncall.i holder 1\nret.v", Ending::Exception},
    {"items under a return", "push.v arg.argument0\npush.d 1\nconv.d.v\nret.v",
     "push.v arg.argument0\npush.v arg.argument0\ncall.i holder 1\npopz.v\npush.v arg.argument0\npush.e 1\nret.i",
     Ending::Normal},
    {"items under an exit", "push.v arg.argument0\nexit.i",
     "push.v arg.argument0\npush.v arg.argument0\ncall.i holder 1\npopz.v\nexit.i", Ending::Normal},
    {"items under the value left at the end", "push.v arg.argument0\npush.v arg.argument0",
     "push.v arg.argument0\ncall.i holder 1\npopz.v\npush.v arg.argument0\npush.v arg.argument0", Ending::Normal},
};

TEST_F(RunTest, ARunThatEndsLeavesNothingOnItsStack)
{
    for (const LeftCase& c : kLeft)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Script("holder", c.holder, 1);
        const int32_t main = Code("main", c.main, 1);
        ASSERT_EQ(Load(), "");
        RValue text;
        text.InitString("held");
        RefString* record = text.pRefString;
        ASSERT_EQ(record->m_refCount, 1);
        RValue* args[] = {&text};
        RValue result;
        if (c.ending == Ending::Budget) VM_SetInstructionBudget(1000);
        if (c.ending == Ending::Fatal) g_ErrorSuppressed = true;
        // Reported errors become script exceptions, as once a game's names are loaded.
        auto previous =
            Error_SetHandler([](const char* message) { QoPWLException_Throw(message, message, "", 0, nullptr, 0); });
        bool thrown = false;
        try
        {
            VM_ExecCode(CodeObject(main), nullptr, nullptr, &result, nullptr, 1, args);
        }
        catch (const QoPWLException&)
        {
            thrown = true;
        }
        Error_SetHandler(previous);
        g_ErrorSuppressed = false;
        g_ExceptionPending = false;
        VM_SetInstructionBudget(0);
        EXPECT_EQ(thrown, c.ending == Ending::Exception);
        EXPECT_EQ(g_pCurrentVMExec, nullptr);
        result.Free();
        EXPECT_EQ(record->m_refCount, 1);
        text.Free();
    }
}

} // namespace

// The decoded tables belong to the game's code: its end frees them, and code prepared before is checked and decoded
// again when it runs over newly loaded code.
TEST_F(RunTest, DecodedTablesGoWithTheGamesCode)
{
    const int32_t code = Code("nine", "push.d 9\nconv.d.v\nret.v");
    ASSERT_EQ(Load(), "");
    EXPECT_EQ(Number(Run(code)), 9);
    EXPECT_GT(VM_RegistryCount(), 0);
    Binding_Reset();
    EXPECT_FALSE(VM_HasCodeImage());
    EXPECT_EQ(VM_RegistryCount(), 0);
    VM_SetCodeImage(VM_MakeCodeImage(m_bytes.data(), m_bytes.size(), m_first.container.Find(DataTag("CODE")), true,
                                     m_first.strings));
    EXPECT_EQ(Number(Run(code)), 9);
    EXPECT_EQ(VM_RegistryCount(), 1);
}

// Code that declares the most arguments an entry can (8,191): every one has its place in the run's first block, and
// those not passed read as undefined.
TEST_F(RunTest, EveryDeclaredArgumentFitsTheFirstBlock)
{
    const int32_t code =
        Code("many", "push.i 8190\npush.v arg.argument[]\nbreak -10\nconv.b.i\nconv.i.v\nret.v", 0x1FFF);
    ASSERT_EQ(Load(), "");
    EXPECT_EQ(CodeObject(code)->m_argumentCount, 8191);
    RValue first(5.0);
    EXPECT_EQ(Number(Run(code, nullptr, {&first})), 1);
}
