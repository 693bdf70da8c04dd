// The fused forms of instruction runs give what the plain handlers give, one instruction after another: each program
// runs twice, with the fused forms and with the plain handlers (a run under an instruction budget takes them), over
// numbers (where the fused forms act) and over other kinds (which they hand on).
#include "VM/VMProgram.h"
#include "support/ConsoleLines.h"

#include "Collector/MemberNames.h"
#include "VM/VM_Exception.h"
#include "VM/VM_Ops.h"
#include "Base/CommandLine.h"
#include "Base/WindowAccess.h"
#include "Host/Events/Events.h"
#include "Value/Value_Error.h"
#include "Variable/Variable_Access.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{

// A window whose messages are asked for: counts the times.
class CountingPump : public Host::EventPump
{
  public:
    int polls = 0;
    bool Poll(Host::Event&) override
    {
        ++polls;
        return false;
    }
    void SetTextInput(bool) override {}
    bool KeyHeld(uint8_t) const override { return false; }
    bool NumLockOn() const override { return false; }
    void InjectKey(uint8_t, bool) override {}
};

void IgnoreEvent(const Host::Event&) {}

class FusedTest : public ProgramTest
{
  protected:
    // The bytes of the result of a run (a string compares by its text), the branches it counted and the times it let
    // the window's messages through, from a count a few branches before one that does.
    std::string Outcome(int32_t code, QoObjectBase* self, const RValue& argument, bool plain)
    {
        CountingPump pump;
        Host::Video* const video = Window_Video();
        Host::EventPump* const previous = Window_Pump();
        const WindowProcedure procedure = Window_Procedure();
        Window_SetDisplay(video, &pump, &IgnoreEvent);
        const uint32_t start = 5 * 4096 - 3;
        g_VMBranchCount = start;
        VM_SetInstructionBudget(plain ? int64_t(1) << 40 : 0);
        RValue a = argument;
        RValue result = Run(code, self, {&a});
        VM_SetInstructionBudget(0);
        Window_SetDisplay(video, previous, procedure);
        std::string out = std::to_string(g_VMBranchCount - start) + " branches, " + std::to_string(pump.polls) +
                          " times the messages, " + std::to_string(uint32_t(result.kind)) + ":" +
                          std::to_string(result.flags) + ":";
        if (result.Is(ValueKind::String))
            out += result.GetString() ? result.GetString() : "<null>";
        else
            out += std::to_string(result.v64);
        result.Free();
        a.Free();
        return out;
    }
};

// The value arithmetic and comparisons of the fused forms.
const char* const ops[] = {"add", "sub", "mul", "div", "mod"};
const char* const comparisons[] = {"lt", "le", "eq", "ne", "ge", "gt"};

RValue Int64(int64_t v)
{
    RValue r;
    r.v64 = v;
    r.kind = KindWord(ValueKind::Int64);
    return r;
}

RValue Bool(bool b)
{
    RValue r;
    r.val = b ? 1.0 : 0.0;
    r.kind = KindWord(ValueKind::Bool);
    return r;
}

// A script of one argument: a constant run on the argument, a local and the stack, each comparison kind with both
// branches, and the local updated in place; the result sums what each step gave.
std::string Program(const char* op, const char* comparison, const char* branch, int k)
{
    const std::string K = std::to_string(k);
    return std::string() +
           // local.a = argument0 op k (the argument form)
           "push.v arg.argument0\npush.e " + K + "\nconv.i.v\n" + op + ".v.v\npop.v.v local.a\n" +
           // local.a = local.a op k, in place
           "push.v local.a\npush.e " + K + "\nconv.i.v\n" + op + ".v.v\npop.v.v local.a\n" +
           // local.b = local.a op k (the local form), then (local.b op k) on the stack form
           "push.v local.a\npush.e " + K + "\nconv.i.v\n" + op + ".v.v\npop.v.v local.b\n" + "push.v local.b\npush.e " +
           K + "\nconv.i.v\n" + op + ".v.v\npush.e " + K + "\nconv.i.v\n" + op + ".v.v\npop.v.v local.c\n" +
           // comparisons of the argument, a local, the stack and two values with a constant and with each other
           "push.v arg.argument0\npush.e " + K + "\nconv.i.v\nset.v.v " + comparison + "\n" + branch + " l1\n" +
           "push.v local.c\npush.e 1\nconv.i.v\nadd.v.v\npop.v.v local.c\n" + "l1:\n" + "push.v local.a\npush.e " + K +
           "\nconv.i.v\nset.v.v " + comparison + "\n" + branch + " l2\n" +
           "push.v local.c\npush.e 10\nconv.i.v\nadd.v.v\npop.v.v local.c\n" + "l2:\n" +
           "push.v local.b\npush.e 0\nconv.i.v\nadd.v.v\npush.e " + K + "\nconv.i.v\nset.v.v " + comparison + "\n" +
           branch + " l3\n" + "push.v local.c\npush.e 100\nconv.i.v\nadd.v.v\npop.v.v local.c\n" + "l3:\n" +
           "push.v local.a\npush.v arg.argument0\nset.v.v " + comparison + "\n" + branch + " l4\n" +
           "push.v local.c\npush.e 1000\nconv.i.v\nadd.v.v\npop.v.v local.c\n" + "l4:\n" +
           // the result: a + b + c + the constant made a value alone
           "push.v local.a\npush.v local.b\nadd.v.v\npush.v local.c\nadd.v.v\npush.e " + K +
           "\nconv.i.v\nadd.v.v\nret.v\n";
}

TEST_F(FusedTest, RunsGiveWhatThePlainHandlersGive)
{
    const char* branches[] = {"bt", "bf"};
    const int constants[] = {3, -2, 7};
    std::vector<std::pair<std::string, int32_t>> codes;
    for (const char* op : ops)
        for (const char* comparison : comparisons)
            for (const char* branch : branches)
                for (int k : constants)
                {
                    const std::string name =
                        std::string(op) + "_" + comparison + "_" + branch + "_" + std::to_string(k);
                    codes.push_back({name, Script(name, Program(op, comparison, branch, k), 1, 3)});
                }
    ASSERT_EQ(Load(), "");
    const double inf = std::numeric_limits<double>::infinity();
    const RValue arguments[] = {RValue(0.0),  RValue(-0.0),  RValue(3.0),   RValue(3.000001), RValue(-2.0),
                                RValue(7.5),  RValue(-7.25), RValue(1e300), RValue(inf),      RValue(-inf),
                                RValue(9e18), Int64(3),      Int64(-9),     Bool(true),       Bool(false)};
    for (const auto& [name, code] : codes)
        for (const RValue& argument : arguments)
        {
            SCOPED_TRACE(name + " " + std::to_string(argument.val) + " kind " + std::to_string(argument.kind));
            EXPECT_EQ(Outcome(code, nullptr, argument, false), Outcome(code, nullptr, argument, true));
        }
}

// The same over two variables of self (a struct's members): self.a op= self.b, self.a op= k, self.a compared with k.
TEST_F(FusedTest, RunsOverSelfGiveWhatThePlainHandlersGive)
{
    std::vector<std::pair<std::string, int32_t>> codes;
    for (const char* op : ops)
        for (const char* comparison : comparisons)
            for (const char* branch : {"bt", "bf"})
            {
                const std::string o = op, name = o + "_" + comparison + "_" + branch;
                codes.push_back(
                    {name, Code(name, "push.v self.a\npush.v self.b\n" + o + ".v.v\npop.v.v self.a\n" +
                                          "push.v self.a\npush.e 3\nconv.i.v\n" + o + ".v.v\npop.v.v self.a\n" +
                                          "push.v self.a\npush.e 2\nconv.i.v\nset.v.v " + comparison + "\n" + branch +
                                          " l1\npush.v self.b\npush.e 1\nconv.i.v\nadd.v.v\n" +
                                          "pop.v.v self.b\nl1:\npush.v self.a\npush.v self.b\nadd.v.v\nret.v\n")});
            }
    ASSERT_EQ(Load(), "");
    QoObjectBase* s = Struct_New();
    GC_PushCurrentOwner(g_pGlobalObject);
    const int32_t a = Variable_FindOrAddMember(s, "a"), b = Variable_FindOrAddMember(s, "b");
    const RValue values[] = {RValue(0.0), RValue(-0.0),  RValue(2.0), RValue(2.000001), RValue(-7.5),
                             RValue(5.0), RValue(1e300), Int64(4),    Bool(true)};
    for (const auto& [name, code] : codes)
        for (const RValue& left : values)
            for (const RValue& right : values)
            {
                // A zero right side of mod is a fatal error either way.
                if (name.rfind("mod", 0) == 0 && std::fabs(right.val) < 1e-10 && !right.Is(ValueKind::Int64)) continue;
                std::string outcomes[2];
                for (bool plain : {false, true})
                {
                    Variable_SetOnObject(s, a, ARRAY_INDEX_NONE, &left);
                    Variable_SetOnObject(s, b, ARRAY_INDEX_NONE, &right);
                    outcomes[plain] = Outcome(code, s, RValue(0.0), plain);
                }
                SCOPED_TRACE(name + " " + std::to_string(left.val) + " " + std::to_string(right.val));
                EXPECT_EQ(outcomes[0], outcomes[1]);
            }
    GC_PopCurrentOwner();
}

// Strings compared with a constant and with each other go the plain way: the same outcome.
TEST_F(FusedTest, StringsTakeThePlainHandlers)
{
    int32_t code = Script("strings",
                          "push.v arg.argument0\npop.v.v local.a\npush.e 0\nconv.i.v\npop.v.v local.c\n"
                          "push.v arg.argument0\npush.e 3\nconv.i.v\nset.v.v eq\nbt l1\n"
                          "push.v local.c\npush.e 1\nconv.i.v\nadd.v.v\npop.v.v local.c\nl1:\n"
                          "push.v local.a\npush.e 3\nconv.i.v\nset.v.v ne\nbf l2\n"
                          "push.v local.c\npush.e 10\nconv.i.v\nadd.v.v\npop.v.v local.c\nl2:\n"
                          "push.v local.a\npush.v arg.argument0\nset.v.v eq\nbf l3\n"
                          "push.v local.c\npush.e 100\nconv.i.v\nadd.v.v\npop.v.v local.c\nl3:\n"
                          "push.v local.c\nret.v\n",
                          1, 2);
    ASSERT_EQ(Load(), "");
    RValue text;
    text.InitString("ab");
    EXPECT_EQ(Outcome(code, nullptr, text, false), Outcome(code, nullptr, text, true));
    EXPECT_EQ(Outcome(code, nullptr, text, false), Outcome(code, nullptr, RValue(111.0), true));
    text.Free();
}

// A recursive script with its argument compared and reduced by constants, and a loop over locals, give their sums.
TEST_F(FusedTest, FibonacciAndALoopOverLocals)
{
    int32_t fib = Script("fib",
                         "push.v arg.argument0\npush.e 2\nconv.i.v\nset.v.v lt\nbf recurse\npush.v arg.argument0\n"
                         "ret.v\nrecurse:\npush.v arg.argument0\npush.e 1\nconv.i.v\nsub.v.v\ncall.i fib 1\n"
                         "push.v arg.argument0\npush.e 2\nconv.i.v\nsub.v.v\ncall.i fib 1\nadd.v.v\nret.v\n",
                         1);
    int32_t loop = Script("loop",
                          "push.e 0\nconv.i.v\npop.v.v local.sum\npush.e 0\nconv.i.v\npop.v.v local.i\ntop:\n"
                          "push.v local.i\npush.v arg.argument0\nset.v.v lt\nbf done\npush.v local.sum\n"
                          "push.v local.i\npush.e 7\nconv.i.v\nmod.v.v\nadd.v.v\npop.v.v local.sum\npush.v local.i\n"
                          "push.e 1\nconv.i.v\nadd.v.v\npop.v.v local.i\nb top\ndone:\npush.v local.sum\nret.v\n",
                          1, 2);
    ASSERT_EQ(Load(), "");
    for (bool plain : {false, true})
    {
        EXPECT_EQ(Outcome(fib, nullptr, RValue(15.0), plain), Outcome(fib, nullptr, RValue(15.0), !plain));
        VM_SetInstructionBudget(plain ? int64_t(1) << 40 : 0);
        RValue n(15.0), m(1000.0);
        EXPECT_EQ(Run(fib, nullptr, {&n}).val, 610.0);
        // 142 whole weeks of 0 + 1 + ... + 6, then 0 to 5.
        EXPECT_EQ(Run(loop, nullptr, {&m}).val, 142 * 21.0 + 15.0);
        VM_SetInstructionBudget(0);
    }
}

// An argument or local returned at once: from the run's own code and from a call, with a number (the fused form),
// other kinds and a missing argument (the plain handlers); the caller goes on with its own arguments.
TEST_F(FusedTest, AVariableReturnedAtOnce)
{
    int32_t argument = Script("ret_arg", "push.v arg.argument0\nret.v\n", 1);
    int32_t local = Script("ret_local", "push.v arg.argument0\npop.v.v local.a\npush.v local.a\nret.v\n", 1, 1);
    int32_t caller = Script("caller",
                            "push.v arg.argument0\ncall.i ret_arg 1\npush.v arg.argument0\ncall.i ret_local 1\n"
                            "add.v.v\npush.v arg.argument0\nadd.v.v\ncall.i ret_arg 0\npopz.v\nret.v\n",
                            1);
    ASSERT_EQ(Load(), "");
    RValue text;
    text.InitString("ab");
    RValue arguments[] = {RValue(2.5), RValue(-0.0), Int64(-9), Bool(true), text};
    for (int32_t code : {argument, local, caller})
        for (const RValue& a : arguments)
        {
            SCOPED_TRACE(std::to_string(code) + " kind " + std::to_string(a.kind));
            EXPECT_EQ(Outcome(code, nullptr, a, false), Outcome(code, nullptr, a, true));
        }
    for (RValue& a : arguments)
        a.Free();
    text.Free();
    for (bool plain : {false, true})
    {
        VM_SetInstructionBudget(plain ? int64_t(1) << 40 : 0);
        RValue n(2.5);
        EXPECT_EQ(Run(argument, nullptr, {&n}).val, 2.5);
        EXPECT_EQ(Run(local, nullptr, {&n}).val, 2.5);
        EXPECT_EQ(Run(caller, nullptr, {&n}).val, 7.5);
        VM_SetInstructionBudget(0);
    }
}

// An early return after a comparison with a constant ("if (a < 3) return b"), b the compared variable itself or
// another one (an undefined argument, a local holding text), with and without a value of its own beneath, run alone
// and called by a script: what the plain handlers give.
TEST_F(FusedTest, AnEarlyReturnAfterAComparison)
{
    struct Form
    {
        const char* name;
        const char* start; // before the comparison
        const char* compared;
        const char* returned;
        uint16_t arguments, locals;
    };
    const Form forms[] = {
        // Without local variables (the flag of the argument word's bit 15): the short call and return.
        {"arg", "", "arg.argument0", "arg.argument0", 1 | (4 << 13), 0},
        {"arg_beneath", "push.e 9\nconv.i.v\n", "arg.argument0", "arg.argument0", 1 | (4 << 13), 0},
        {"arg_undefined", "", "arg.argument0", "arg.argument1", 2, 0},
        {"local", "push.v arg.argument0\npop.v.v local.a\n", "local.a", "local.a", 1, 1},
        {"local_text", "push.v arg.argument0\npop.v.v local.a\npush.s \"t\"\nconv.s.v\npop.v.v local.b\n", "local.a",
         "local.b", 1, 2},
    };
    std::vector<std::pair<std::string, int32_t>> codes;
    for (const Form& form : forms)
        for (const char* comparison : comparisons)
            for (const char* branch : {"bt", "bf"})
            {
                const std::string name = std::string(form.name) + "_" + comparison + "_" + branch;
                codes.push_back({name, Script(name,
                                              std::string(form.start) + "push.v " + form.compared +
                                                  "\npush.e 3\nconv.i.v\nset.v.v " + comparison + "\n" + branch +
                                                  " later\npush.v " + form.returned +
                                                  "\nret.v\nlater:\npush.e 100\nconv.i.v\nret.v\n",
                                              form.arguments, form.locals)});
                codes.push_back({"call_" + name,
                                 Script("call_" + name, "push.v arg.argument0\ncall.i " + name + " 1\nret.v\n", 1)});
            }
    ASSERT_EQ(Load(), "");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const RValue arguments[] = {RValue(0.0),  RValue(2.5), RValue(3.0), RValue(3.5),
                                RValue(-0.0), RValue(nan), Int64(2),    Bool(true)};
    for (const auto& [name, code] : codes)
        for (const RValue& a : arguments)
        {
            SCOPED_TRACE(name + " " + std::to_string(a.val) + " kind " + std::to_string(a.kind));
            EXPECT_EQ(Outcome(code, nullptr, a, false), Outcome(code, nullptr, a, true));
        }
    RValue two(2.0);
    EXPECT_EQ(Run(codes[1].second, nullptr, {&two}).val, 100.0); // call_arg_lt_bt: 2 < 3 jumps to 100
    EXPECT_EQ(Run(codes[3].second, nullptr, {&two}).val, 2.0);   // call_arg_lt_bf: returns 2
}

// Arithmetic returned at once: each operator over numbers (the fused form) and over other kinds (the plain handlers),
// from the run's own code and from a call.
TEST_F(FusedTest, ArithmeticReturnedAtOnce)
{
    const char* ops[] = {"add", "sub", "mul", "div", "mod"};
    std::vector<int32_t> codes;
    for (const char* op : ops)
        codes.push_back(
            Script(std::string("ret_") + op,
                   std::string("push.v arg.argument0\npush.v arg.argument0\npush.e 3\nconv.i.v\nadd.v.v\n") + op +
                       ".v.v\nret.v\n",
                   1));
    int32_t caller = Script("caller",
                            "push.v arg.argument0\ncall.i ret_sub 1\npush.v arg.argument0\ncall.i ret_mul 1\n"
                            "push.v arg.argument0\nadd.v.v\nret.v\n",
                            1);
    codes.push_back(caller);
    int32_t twice = Script("twice", "push.v arg.argument0\npush.v arg.argument0\nadd.v.v\nret.v\n", 1);
    ASSERT_EQ(Load(), "");
    const RValue arguments[] = {RValue(2.5), RValue(-7.25), RValue(-0.0), Int64(-9), Bool(true)};
    for (int32_t code : codes)
        for (const RValue& a : arguments)
        {
            SCOPED_TRACE(std::to_string(code) + " " + std::to_string(a.val) + " kind " + std::to_string(a.kind));
            EXPECT_EQ(Outcome(code, nullptr, a, false), Outcome(code, nullptr, a, true));
        }
    RValue text;
    text.InitString("ab");
    EXPECT_EQ(Outcome(twice, nullptr, text, false), Outcome(twice, nullptr, text, true));
    RValue joined = Run(twice, nullptr, {&text});
    ASSERT_TRUE(joined.Is(ValueKind::String));
    EXPECT_STREQ(joined.GetString(), "abab");
    joined.Free();
    text.Free();
    for (bool plain : {false, true})
    {
        VM_SetInstructionBudget(plain ? int64_t(1) << 40 : 0);
        RValue n(2.5);
        // add's 2.5 + 5.5, mod's 2.5 % 5.5; the caller returns mul's 13.75 + 2.5 with sub's -3 left under it (the
        // plain return releases it).
        EXPECT_EQ(Run(codes[0], nullptr, {&n}).val, 8.0);
        EXPECT_EQ(Run(codes[4], nullptr, {&n}).val, 2.5);
        EXPECT_EQ(Run(caller, nullptr, {&n}).val, 16.25);
        VM_SetInstructionBudget(0);
    }
}

// Self's numbers read and written through the remembered member-block entry or the struct's own member; a member
// holding a string, and one made after the first runs, take the general way.
TEST_F(FusedTest, SelfMembersOfStructsAndInstances)
{
    int32_t step = Code("step", "push.v self.x\npush.v self.hspeed\nadd.v.v\npop.v.v self.x\n"
                                "push.v self.alarm0\npush.e 0\nconv.i.v\nset.v.v gt\nbf done\n"
                                "push.v self.alarm0\npush.e 1\nconv.i.v\nsub.v.v\npop.v.v self.alarm0\ndone:\nexit.i");
    ASSERT_EQ(Load(), "");
    QoObjectBase* s = Struct_New();
    GC_PushCurrentOwner(g_pGlobalObject);
    auto set = [&](const char* name, const RValue& v)
    { Variable_SetOnObject(s, Variable_FindOrAddMember(s, name), ARRAY_INDEX_NONE, &v); };
    auto get = [&](const char* name)
    {
        RValue out;
        Variable_GetOnObject(s, Variable_FindOrAddMember(s, name), ARRAY_INDEX_NONE, &out, false, false);
        return out;
    };
    set("x", RValue(1.0));
    set("hspeed", RValue(2.5));
    set("alarm0", RValue(2.0));
    for (int i = 0; i < 3; ++i)
        Run(step, s);
    EXPECT_EQ(get("x").val, 8.5);
    EXPECT_EQ(get("alarm0").val, 0.0);
    RValue text;
    text.InitString("a");
    set("x", text);
    text.Free();
    RValue empty;
    empty.InitString("");
    set("hspeed", empty);
    empty.Free();
    Run(step, s);
    RValue x = get("x");
    ASSERT_TRUE(x.Is(ValueKind::String));
    EXPECT_STREQ(x.GetString(), "a");
    x.Free();
    GC_PopCurrentOwner();
}

} // namespace

namespace
{

// Two variables compared and branched on (argument and local on either side), arithmetic of two values stored into a
// local, and a local stepped before an unconditional branch, for each operator and comparison.
TEST_F(FusedTest, VariablePairsAndStoresGiveWhatThePlainHandlersGive)
{
    std::vector<std::pair<std::string, int32_t>> codes;
    for (const char* op : ops)
        for (const char* comparison : comparisons)
            for (const char* branch : {"bt", "bf"})
            {
                const std::string o = op, c = comparison, b = branch, name = o + "_" + c + "_" + b;
                const std::string compare = "set.v.v " + c + "\n" + b + " ";
                codes.push_back(
                    {name,
                     Script(name,
                            "push.v arg.argument0\npush.e 2\nconv.i.v\nmul.v.v\npop.v.v local.a\n"
                            "push.e 5\nconv.i.v\npop.v.v local.b\n"
                            "push.v local.a\npush.v arg.argument0\n" +
                                compare + "l1\npush.v local.b\npush.e 1\nconv.i.v\nadd.v.v\npop.v.v local.b\nl1:\n" +
                                "push.v arg.argument0\npush.v local.b\n" + compare +
                                "l2\npush.v local.b\npush.e 10\nconv.i.v\nadd.v.v\npop.v.v local.b\nl2:\n" +
                                "push.v local.a\npush.v local.b\n" + compare +
                                "l3\npush.v local.b\npush.e 100\nconv.i.v\nadd.v.v\npop.v.v local.b\nl3:\n" +
                                "push.v arg.argument0\npush.v arg.argument0\n" + compare +
                                "l4\npush.v local.b\npush.e 1000\nconv.i.v\nadd.v.v\npop.v.v local.b\nl4:\n" +
                                // b is 5 or more here: mod never takes a zero right side.
                                "push.v local.a\npush.v local.b\n" + o + ".v.v\npop.v.v local.c\n" +
                                "push.v local.c\npush.v local.b\n" + o + ".v.v\npop.v.v local.c\n" +
                                "push.v local.b\npush.e 3\nconv.i.v\n" + o + ".v.v\npop.v.v local.b\nb l5\n" +
                                "push.e 7\nconv.i.v\npop.v.v local.b\nl5:\n" +
                                "push.v local.a\npush.v local.b\nadd.v.v\npush.v local.c\nadd.v.v\nret.v\n",
                            1, 3)});
            }
    ASSERT_EQ(Load(), "");
    const double inf = std::numeric_limits<double>::infinity();
    const RValue arguments[] = {RValue(0.0), RValue(-0.0), RValue(2.5),      RValue(5.0), RValue(-7.25), RValue(1e300),
                                RValue(inf), RValue(-inf), RValue(5.000001), Int64(3),    Int64(-9),     Bool(true)};
    for (const auto& [name, code] : codes)
        for (const RValue& argument : arguments)
        {
            SCOPED_TRACE(name + " " + std::to_string(argument.val) + " kind " + std::to_string(argument.kind));
            EXPECT_EQ(Outcome(code, nullptr, argument, false), Outcome(code, nullptr, argument, true));
        }
    // One worked case: argument 2.5 with lt and bt: a = 5, 5 < 2.5 fails (b 6), 2.5 < 6 jumps, 5 < 6 jumps,
    // 2.5 < 2.5 fails (b 1006); c = 5 + 1006 + 1006, b = 1009.
    RValue n(2.5);
    for (bool plain : {false, true})
    {
        VM_SetInstructionBudget(plain ? int64_t(1) << 40 : 0);
        EXPECT_EQ(Run(codes[0].second, nullptr, {&n}).val, 5.0 + 1009.0 + 2017.0);
        VM_SetInstructionBudget(0);
    }
}

// The same local read and written by one instruction in maps of other sizes and orders: each call's locals are made
// on one of two roads (two locals, or twenty others first, which grows the map), so the slot an instruction found in
// one call's map is another member's, or past the end, in the next call's.
TEST_F(FusedTest, LocalsFoundInEachCallsOwnMap)
{
    std::string many;
    for (int i = 0; i < 20; ++i)
        many += "push.e " + std::to_string(100 + i) + "\nconv.i.v\npop.v.v local.f" + std::to_string(i) + "\n";
    int32_t code = Script("two_roads",
                          "push.v arg.argument0\npush.e 0\nconv.i.v\nset.v.v eq\nbt few\n" + many +
                              "few:\npush.v arg.argument0\npop.v.v local.a\npush.e 7\nconv.i.v\npop.v.v local.b\n"
                              // a = a * 10 + b, read and written in place, then a + b returned
                              "push.v local.a\npush.e 10\nconv.i.v\nmul.v.v\npush.v local.b\nadd.v.v\n"
                              "pop.v.v local.a\npush.v local.a\npush.v local.b\nadd.v.v\nret.v\n",
                          1, 22);
    ASSERT_EQ(Load(), "");
    for (bool plain : {false, true})
    {
        VM_SetInstructionBudget(plain ? int64_t(1) << 40 : 0);
        for (double road : {0.0, 1.0, 0.0, 2.0, 0.0, 3.0})
        {
            SCOPED_TRACE(std::to_string(road));
            RValue n(road);
            EXPECT_EQ(Run(code, nullptr, {&n}).val, road * 10 + 7 + 7);
        }
        VM_SetInstructionBudget(0);
    }
}

// A recursive script whose every call keeps its own locals, read after the call it makes returns: 2n + 2(n-1) + ...
// + 0 = n(n + 1); and the same through a script exception thrown from the deepest call and caught one call up, after
// which the catching call reads its own locals and calls again.
TEST_F(FusedTest, RecursionKeepsEachCallsLocals)
{
    int32_t sum = Script("sum",
                         "push.v arg.argument0\npush.e 2\nconv.i.v\nmul.v.v\npop.v.v local.k\n"
                         "push.e 0\nconv.i.v\npop.v.v local.r\n"
                         "push.v arg.argument0\npush.e 0\nconv.i.v\nset.v.v gt\nbf leaf\n"
                         "push.v arg.argument0\npush.e 1\nconv.i.v\nsub.v.v\ncall.i sum 1\npop.v.v local.r\n"
                         "leaf:\npush.v local.r\npush.v local.k\nadd.v.v\nret.v\n",
                         1, 2);
    Script("deep",
           "push.v arg.argument0\npop.v.v local.k\npush.v local.k\ncall.i @@throw@@ 1\n"
           "popz.v\nexit.i",
           1, 1);
    // catcher(n): k = n; try { deep(k + 1) } catch (e) { r = e + k }; return r + k + sum(k)
    int32_t catcher = Script("catcher", R"(
        push.v arg.argument0
        pop.v.v local.k
        push.i -1
        conv.i.v
        push.i @caught
        conv.i.v
        call.i @@try_hook@@ 2
        popz.v
        push.v local.k
        push.e 1
        conv.i.v
        add.v.v
        call.i deep 1
        popz.v
        push.e 0
        conv.i.v
        ret.v
    caught:
        push.v local.k
        add.v.v
        pop.v.v local.r
        call.i @@finish_catch@@ 0
        popz.v
        push.v local.r
        push.v local.k
        add.v.v
        push.v local.k
        call.i sum 1
        add.v.v
        ret.v
    )",
                             1, 2);
    ASSERT_EQ(Load(), "");
    for (bool plain : {false, true})
    {
        VM_SetInstructionBudget(plain ? int64_t(1) << 40 : 0);
        RValue n(10.0), m(4.0);
        EXPECT_EQ(Run(sum, nullptr, {&n}).val, 110.0);
        // (4 + 1) + 4 caught, + 4, + sum(4) = 20
        EXPECT_EQ(Run(catcher, nullptr, {&m}).val, 5.0 + 4.0 + 4.0 + 20.0);
        EXPECT_FALSE(g_ExceptionPending);
        EXPECT_FALSE(g_ExceptionUnwinding);
        EXPECT_EQ(Run(sum, nullptr, {&m}).val, 20.0);
        VM_SetInstructionBudget(0);
    }
}

} // namespace

// Counting loops (a header comparing two numbers, a body of arithmetic stored into locals, the branch back) run over
// their numbers at once where every variable they name holds one, and give what the plain handlers give: each loop
// returns each of its locals, over numbers, other kinds and edge values. The loops are bounded whatever the
// argument is where it takes a part that could keep them going.
TEST_F(FusedTest, CountingLoopsGiveWhatThePlainHandlersGive)
{
    struct Loop
    {
        const char* name;
        const char* start; // before the loop
        const char* header;
        const char* body;
        std::vector<const char*> locals;
        std::vector<double> arguments; // numbers the loop ends with
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<Loop> loops = {
        // The argument is the bound of a counter stepped by 1; the remainder by a constant.
        {"bound",
         "push.e 0\nconv.i.v\npop.v.v local.s\npush.e 0\nconv.i.v\npop.v.v local.i\n",
         "push.v local.i\npush.v arg.argument0\nset.v.v lt\nbf done\n",
         "push.v local.s\npush.v local.i\npush.e 7\nconv.i.v\nmod.v.v\nadd.v.v\npop.v.v local.s\n"
         "push.v local.i\npush.e 1\nconv.i.v\nadd.v.v\npop.v.v local.i\n",
         {"s", "i"},
         {0.0, -0.0, 10.0, -20.0, 2.5, 3.000001, 2.9999999, 5000.0, nan, -inf}},
        // The argument is the start of a counter stepped down by 3 to a constant, left by bt: remainders of negative
        // numbers (-0), multiplication and division.
        {"down",
         "push.e 1\nconv.i.v\npop.v.v local.s\npush.v arg.argument0\npop.v.v local.i\n",
         "push.v local.i\npush.e -30\nconv.i.v\nset.v.v le\nbt done\n",
         "push.v local.s\npush.v local.i\npush.e 4\nconv.i.v\nmod.v.v\nadd.v.v\npush.e 3\nconv.i.v\nmul.v.v\n"
         "push.e 2\nconv.i.v\ndiv.v.v\npop.v.v local.s\npush.v local.i\npush.e 3\nconv.i.v\nsub.v.v\npop.v.v local.i\n",
         {"s", "i"},
         {0.0, -0.0, 10.0, -20.0, -30.0, 2.5, 7.25, 3.000001, -29.999999, 60.5}},
        // The argument is the start of a sum over a local bound; the counter changed inside the body as well.
        {"changed",
         "push.v arg.argument0\npop.v.v local.s\npush.e 0\nconv.i.v\npop.v.v local.i\npush.e 900\nconv.i.v\n"
         "pop.v.v local.n\n",
         "push.v local.i\npush.v local.n\nset.v.v lt\nbf done\n",
         "push.v local.i\npush.v local.i\nadd.v.v\npop.v.v local.i\npush.v local.s\npush.v local.i\nsub.v.v\n"
         "pop.v.v local.s\npush.v local.i\npush.e 1\nconv.i.v\nadd.v.v\npop.v.v local.i\n",
         {"s", "i", "n"},
         {0.0, -0.0, 1e300, -1e300, inf, -inf, nan, 2.5}},
        // Remainders of whole numbers on both sides of 2^32 (the loop's own remainder below it), of negative ones,
        // by 1, by the most negative constant and by one whose reciprocal is far from exact, up to where doubles no
        // longer count by 1, and past 2^63.
        {"remainders",
         "push.e 0\nconv.i.v\npop.v.v local.s\npush.v arg.argument0\npop.v.v local.i\npush.v arg.argument0\n"
         "push.e 12\nconv.i.v\nadd.v.v\npop.v.v local.n\n",
         "push.v local.i\npush.v local.n\nset.v.v lt\nbf done\n",
         "push.v local.s\npush.v local.i\npush.e 7\nconv.i.v\nmod.v.v\nadd.v.v\npop.v.v local.s\n"
         "push.v local.i\npush.e 1\nconv.i.v\nadd.v.v\npop.v.v local.i\n",
         {"s", "i"},
         {4294967290.0, -4294967300.0, -6.0, 2147483640.0, 9007199254740980.0, 1e19, -1e19, 2.5}},
        {"remainders_by_many",
         "push.e 0\nconv.i.v\npop.v.v local.s\npush.v arg.argument0\npop.v.v local.i\npush.v arg.argument0\n"
         "push.e 12\nconv.i.v\nadd.v.v\npop.v.v local.n\n",
         "push.v local.i\npush.v local.n\nset.v.v lt\nbf done\n",
         "push.v local.s\npush.v local.i\npush.e 1\nconv.i.v\nmod.v.v\nadd.v.v\npush.v local.i\npush.e -32768\n"
         "conv.i.v\nmod.v.v\nadd.v.v\npush.v local.i\npush.e 32767\nconv.i.v\nmod.v.v\nsub.v.v\npop.v.v local.s\n"
         "push.v local.i\npush.e 1\nconv.i.v\nadd.v.v\npop.v.v local.i\n",
         {"s"},
         {4294967290.0, -4294967300.0, -6.0, 4294934520.0, 9007199254740980.0, 1e19, 2.5}},
        // A counter's old value waits on the stack while the counter is stored: read as it was.
        {"waiting",
         "push.e 0\nconv.i.v\npop.v.v local.s\npush.e 0\nconv.i.v\npop.v.v local.i\n",
         "push.v local.i\npush.v arg.argument0\nset.v.v lt\nbf done\n",
         "push.v local.i\npush.v local.i\npush.e 1\nconv.i.v\nadd.v.v\npop.v.v local.i\npush.v local.s\nadd.v.v\n"
         "pop.v.v local.s\n",
         {"s", "i"},
         {0.0, 10.0, 2.5}},
        // A local first stored inside the body (not there when the loop starts, there from its second round).
        {"new_local",
         "push.e 0\nconv.i.v\npop.v.v local.s\npush.e 0\nconv.i.v\npop.v.v local.i\n",
         "push.v local.i\npush.v arg.argument0\nset.v.v lt\nbf done\n",
         "push.v local.i\npush.e 3\nconv.i.v\nmul.v.v\npop.v.v local.t\npush.v local.s\npush.v local.t\nadd.v.v\n"
         "pop.v.v local.s\npush.v local.i\npush.e 1\nconv.i.v\nadd.v.v\npop.v.v local.i\n",
         {"s", "i", "t"},
         {1.0, 10.0, 2.5, 5000.0}},
    };
    std::vector<std::pair<std::string, int32_t>> codes;
    std::vector<const Loop*> of;
    for (const Loop& loop : loops)
        for (const char* local : loop.locals)
        {
            const std::string name = std::string(loop.name) + "_" + local;
            codes.push_back({name, Script(name,
                                          std::string(loop.start) + "top:\n" + loop.header + loop.body +
                                              "b top\ndone:\npush.v local." + local + "\nret.v\n",
                                          1, 4)});
            of.push_back(&loop);
        }
    ASSERT_EQ(Load(), "");
    for (size_t c = 0; c < codes.size(); ++c)
    {
        std::vector<RValue> arguments;
        for (double a : of[c]->arguments)
            arguments.push_back(RValue(a));
        // Other kinds in the argument take the plain handlers for as long as a variable holds one.
        if (std::string(of[c]->name) == "changed" || std::string(of[c]->name) == "bound")
            for (const RValue& other : {Int64(12), Bool(true)})
                arguments.push_back(other);
        for (const RValue& argument : arguments)
        {
            SCOPED_TRACE(codes[c].first + " " + std::to_string(argument.val) + " kind " +
                         std::to_string(argument.kind));
            EXPECT_EQ(Outcome(codes[c].second, nullptr, argument, false),
                      Outcome(codes[c].second, nullptr, argument, true));
        }
    }
}

// A call of a script with a variable and a constant's arithmetic as its argument (f(n - 1)): made at once by the
// fused form where the variable holds a number, by the plain handlers otherwise; the callee sees its argument (a
// callee of two arguments gets the second padded), and the caller goes on with its own variables after the call.
TEST_F(FusedTest, ACallWithAVariableAndAConstantAsItsArgument)
{
    // Declared with two arguments: the call's one is padded with an undefined second.
    Script("callee", "push.v arg.argument0\npush.e 2\nconv.i.v\nmul.v.v\nret.v\n", 2);
    Script("callee1", "push.v arg.argument0\npush.e 3\nconv.i.v\nsub.v.v\nret.v\n", 1);
    std::vector<std::pair<std::string, int32_t>> codes;
    for (const char* op : ops)
        for (const char* callee : {"callee", "callee1"})
            for (const char* source : {"arg.argument0", "local.a"})
            {
                const std::string name = std::string(op) + "_" + callee + "_" + source;
                codes.push_back({name, Script(name,
                                              std::string("push.v arg.argument0\npop.v.v local.a\npush.v ") + source +
                                                  "\npush.e 3\nconv.i.v\n" + op + ".v.v\ncall.i " + callee +
                                                  " 1\npush.v " + source + "\nadd.v.v\nret.v\n",
                                              1, 1)});
            }
    ASSERT_EQ(Load(), "");
    const RValue arguments[] = {RValue(0.0),   RValue(-0.0), RValue(7.5), RValue(-4.0),
                                RValue(1e300), Int64(-9),    Bool(true)};
    for (const auto& [name, code] : codes)
        for (const RValue& a : arguments)
        {
            SCOPED_TRACE(name + " " + std::to_string(a.val) + " kind " + std::to_string(a.kind));
            EXPECT_EQ(Outcome(code, nullptr, a, false), Outcome(code, nullptr, a, true));
        }
    RValue n(7.5);
    EXPECT_EQ(Run(codes[2].second, nullptr, {&n}).val, (7.5 + 3) - 3 + 7.5); // add_callee1_arg.argument0
}

// An error raised by a plain instruction that runs after fused steps, after a call and a return made by them, and
// inside the callee, is reported at that instruction of the code that runs it, with the fused forms as with the
// plain handlers; the run goes on to its result.
TEST_F(FusedTest, AnErrorAfterFusedStepsIsReportedAtItsInstruction)
{
    // The comparison's branch is taken (fused) to a built-in that fails at byte 68, then f returns its argument - 1.
    Script("f",
           "push.v arg.argument0\npush.e 2\nconv.i.v\nset.v.v lt\nbf big\npush.v arg.argument0\nret.v\nbig:\n"
           "push.d 0\nconv.d.v\npush.d 5\nconv.d.v\ncall.i array_get 2\npopz.v\n"
           "push.v arg.argument0\npush.e 1\nconv.i.v\nsub.v.v\nret.v\n",
           1);
    // f(5) called by a fused step, 1 added by another, then the built-in fails at byte 60.
    const int32_t main = Code("main", "push.e 5\nconv.i.v\ncall.i f 1\npush.e 1\nconv.i.v\nadd.v.v\n"
                                      "push.d 0\nconv.d.v\npush.d 5\nconv.d.v\ncall.i array_get 2\npopz.v\nret.v\n");
    ASSERT_EQ(Load(), "");
    static std::vector<std::string> s_at;
    auto previous = Error_SetHandler(
        [](const char*)
        {
            const char* name = nullptr;
            int32_t position = -1;
            ASSERT_TRUE(VM_CodeLocation(&name, &position));
            s_at.push_back(std::string(name ? name : "") + " +" + std::to_string(position));
        });
    for (bool plain : {false, true})
    {
        SCOPED_TRACE(plain ? "plain handlers" : "fused forms");
        s_at.clear();
        VM_SetInstructionBudget(plain ? int64_t(1) << 40 : 0);
        EXPECT_EQ(Run(main).val, 5.0);
        VM_SetInstructionBudget(0);
        EXPECT_EQ(s_at, (std::vector<std::string>{"pwl_Script_f +68", "main +60"}));
    }
    Error_SetHandler(previous);
}

// Code whose last instruction is a fused step's, or whose branch leads to its end: the run ends there, a called script
// giving its caller 0, with the fused forms as with the plain handlers.
TEST_F(FusedTest, FusedStepsThatReachTheEndOfTheCode)
{
    Script("off_end", "push.v arg.argument0\npush.e 2\nconv.i.v\nmul.v.v\n", 1);
    const struct
    {
        const char* name;
        const char* text;
        double result; // for the argument 3 (NaN: no result)
    } cases[] = {
        {"ends_in_arithmetic", "push.v arg.argument0\npush.e 1\nconv.i.v\nadd.v.v\n", 4},
        {"callee_runs_off_its_end", "push.v arg.argument0\ncall.i off_end 1\npush.e 5\nconv.i.v\nadd.v.v\nret.v\n", 5},
        {"branches_to_the_end",
         "push.v arg.argument0\npush.e 0\nconv.i.v\nset.v.v le\nbf end\npush.e 7\nconv.i.v\nend:\n",
         std::numeric_limits<double>::quiet_NaN()},
    };
    std::vector<int32_t> codes;
    for (const auto& c : cases)
        codes.push_back(Code(c.name, c.text, 1));
    ASSERT_EQ(Load(), "");
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        for (double a : {3.0, -1.0})
            EXPECT_EQ(Outcome(codes[i], nullptr, RValue(a), false), Outcome(codes[i], nullptr, RValue(a), true));
        RValue three(3.0);
        RValue result = Run(codes[i], nullptr, {&three});
        if (std::isnan(cases[i].result))
            EXPECT_TRUE(result.Is(ValueKind::Undefined));
        else
            EXPECT_EQ(result.val, cases[i].result);
        result.Free();
    }
}

// A call keeps what it found of its script only while the script and its code stay what they were: rebound to other
// code between runs, the call enters that code; with the script table emptied (the old code freed), the call reports
// the missing script and runs nothing of it. The same through the fused calls and the plain call handler.
TEST_F(FusedTest, ACallFindsItsScriptAnewAfterTheScriptChanges)
{
    // Neither declares local variables (bit 2 of the flags over the argument count): calls of them take the quick way.
    const uint16_t oneArgumentNoLocals = 1 | (4 << 13);
    Script("f", "push.v arg.argument0\npush.e 1\nconv.i.v\nadd.v.v\nret.v\n", oneArgumentNoLocals);
    const int32_t times10 =
        Script("g", "push.v arg.argument0\npush.e 10\nconv.i.v\nmul.v.v\nret.v\n", oneArgumentNoLocals);
    // f(n - 1) + f(n): a call made by the argument-minus-constant step, one by the call step after a push.
    const int32_t main = Code("main",
                              "push.v arg.argument0\npush.e 1\nconv.i.v\nsub.v.v\ncall.i f 1\n"
                              "push.v arg.argument0\ncall.i f 1\nadd.v.v\nret.v\n",
                              1);
    ASSERT_EQ(Load(), "");
    auto previous = Error_SetHandler([](const char* message) { ADD_FAILURE() << message; });
    const int32_t f = Script_FindIdByName("f") - FUNCTION_ID_SCRIPT_BASE;
    ASSERT_GE(f, 0);
    for (bool plain : {false, true})
    {
        SCOPED_TRACE(plain ? "plain handlers" : "fused forms");
        VM_SetInstructionBudget(plain ? int64_t(1) << 40 : 0);
        RValue five(5.0);
        EXPECT_EQ(Run(main, nullptr, {&five}).val, 4 + 1 + 5 + 1.0);
        EXPECT_EQ(Run(main, nullptr, {&five}).val, 4 + 1 + 5 + 1.0);
        // f's entry now runs g's code.
        CScript* script = Script_Get(f);
        const int32_t own = script->codeIndex;
        script->codeIndex = times10;
        ASSERT_TRUE(script->Bind());
        EXPECT_EQ(Run(main, nullptr, {&five}).val, 40 + 50.0);
        EXPECT_EQ(Run(main, nullptr, {&five}).val, 40 + 50.0);
        script->codeIndex = own;
        ASSERT_TRUE(script->Bind());
        EXPECT_EQ(Run(main, nullptr, {&five}).val, 4 + 1 + 5 + 1.0);
        VM_SetInstructionBudget(0);
    }
    Error_SetHandler(previous);
    // Every script gone, and its code with it: the run halts at the first call (its fatal error suppressed here).
    std::vector<std::unique_ptr<CScript>> empty(static_cast<size_t>(Script_Count()));
    Script_SetTable(std::move(empty));
    for (bool plain : {false, true})
    {
        SCOPED_TRACE(plain ? "plain handlers" : "fused forms");
        ErrorSuppressScope suppressed;
        g_ErrorFlag = false;
        VM_SetInstructionBudget(plain ? int64_t(1) << 40 : 0);
        RValue five(5.0);
        RValue result = Run(main, nullptr, {&five});
        VM_SetInstructionBudget(0);
        EXPECT_TRUE(g_ErrorFlag);
        EXPECT_FALSE(result.Is(ValueKind::Real));
        result.Free();
    }
}

// Calls of none, two and three arguments into scripts without local variables (the quick call), returned from by the
// fused returns: what the plain handlers give, and a text among the arguments let go when the call returns a number.
TEST_F(FusedTest, ReturnsOfCallsOfOtherArgumentCountsLetTheirArguments)
{
    const uint16_t noLocals = 4 << 13;
    Script("ret0", "push.e 7\nconv.i.v\npush.e 2\nconv.i.v\nadd.v.v\nret.v\n", 0 | noLocals);
    Script("ret2_first", "push.v arg.argument0\nret.v\n", 2 | noLocals);
    Script("ret2_second", "push.v arg.argument1\nret.v\n", 2 | noLocals);
    Script("ret3",
           "push.v arg.argument2\npush.e 3\nconv.i.v\nset.v.v lt\nbf later\npush.v arg.argument2\nret.v\n"
           "later:\npush.e 100\nconv.i.v\nret.v\n",
           3 | noLocals);
    // Each caller returns its call's result, the caller's argument among the call's.
    const int32_t codes[] = {
        Script("call0", "call.i ret0 0\nret.v\n", 1),
        Script("call2_first", "push.v arg.argument0\npush.e 4\nconv.i.v\ncall.i ret2_first 2\nret.v\n", 1),
        Script("call2_second", "push.v arg.argument0\npush.e 4\nconv.i.v\ncall.i ret2_second 2\nret.v\n", 1),
        Script("call3", "push.v arg.argument0\npush.e 1\nconv.i.v\npush.v arg.argument0\ncall.i ret3 3\nret.v\n", 1),
    };
    ASSERT_EQ(Load(), "");
    RValue text;
    text.InitString("ab");
    RValue arguments[] = {RValue(2.5), RValue(-4.0), Int64(-9), Bool(true), text};
    const int32_t held = text.pRefString->m_refCount;
    for (int32_t code : codes)
        for (const RValue& a : arguments)
        {
            SCOPED_TRACE(std::to_string(code) + " kind " + std::to_string(a.kind));
            EXPECT_EQ(Outcome(code, nullptr, a, false), Outcome(code, nullptr, a, true));
            EXPECT_EQ(text.pRefString->m_refCount, held);
        }
    RValue n(2.5);
    EXPECT_EQ(Run(codes[0], nullptr, {&n}).val, 9.0);
    for (RValue& a : arguments)
        a.Free();
    text.Free();
}

// A number a callee's last arithmetic works out goes back however the call must return: the quick way, the full way
// when its one argument holds a text to let go, and at the bottom of the run, where it is the run's result.
TEST_F(FusedTest, ANumberWorkedOutAtAReturnGoesBackEveryWay)
{
    // Its sum of two numbers on the stack is returned by the arithmetic's own step (a constant pushed as a double
    // leaves the addition to it).
    Script("five", "push.e 2\nconv.i.v\npush.d 3\nconv.d.v\nadd.v.v\nret.v\n", 1 | (4 << 13));
    // The caller's own sum of the two calls is the run's result.
    const int32_t caller = Script(
        "calls_five", "push.v arg.argument0\ncall.i five 1\npush.v arg.argument0\ncall.i five 1\nadd.v.v\nret.v\n", 1);
    ASSERT_EQ(Load(), "");
    RValue text;
    text.InitString("gill");
    const int32_t held = text.pRefString->m_refCount;
    RValue number(2.5);
    for (RValue* a : {&number, &text})
    {
        SCOPED_TRACE(a->Is(ValueKind::String) ? "a text" : "a number");
        EXPECT_EQ(Outcome(caller, nullptr, *a, false), Outcome(caller, nullptr, *a, true));
        EXPECT_EQ(Run(caller, nullptr, {a}).val, 10.0);
        EXPECT_EQ(text.pRefString->m_refCount, held);
    }
    text.Free();
}

// The trace names every script call, also those of call instructions that found their script the quick way before it
// was switched on; switched off, it names none again.
TEST_F(FusedTest, ATraceSwitchedOnNamesTheCallsFoundBeforeIt)
{
    Script("more", "push.v arg.argument0\npush.e 1\nconv.i.v\nadd.v.v\nret.v\n", 1 | (4 << 13));
    // more(n - 1) + more(n): a call made by the argument-minus-constant step, one by the call step after a push.
    const int32_t main = Code("main",
                              "push.v arg.argument0\npush.e 1\nconv.i.v\nsub.v.v\ncall.i more 1\n"
                              "push.v arg.argument0\ncall.i more 1\nadd.v.v\nret.v\n",
                              1);
    ASSERT_EQ(Load(), "");
    RValue five(5.0);
    for (const bool traced : {false, false, true, true, false})
    {
        SCOPED_TRACE(traced ? "traced" : "not traced");
        g_CommandLine.trace = traced;
        ConsoleLines lines;
        {
            DebugConsoleScope scope(lines);
            EXPECT_EQ(Run(main, nullptr, {&five}).val, 11.0);
        }
        size_t calls = 0;
        for (size_t at = lines.text.find("script call = pwl_Script_more"); at != std::string::npos;
             at = lines.text.find("script call = pwl_Script_more", at + 1))
            ++calls;
        EXPECT_EQ(calls, traced ? 2u : 0u) << lines.text;
    }
    g_CommandLine.trace = false;
}

// A recursion deep enough that the stack grows many times under the quick calls and returns (a call's record is
// found again from where the stack moved).
TEST_F(FusedTest, DeepRecursionThroughTheQuickCalls)
{
    // sum(n) = n < 1 ? n : sum(n - 1) + n
    const int32_t sum = Script("sum",
                               "push.v arg.argument0\npush.e 1\nconv.i.v\nset.v.v lt\nbf more\npush.v arg.argument0\n"
                               "ret.v\nmore:\npush.v arg.argument0\npush.e 1\nconv.i.v\nsub.v.v\ncall.i sum 1\n"
                               "push.v arg.argument0\nadd.v.v\nret.v\n",
                               1 | (4 << 13));
    ASSERT_EQ(Load(), "");
    for (bool plain : {false, true})
    {
        SCOPED_TRACE(plain ? "plain handlers" : "fused forms");
        VM_SetInstructionBudget(plain ? int64_t(1) << 40 : 0);
        RValue deep(30000.0);
        EXPECT_EQ(Run(sum, nullptr, {&deep}).val, 30000.0 * 30001.0 / 2);
        RValue ten(10.0);
        EXPECT_EQ(Run(sum, nullptr, {&ten}).val, 55.0);
        VM_SetInstructionBudget(0);
    }
}
