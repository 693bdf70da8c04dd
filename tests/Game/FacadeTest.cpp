// The façade's own promises: with restores self and other on break and on exceptions, tolerant comparisons, values
// reached through other values, throw, the owner stack left clean by an unwinding function, and globals set by game
// code kept by a game save, arguments read by scripts without a lost reference.
#include "Buffer/IBuffer.h"
#include "Collector/GC_Collect.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Function/Function_InstanceVars.h"
#include "Instance/Instance_Main.h"
#include "Platform/MemoryManager.h"
#include "TestWorld.h"
#include "VM/VM_EventContext.h"
#include "Value/RefString.h"
#include "support/Values.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace game;

namespace
{

pwl::Var visits{"visits"}, kept_note{"kept_note"};
QoObjectBase* g_seenSelf = nullptr;
QoObjectBase* g_seenOther = nullptr;
int g_bodyRuns = 0;

} // namespace

// Stops at the first fish; what self and other are afterwards is recorded.
PWL_SCRIPT(first_fish_only)
{
    for (pwl::Instance& fish : pwl::with(Fish))
    {
        fish[visits] = 1;
        break;
    }
    g_seenSelf = self.object;
    g_seenOther = other.object;
    return {};
}

// The exception leaves from inside a with: the guard and the range still clean up.
PWL_SCRIPT(fail_inside_with)
{
    for (pwl::Instance& fish : pwl::with(pwl::all))
    {
        fish[visits] = 2;
        pwl::throw_value(pwl::Value(5.0));
    }
    return {};
}

// with (other) runs once with self and other swapped.
PWL_SCRIPT(swap_with_other)
{
    for (pwl::Instance& o : pwl::with(other))
    {
        g_seenSelf = o.object;
        g_seenOther = other.object;
    }
    return {};
}

// with (Fish) visits = 3, in the form without a loop variable; the runs and what other is inside are recorded.
PWL_SCRIPT(count_visits)
{
    pwl::with(Fish,
              [&]
              {
                  self[visits] = 3;
                  ++g_bodyRuns;
                  g_seenOther = other.object;
              });
    g_seenSelf = self.object;
    return {};
}

PWL_SCRIPT(compare)
{
    pwl::Value a = args[0], b = args[1];
    return (a == b ? 1 : 0) + (a < b ? 2 : 0) + (a > b ? 4 : 0);
}

// A struct value's member, read and written through the value.
PWL_SCRIPT(bump_member)
{
    pwl::at(args[0], visits) = pwl::Value(pwl::at(args[0], visits)) + 1;
    return pwl::at(args[0], visits);
}

// Sets the game's globals from its argument.
PWL_SCRIPT(set_globals)
{
    catch_weight = args[0];
    last_description = args[0] == 0 ? pwl::Value("") : pwl::Value("caught 12.5");
    return {};
}

// The text of a method that compiled code made: it comes from the method prototype's toString.
PWL_SCRIPT(method_text)
{
    return string(pwl::method(self, pwl_Script_set_globals));
}

// Reads its first argument twice and one argument past the last: true when the copies agree and the missing one is
// undefined.
PWL_SCRIPT(read_arguments)
{
    const pwl::Value first = args[0];
    const pwl::Value again = args[0];
    return args[1].undefined() && first == again;
}

// A built-in called with a value the caller holds, numbers of two types and a literal text: in order, each as it was.
PWL_SCRIPT(format_four)
{
    return string("{0}|{1}|{2}|{3}", args[0], 2.5, 7, "lit");
}

// The loop a script writes over numbers: sum += i % k for i from a start while i < limit, by step. Its values stay in
// registers and the compiler sees the checks of their kinds across every turn, so a value that leaves the numbers
// partway (a text, a boolean, a whole number of the engine's own kinds) must still take the engine's road. At most
// kMaxTurns turns, so that a comparison gone wrong ends the loop.
constexpr int kMaxTurns = 10000;
PWL_SCRIPT(sum_remainders)
{
    pwl::Value sum = args[0];
    pwl::Value i = args[1];
    for (int turn = 0; turn < kMaxTurns && i < args[2]; ++turn, i += args[3])
        sum += i % args[4];
    return sum;
}

namespace
{

class FacadeTest : public TestWorldFixture
{
  protected:
    // The arguments are values that release what they hold (a braced list of plain records would keep one
    // reference of each text or array it holds).
    static pwl::Value Run(CompiledScriptFunction script, QoObjectBase* self, QoObjectBase* other,
                          std::vector<pwl::Value> args = {})
    {
        std::vector<RValue*> pointers;
        for (pwl::Value& a : args)
            pointers.push_back(&a.raw());
        RValue result;
        script(self, other, &result, int(pointers.size()), pointers.data());
        return pwl::Value::Adopt(result);
    }
    // Removes an own member as variable_struct_remove does: its value released, its record given back.
    static void RemoveMember(QoObjectBase* object, const pwl::Var& v)
    {
        MemberMap* map = object->Members();
        RValue* record = map->Find(v.id())->value;
        record->Free();
        record->SetUndefined();
        map->Delete(v.id());
        object->ReleaseMemberRecord(record);
    }
};

} // namespace

TEST_F(FacadeTest, WithRestoresSelfAndOtherAfterBreak)
{
    CInstance* a = m_world.Create(Fish);
    CInstance* b = m_world.Create(Fish);
    QoObjectBase* me = Struct_New();
    QoObjectBase* you = Struct_New();
    Run(pwl_Script_first_fish_only, me, you);
    EXPECT_EQ(me, g_seenSelf);
    EXPECT_EQ(you, g_seenOther);
    RValue* va = a->FindMember(visits.id());
    RValue* vb = b->FindMember(visits.id());
    EXPECT_TRUE((va != nullptr) != (vb != nullptr)) << "the body ran once";

    Run(pwl_Script_swap_with_other, me, you);
    EXPECT_EQ(you, g_seenSelf);
    EXPECT_EQ(me, g_seenOther);
}

TEST_F(FacadeTest, WithRunsABodyWithoutALoopVariableAsEachInstance)
{
    CInstance* fish[] = {m_world.Create(Fish), m_world.Create(Fish)};
    QoObjectBase* me = Struct_New();
    QoObjectBase* you = Struct_New();
    Run(pwl_Script_count_visits, me, you);
    EXPECT_EQ(g_bodyRuns, 2);
    for (CInstance* f : fish)
    {
        RValue* v = f->FindMember(visits.id());
        ASSERT_NE(v, nullptr) << "each instance as self";
        EXPECT_EQ(v->val, 3);
    }
    EXPECT_EQ(me, g_seenOther) << "other is the outer self";
    EXPECT_EQ(me, g_seenSelf) << "self comes back";
}

TEST_F(FacadeTest, ExceptionsInsideWithLeaveNothingBehind)
{
    m_world.Create(Fish);
    QoObjectBase* me = Struct_New();
    g_CurrentArrayOwner = nullptr;
    std::string message;
    try
    {
        Run(pwl_Script_fail_inside_with, me, me);
    }
    catch (const QoPWLException& e)
    {
        RValue* m = e.Value().pObj->GetMemberByName("message");
        message = m && m->GetString() ? m->GetString() : "";
    }
    EXPECT_EQ("Unable to find a handler for exception 5\n", message);
    EXPECT_EQ(nullptr, g_ScriptFrameHead);
    EXPECT_EQ(nullptr, g_CurrentArrayOwner);
    EXPECT_EQ(nullptr, pwl::current);
    EXPECT_EQ(0, GC_CurrentOwnerDepth());
}

TEST_F(FacadeTest, ComparisonsUseTheEngineTolerance)
{
    QoObjectBase* me = Struct_New();
    struct Case
    {
        double a;
        double b;
        double expected; // 1 equal, 2 less, 4 greater
    };
    for (Case c : {Case{1.0, 1.000001, 1}, Case{1.0, 1.1, 2}, Case{2.0, 1.0, 4}, Case{0.1 + 0.2, 0.3, 1}})
        EXPECT_EQ(c.expected, Run(pwl_Script_compare, me, me, {c.a, c.b}).real()) << c.a << " " << c.b;
}

// Two numbers take the façade's own way through the operators, comparisons and truth test: every result is the
// engine's, bit for bit (signed zeros, the tolerance's edge, infinities, NaN, whole numbers beyond 2^53).
TEST_F(FacadeTest, NumberOperatorsGiveTheEnginesResults)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // The tolerance itself on either side of 0: differences of exactly the epsilon.
    const double eps = g_MathEpsilon;
    const double sides[] = {0.0,       -0.0,    1.0,   -7.5, 7.0,  -7.0, 2.0,        0.5,     1e-6, 0.3,
                            0.1 + 0.2, 1.00001, 1e300, inf,  -inf, nan,  0x1p53 + 2, -0x1p62, eps,  -eps};
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); };
    for (double l : sides)
        for (double r : sides)
        {
            SCOPED_TRACE(testing::Message() << l << " " << r);
            for (char op : {'+', '-', '*', '/', '%'})
            {
                if (op == '%' && r == 0) continue; // reported by the engine on either way
                pwl::Value ours(l);
                RValue engine(l);
                const pwl::Value right(r);
                const RValue engineRight(r);
                switch (op)
                {
                case '+':
                    ours += right, engine += engineRight;
                    break;
                case '-':
                    ours -= right, engine -= engineRight;
                    break;
                case '*':
                    ours *= right, engine *= engineRight;
                    break;
                case '/':
                    ours /= right, engine /= engineRight;
                    break;
                default:
                    ours %= right, engine %= engineRight;
                    break;
                }
                EXPECT_TRUE(ours.is(ValueKind::Real)) << op;
                EXPECT_TRUE(same(ours.raw().val, engine.val)) << op << " " << ours.raw().val << " " << engine.val;
            }
            const int engine = RValue::Compare(RValue(l), RValue(r), g_MathEpsilon, true);
            const pwl::Value a(l), b(r);
            EXPECT_EQ(pwl::compare(a, b), engine);
            // Each comparison works out its own side of the tolerance.
            EXPECT_EQ(a == b, engine == 0);
            EXPECT_EQ(a != b, engine != 0);
            EXPECT_EQ(a < b, engine == -1);
            EXPECT_EQ(a <= b, engine == -1 || engine == 0);
            EXPECT_EQ(a > b, engine == 1);
            EXPECT_EQ(a >= b, engine >= 0);
        }
    for (double v : sides)
        EXPECT_EQ(static_cast<bool>(pwl::Value(v)), RValue(v).ToBool()) << v;
}

// Values other than two numbers take the engine's operators: the result, and whether a script error is thrown, are the
// engine's; an error leaves the left side as it was, and a text shared with a copy keeps its count of holders whichever
// way the operator ends (a reference lost or taken twice would show there).
TEST_F(FacadeTest, OperatorsOnOtherValuesThrowAsTheEnginesAndKeepTheirTexts)
{
    const char* const texts[] = {"ab", "4"};
    const std::vector<std::function<RValue()>> rights = {[] { return RValue(3.0); },
                                                         []
                                                         {
                                                             RValue v;
                                                             v.SetString("cd");
                                                             return v;
                                                         },
                                                         []
                                                         {
                                                             RValue v;
                                                             v.SetString("2");
                                                             return v;
                                                         },
                                                         []
                                                         {
                                                             RValue v;
                                                             v.SetBool(true);
                                                             return v;
                                                         }};
    for (const char* text : texts)
        for (size_t k = 0; k < rights.size(); ++k)
            for (char op : {'+', '-', '*', '/', '%'})
            {
                SCOPED_TRACE(testing::Message() << text << " " << op << " right " << k);
                auto apply = [op](auto& l, const auto& r) { ApplyCompound(l, op, r); };
                RValue engine, engineRight = rights[k]();
                engine.SetString(text);
                bool engineThrew = false;
                try
                {
                    apply(engine, engineRight);
                }
                catch (const QoPWLException&)
                {
                    engineThrew = true;
                }
                pwl::Value ours(text);
                const pwl::Value copy = ours;
                RefString* record = ours.raw().pRefString;
                ASSERT_EQ(2, record->m_refCount) << "the value and its copy";
                RValue rightRecord = rights[k]();
                const pwl::Value right = pwl::Value::Adopt(rightRecord);
                bool oursThrew = false;
                try
                {
                    apply(ours, right);
                }
                catch (const QoPWLException&)
                {
                    oursThrew = true;
                }
                EXPECT_EQ(engineThrew, oursThrew);
                if (oursThrew)
                {
                    EXPECT_EQ(record, ours.raw().pRefString) << "the left side as it was";
                    EXPECT_EQ(2, record->m_refCount);
                }
                else
                {
                    ASSERT_EQ(engine.kind, ours.raw().kind);
                    if (engine.Is(ValueKind::String))
                        EXPECT_STREQ(engine.GetString(), ours.text());
                    else
                        EXPECT_EQ(engine.v64, ours.raw().v64);
                    EXPECT_EQ(ours.raw().pRefString == record ? 2 : 1, record->m_refCount);
                }
                EXPECT_STREQ(text, copy.text()) << "the copy keeps its text";
                bool truthThrew = false, engineTruthThrew = false;
                try
                {
                    (void)static_cast<bool>(copy);
                }
                catch (const QoPWLException&)
                {
                    truthThrew = true;
                }
                try
                {
                    (void)copy.raw().ToBool();
                }
                catch (const QoPWLException&)
                {
                    engineTruthThrew = true;
                }
                EXPECT_EQ(engineTruthThrew, truthThrew);
                engine.Free();
                engineRight.Free();
            }
}

// The compiled loop gives what the engine's operators give turn by turn, its kinds and its bits, or throws where they
// throw: whole numbers (the remainder's integer way), fractions and whole numbers past 2^53 and 2^63 (fmod's), a
// negative start, whole numbers of 64 bits (a sum carried over the top of them among them), and a sum, step, limit or
// divisor that is no number.
TEST_F(FacadeTest, ALoopOfCompoundOperatorsGivesTheEnginesValueAtEveryEdge)
{
    QoObjectBase* me = Struct_New();
    auto real = [](double d) { return [d] { return RValue(d); }; };
    auto text = [](const char* t)
    {
        return [t]
        {
            RValue v;
            v.SetString(t);
            return v;
        };
    };
    auto int64 = [](int64_t n)
    {
        return [n]
        {
            RValue v;
            v.SetInt64(n);
            return v;
        };
    };
    auto boolean = [](bool b)
    {
        return [b]
        {
            RValue v;
            v.SetBool(b);
            return v;
        };
    };
    struct Case
    {
        const char* name;
        std::function<RValue()> sum, start, limit, step, k;
    };
    const Case cases[] = {
        {"whole numbers", real(0), real(0), real(1000), real(1), real(7)},
        {"a negative start", real(0), real(-50), real(50), real(1), real(7)},
        {"fractions", real(0), real(0.25), real(40), real(0.5), real(7)},
        {"a fractional divisor", real(0), real(0), real(40), real(1), real(2.5)},
        {"past 2^53", real(0), real(0x1p53), real(0x1p53 + 20), real(2), real(7)},
        {"past 2^63", real(0), real(0x1p63), real(0x1p63 + 4096 * 6), real(4096), real(7)},
        {"a whole 64-bit sum", int64(INT64_MAX - 3), real(0), real(10), real(1), real(7)},
        {"a whole 64-bit step", real(0), real(0), real(30), int64(3), real(7)},
        {"a whole 64-bit divisor", real(0), real(0), real(30), real(1), int64(7)},
        {"whole 64-bit numbers over the top", int64(INT64_MAX - 3), int64(0), real(10), int64(1), int64(7)},
        {"a boolean divisor", real(0), real(0), real(10), real(1), boolean(true)},
        {"a text limit", real(0), real(0), text("10"), real(1), real(7)},
        {"a text sum", text("n"), real(0), real(5), real(1), real(7)},
        {"a text divisor", real(0), real(0), real(5), real(1), text("7")},
        {"a text step", real(0), real(0), real(5), text("1"), real(7)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The engine's road, turn by turn.
        RValue sum = c.sum(), i = c.start(), limit = c.limit(), step = c.step(), k = c.k();
        bool engineThrew = false;
        try
        {
            for (int turn = 0; turn < kMaxTurns && RValue::Compare(i, limit, g_MathEpsilon, true) == -1;
                 ++turn, i += step)
            {
                RValue m = i;
                m %= k;
                sum += m;
                m.Free();
            }
        }
        catch (const QoPWLException&)
        {
            engineThrew = true;
        }
        std::vector<pwl::Value> args;
        for (const std::function<RValue()>* make : {&c.sum, &c.start, &c.limit, &c.step, &c.k})
        {
            RValue v = (*make)();
            args.push_back(pwl::Value::Adopt(v));
        }
        bool oursThrew = false;
        pwl::Value ours;
        try
        {
            ours = Run(pwl_Script_sum_remainders, me, me, std::move(args));
        }
        catch (const QoPWLException&)
        {
            oursThrew = true;
        }
        EXPECT_EQ(engineThrew, oursThrew);
        if (!engineThrew && !oursThrew)
        {
            ASSERT_EQ(sum.kind, ours.raw().kind) << sum.val << " " << ours.raw().val;
            if (sum.Is(ValueKind::String))
                EXPECT_STREQ(sum.GetString(), ours.text());
            else
                EXPECT_EQ(sum.v64, ours.raw().v64) << sum.val << " " << ours.raw().val;
        }
        for (RValue* v : {&sum, &i, &limit, &step, &k})
            v->Free();
    }
}

TEST_F(FacadeTest, VariablesOfValuesAreReachedThroughTheValue)
{
    QoObjectBase* s = Struct_New();
    RValue one(1.0);
    Variable_SetOnObject(s, visits.id(), ARRAY_INDEX_NONE, &one);
    RValue target;
    target.pObj = s;
    target.kind = KindWord(ValueKind::Object);
    EXPECT_EQ(2, Run(pwl_Script_bump_member, s, s, {pwl::Value(target)}).real());
    EXPECT_EQ(3, Run(pwl_Script_bump_member, s, s, {pwl::Value(target)}).real());
}

TEST_F(FacadeTest, GlobalsSetByGameCodeSurviveASaveAndLoad)
{
    g_GameGlobalVariableCount = m_world.Descriptor().globalCount;
    QoObjectBase* me = Struct_New();
    Run(pwl_Script_set_globals, me, me, {12.5});
    IBuffer buffer(1, BufferKind::Grow, 1);
    Variable_SaveGlobals(&buffer);

    Run(pwl_Script_set_globals, me, me, {0.0});
    buffer.Seek(0, 0);
    ASSERT_TRUE(Variable_LoadGlobals(&buffer));
    g_GameGlobalVariableCount = 0;
    EXPECT_EQ(12.5, pwl::Value(catch_weight).real());
    EXPECT_STREQ("caught 12.5", pwl::Value(last_description).text());
}

TEST_F(FacadeTest, MethodsMadeByCompiledCodeInheritTheirTextFromTheMethodPrototype)
{
    QoObjectBase* me = Struct_New();
    EXPECT_STREQ("function pwl_Script_set_globals", Run(pwl_Script_method_text, me, me).text());
}

namespace
{
pwl::Var swim_speed{"swim_speed"}, swim_depth{"swim_depth"}, swim_note{"swim_note"};
pwl::Var fin3{"fin3"}, tooth3{"tooth3"};
} // namespace

// A variable handle remembers where a member sat in the instance it last reached. Whatever it meets next (another
// instance whose members were made in another order, members made at run time by name beside it, more members than
// are kept side by side, a string over a number, a removed member, a struct, an instance changed to another object),
// it reads and writes what the general road does.
TEST_F(FacadeTest, VariableHandlesFollowEveryInstanceAndMember)
{
    CInstance* a = m_world.Create(Fish);
    CInstance* b = m_world.Create(Fish);
    pwl::Instance ia{a}, ib{b};
    ia[swim_speed] = 1.5;
    ia[swim_depth] = 10;
    ib[swim_depth] = 20;
    ib[swim_speed] = 2.5;
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(1.5, ia[swim_speed].get().real());
        EXPECT_EQ(2.5, ib[swim_speed].get().real());
        EXPECT_EQ(10, ia[swim_depth].get().real());
        EXPECT_EQ(20, ib[swim_depth].get().real());
    }

    // Members made at run time by name, past the ones kept side by side; then one more through the handle.
    for (int k = 0; k < 60; ++k)
        a->GetOrCreateMemberByName(("extra" + std::to_string(k)).c_str())->SetReal(k);
    ia[swim_note] = 4;
    ++ia[swim_note];
    EXPECT_EQ(5, ia[swim_note].get().real());
    EXPECT_EQ(59, a->GetMemberByName("extra59")->val);
    EXPECT_EQ(5, a->FindMember(swim_note.id())->val);
    EXPECT_EQ(1.5, ia[swim_speed].get().real());

    // A string over a number and a number over the string.
    ia[swim_speed] = pwl::Value("fast");
    EXPECT_STREQ("fast", ia[swim_speed].get().text());
    ia[swim_speed] = 3;
    EXPECT_EQ(3, ia[swim_speed].get().real());

    // Removed (as variable_struct_remove does it): the handle reads nothing there, then the member is made again.
    RemoveMember(a, swim_depth);
    EXPECT_TRUE(ia[swim_depth].get().raw().Is(ValueKind::Unset));
    EXPECT_EQ(nullptr, a->FindMember(swim_depth.id()));
    ia[swim_depth] = 7;
    EXPECT_EQ(7, ia[swim_depth].get().real());
    EXPECT_EQ(7, a->FindMember(swim_depth.id())->val);
    EXPECT_EQ(20, ib[swim_depth].get().real());

    // A struct, between two instances.
    QoObjectBase* s = Struct_New();
    pwl::Instance is{s};
    is[swim_speed] = 9;
    EXPECT_EQ(9, is[swim_speed].get().real());
    EXPECT_EQ(3, ia[swim_speed].get().real());
    EXPECT_EQ(9, is[swim_speed].get().real());

    // The instance becomes another object: its members stay, and so do the handle's reads and writes.
    Instance_Change(a, Shark.index(), false);
    EXPECT_EQ(Shark.index(), a->m_objectIndex);
    EXPECT_EQ(3, ia[swim_speed].get().real());
    ia[swim_speed] = 4;
    EXPECT_EQ(4, a->FindMember(swim_speed.id())->val);
    EXPECT_EQ(2.5, ib[swim_speed].get().real());
}

pwl::Var kept_kind{"kept_kind"}, kept_flag{"kept_flag"};

// A handle's read of a member at the place it remembers gives what the member record holds, kind and bits, for every
// kind a member can hold; a text read that way shares its record's text (held while the value lives). The second
// struct makes another member first, so the place the first struct's member taught the handle holds something else
// there: the read is that struct's own member.
TEST_F(FacadeTest, HandleReadsCopyEveryKindOfMemberAsItsRecordHoldsIt)
{
    CInstance* fish = m_world.Create(Fish);
    QoObjectBase* first = Struct_New();
    QoObjectBase* second = Struct_New();
    pwl::Instance{fish}[kept_kind] = 0;
    pwl::Instance{first}[kept_kind] = 0;
    pwl::Instance{second}[kept_flag] = 0;
    pwl::Instance{second}[kept_kind] = 0;
    ASSERT_EQ(first->FirstBlockPlaceOf(first->FindMember(kept_kind.id())),
              second->FirstBlockPlaceOf(second->FindMember(kept_flag.id())));

    const struct Case
    {
        const char* what;
        std::function<void(RValue&)> fill;
    } cases[] = {
        {"a real", [](RValue& r) { r.SetReal(2.5); }},
        {"true", [](RValue& r) { r.SetBool(true); }},
        {"false", [](RValue& r) { r.SetBool(false); }},
        {"a 32-bit integer", [](RValue& r) { r.SetInt32(-7); }},
        {"a 64-bit integer", [](RValue& r) { r.SetInt64(int64_t{1} << 40); }},
        {"undefined", [](RValue& r) { r.SetUndefined(); }},
        {"a text", [](RValue& r) { r.SetString("gill"); }},
    };
    for (const Case& c : cases)
        for (QoObjectBase* who : {static_cast<QoObjectBase*>(fish), first, second})
        {
            SCOPED_TRACE(std::string(c.what) + (who == fish ? " in the Fish" : who == first ? " first" : " second"));
            RValue* record = who->FindMember(kept_kind.id());
            record->Free();
            c.fill(*record);
            // The other member at the first struct's place in the second holds a boolean the read must not take.
            RValue* other = second->FindMember(kept_flag.id());
            other->Free();
            other->SetBool(true);
            // The first reads after another object find the member's entry, then its place; the last is at its place.
            for (int round = 0; round < 3; ++round)
            {
                const pwl::Value read = pwl::Instance{who}[kept_kind].get();
                EXPECT_EQ(record->kind, read.raw().kind);
                if (record->Is(ValueKind::String))
                {
                    EXPECT_STREQ("gill", read.text());
                    EXPECT_EQ(2, record->pRefString->m_refCount) << "the read holds the record's text";
                }
                else
                    EXPECT_EQ(record->v64, read.raw().v64);
            }
            if (record->Is(ValueKind::String))
            {
                EXPECT_EQ(1, record->pRefString->m_refCount);
            }
        }
}

pwl::Var kept_ref{"kept_ref"}, kept_ahead{"kept_ahead"};

// A handle's reads and writes of a member that holds a text, an array or a struct, or is written one, take and give
// what the variable routines' do: a read shares the record's contents (held while the value lives), a write over them
// lets the old contents go. On instances of two objects that keep the member at other places of their storage and on
// a struct, reached in turn, so that the place the handle remembers misses on each.
TEST_F(FacadeTest, HandleReadsAndWritesOfTextsArraysAndStructsShareAsTheVariableRoutines)
{
    CInstance* fish = m_world.Create(Fish);
    CInstance* shark = m_world.Create(Shark);
    QoObjectBase* shoal = Struct_New();
    pwl::Instance{shark}[kept_ahead] = 0;
    QoObjectBase* const objects[] = {fish, shark, shoal};
    for (QoObjectBase* o : objects)
        pwl::Instance{o}[kept_ref] = 0;
    ASSERT_NE(fish->FirstBlockPlaceOf(fish->FindMember(kept_ref.id())),
              shark->FirstBlockPlaceOf(shark->FindMember(kept_ref.id())));

    const ScopedValue text("gill"), list = MakeArray({1, 2}), inner = ObjectValue(Struct_New()), number(4.0);
    RefString* const gill = text.pRefString;
    RefDynamicArrayOfRValue* const array = list.pArray;
    const struct Step
    {
        const char* what;
        const RValue& written;
    } steps[] = {
        {"a text over a number", text},       {"an array over the text", list}, {"a struct over the array", inner},
        {"a number over the struct", number}, {"a text again", text},           {"a struct over the text", inner},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        for (QoObjectBase* o : objects)
            pwl::Instance{o}[kept_ref] = pwl::Value(step.written);
        const bool isText = step.written.Is(ValueKind::String);
        EXPECT_EQ(isText ? 4 : 1, gill->m_refCount) << "each record holds the text while it is there";
        if (!step.written.Is(ValueKind::Array))
        {
            EXPECT_EQ(1, array->m_refCount) << "no record holds the array";
        }
        for (int round = 0; round < 2; ++round)
            for (QoObjectBase* o : objects)
            {
                RValue routine;
                Variable_GetOnObject(o, kept_ref.id(), ARRAY_INDEX_NONE, &routine, false, false);
                const int32_t withRoutine = gill->m_refCount;
                {
                    const pwl::Value read = pwl::Instance{o}[kept_ref];
                    EXPECT_EQ(routine.kind, read.raw().kind);
                    EXPECT_EQ(routine.v64, read.raw().v64);
                    EXPECT_EQ(withRoutine + (isText ? 1 : 0), gill->m_refCount) << "the read holds the text";
                }
                EXPECT_EQ(withRoutine, gill->m_refCount) << "and lets it go";
                routine.Free();
            }
    }
}

// A script that reads a text argument gives back every reference it took: the caller's record is freed with the
// caller's value (a lost reference kept every text ever passed to a script alive).
// The built-in borrows the caller's text for the call: its count is what it was before.
TEST_F(FacadeTest, BuiltInCallsTakeTheirArgumentsInOrderAndLeaveTheCallersReferences)
{
    RValue text;
    text.SetString("held");
    RValue* argv[] = {&text};
    RValue result;
    pwl_Script_format_four(Struct_New(), Struct_New(), &result, 1, argv);
    const pwl::Value made = pwl::Value::Adopt(result);
    ASSERT_TRUE(made.is(ValueKind::String));
    EXPECT_STREQ(made.text(), "held|2.50|7|lit"); // numbers as the engine writes them
    EXPECT_EQ(text.pRefString->m_refCount, 1);
    EXPECT_EQ(g_pCurrentBuiltin, nullptr) << "no built-in is running after the call";
    text.Free();
}

TEST_F(FacadeTest, ReadingAnArgumentGivesBackItsReferences)
{
    RValue text;
    text.SetString("a text the caller made");
    RValue* argv[] = {&text};
    RValue result;
    pwl_Script_read_arguments(Struct_New(), Struct_New(), &result, 1, argv);
    EXPECT_TRUE(static_cast<bool>(pwl::Value::Adopt(result)));
    EXPECT_EQ(text.pRefString->m_refCount, 1);
    text.Free();
}

// Instances of one object place each member at the entry the object's layout gives it, whatever order they make
// their members in, and an instance made once the layout knows its members keeps them all in its first block. A
// handle that goes back and forth between instances of two objects (the same member at other entries) reads and
// writes each one's own member; so does one that meets an instance changed to another object after its members
// were placed.
TEST_F(FacadeTest, MembersTakeTheirObjectsEntriesAndHandlesFollowOtherObjects)
{
    CInstance* first = m_world.Create(Fish);
    for (int k = 0; k < 70; ++k)
        first->GetOrCreateMemberByName(("layer" + std::to_string(k)).c_str())->SetReal(k);
    CInstance* later = m_world.Create(Fish);
    for (int k = 69; k >= 0; --k)
        later->GetOrCreateMemberByName(("layer" + std::to_string(k)).c_str())->SetReal(100 + k);
    for (int k = 0; k < 70; ++k)
    {
        const std::string name = "layer" + std::to_string(k);
        const RValue* a = first->GetMemberByName(name.c_str());
        const RValue* b = later->GetMemberByName(name.c_str());
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(k, a->val);
        EXPECT_EQ(100 + k, b->val);
        EXPECT_EQ(first->BlockEntryOf(a), later->BlockEntryOf(b)) << name;
        EXPECT_GE(later->BlockEntryOf(b), 0) << name;
    }
    EXPECT_EQ(nullptr, later->m_memberBlock->next) << "the later instance needs one block";

    // The same handle on a Fish and a Shark whose members sit at other entries.
    CInstance* shark = m_world.Create(Shark);
    pwl::Instance fish{later}, other{shark};
    other[swim_note] = 1;
    other[swim_speed] = 2;
    fish[swim_speed] = 3;
    fish[swim_note] = 4;
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ(2 + 10 * round, other[swim_speed].get().real());
        EXPECT_EQ(3 + 100 * round, fish[swim_speed].get().real());
        EXPECT_EQ(1, other[swim_note].get().real());
        EXPECT_EQ(4, fish[swim_note].get().real());
        other[swim_speed] += 10;
        fish[swim_speed] += 100;
    }
    EXPECT_EQ(32, shark->FindMember(swim_speed.id())->val);
    EXPECT_EQ(303, later->FindMember(swim_speed.id())->val);

    // A Shark changed to a Fish keeps its members where the Shark's layout put them; what it makes next goes where
    // the entry is free, or to the pool.
    Instance_Change(shark, Fish.index(), false);
    other[swim_depth] = 8;
    EXPECT_EQ(8, other[swim_depth].get().real());
    EXPECT_EQ(303, fish[swim_speed].get().real());
    EXPECT_EQ(32, other[swim_speed].get().real());
    EXPECT_EQ(8, shark->FindMember(swim_depth.id())->val);
}

// The objects of one family start from the entries of its first layout: a Shark (derived from Fish) made after a
// Fish places the members they share where the Fish does, in whatever order it makes them, and its own after them.
// The first instances' blocks are too small for all of them (entries past the first block sit in a chained one),
// and a handle reads and writes each instance's own record there.
TEST_F(FacadeTest, ObjectsOfOneFamilyPlaceTheirSharedMembersAtOneEntry)
{
    const char* shared[] = {"swim_note", "swim_speed", "swim_depth"};
    CInstance* fish = m_world.Create(Fish);
    for (int k = 0; k < 60; ++k)
        fish->GetOrCreateMemberByName(("pad" + std::to_string(k)).c_str())->SetReal(k);
    for (const char* name : shared)
        fish->GetOrCreateMemberByName(name)->SetReal(1);
    CInstance* shark = m_world.Create(Shark);
    shark->GetOrCreateMemberByName("bite")->SetReal(2);
    for (int k = 2; k >= 0; --k)
        shark->GetOrCreateMemberByName(shared[k])->SetReal(3);
    const int32_t bite = shark->BlockEntryOf(shark->GetMemberByName("bite"));
    for (const char* name : shared)
    {
        const int32_t entry = fish->BlockEntryOf(fish->GetMemberByName(name));
        EXPECT_GE(entry, 60) << name;
        EXPECT_EQ(entry, shark->BlockEntryOf(shark->GetMemberByName(name))) << name;
        EXPECT_GT(bite, entry) << name;
    }
    ASSERT_NE(nullptr, fish->m_memberBlock->next) << "the first Fish's shared members are past its first block";

    pwl::Instance a{fish}, b{shark};
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(1 + 10 * round, a[swim_speed].get().real());
        EXPECT_EQ(3 + 100 * round, b[swim_speed].get().real());
        EXPECT_EQ(1, a[swim_note].get().real());
        a[swim_speed] += 10;
        b[swim_speed] += 100;
    }
    EXPECT_EQ(21, fish->FindMember(swim_speed.id())->val);
    EXPECT_EQ(203, shark->FindMember(swim_speed.id())->val);
    EXPECT_EQ(1, fish->FindMember(swim_note.id())->val);
}

namespace
{
pwl::Var far_mark{"far_mark"};
} // namespace

// A handle keeps one place for every object it reads, the place where it last found its member in a first member
// block: another object takes it only as far as its own block reaches. An instance made before its object's layout
// grew has a smaller block than a later one and keeps the member in a block chained after it; a struct's block lies
// outside its storage. Read and written turn about through one handle with the later instance (whose own block holds
// the member at that place), each gives and takes its own record, and nothing past an object's storage is read (the
// sanitizer build reports such a read).
TEST_F(FacadeTest, AHandlesPlaceReachesOnlyAsFarAsEachObjectsBlock)
{
    CInstance* early = m_world.Create(Fish);
    CInstance* late = nullptr;
    for (CInstance** made : {&early, &late})
    {
        if (!*made) *made = m_world.Create(Fish);
        for (int k = 0; k < 60; ++k)
            (*made)->GetOrCreateMemberByName(("reach" + std::to_string(k)).c_str())->SetReal(k);
    }
    QoObjectBase* record = Struct_New();
    pwl::Instance a{early}, b{late}, s{record};
    a[far_mark] = 1;
    b[far_mark] = 2;
    s[far_mark] = 3;
    ASSERT_TRUE(late->InOwnBlock(late->FindMember(far_mark.id())));
    ASSERT_FALSE(early->InOwnBlock(early->FindMember(far_mark.id()))) << "past the early instance's first block";
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ(2 + round, b[far_mark].get().real());
        EXPECT_EQ(1 + round, a[far_mark].get().real());
        EXPECT_EQ(2 + round, b[far_mark].get().real());
        EXPECT_EQ(3 + round, s[far_mark].get().real());
        b[far_mark] += 1;
        a[far_mark] += 1;
        EXPECT_EQ(3 + round, b[far_mark].get().real());
        s[far_mark] += 1;
    }
    EXPECT_EQ(4, early->FindMember(far_mark.id())->val);
    EXPECT_EQ(5, late->FindMember(far_mark.id())->val);
    EXPECT_EQ(6, record->FindMember(far_mark.id())->val);
}

// A family's entries interleave the members of its objects in the order any of them first made them, but each
// instance keeps its own object's members side by side, in the order its object took them: a Fish and a Shark that
// make twenty members each, turn about, hold them in twenty neighbouring records of their own storage, at the
// family's entries (the Fish's at every other one, the Shark's between them), and read back what was written.
TEST_F(FacadeTest, AnInstanceKeepsItsObjectsMembersSideBySideWhateverTheFamilyInterleaves)
{
    CInstance* fish = m_world.Create(Fish);
    CInstance* shark = m_world.Create(Shark);
    constexpr int kEach = 20;
    for (int k = 0; k < kEach; ++k)
    {
        fish->GetOrCreateMemberByName(("fin" + std::to_string(k)).c_str())->SetReal(k);
        shark->GetOrCreateMemberByName(("tooth" + std::to_string(k)).c_str())->SetReal(100 + k);
    }
    const struct
    {
        CInstance* instance;
        const char* prefix;
        int parity;
        double base;
    } cases[] = {{fish, "fin", 0, 0}, {shark, "tooth", 1, 100}};
    // What the two made before (their objects' Create defaults) holds the entries before these.
    const int32_t firstEntry = fish->BlockEntryOf(fish->GetMemberByName("fin0"));
    for (const auto& c : cases)
    {
        const RValue* head = c.instance->GetMemberByName((std::string(c.prefix) + "0").c_str());
        ASSERT_NE(head, nullptr);
        for (int k = 0; k < kEach; ++k)
        {
            const std::string name = c.prefix + std::to_string(k);
            const RValue* r = c.instance->GetMemberByName(name.c_str());
            ASSERT_NE(r, nullptr) << name;
            EXPECT_EQ(c.base + k, r->val) << name;
            EXPECT_TRUE(c.instance->InOwnBlock(r)) << name;
            EXPECT_EQ(reinterpret_cast<const char*>(head) + k * sizeof(MemberBlock::Entry),
                      reinterpret_cast<const char*>(r))
                << name << " beside the one before it";
            EXPECT_EQ(firstEntry + 2 * k + c.parity, c.instance->BlockEntryOf(r)) << name << ": the family's entry";
        }
    }
    // A handle remembers the family's entry and finds each instance's own record.
    pwl::Instance a{fish}, b{shark};
    a[fin3] += 10;
    b[tooth3] += 10;
    EXPECT_EQ(13, a[fin3].get().real());
    EXPECT_EQ(113, b[tooth3].get().real());
    EXPECT_EQ(13, fish->GetMemberByName("fin3")->val);
    EXPECT_EQ(113, shark->GetMemberByName("tooth3")->val);
}

namespace
{
pwl::Var reach_hp{"reach_hp"}, reach_note{"reach_note"}, reach_depth{"reach_depth"};
} // namespace

// A read through an object with a handle (`Fish[hp]`) remembers where the member sat, as a handle on one instance does.
// Whatever it remembers (another object's instance, a struct's entry, nothing yet), it reads what the general road
// reads: the first live instance of the object's family list and only it (a later one's member never stands in, and
// its lack is reported), a text shared as the general read shares it, the Shark's own storage through its own object.
pwl::Var kept_list{"kept_list"}, kept_grid{"kept_grid"};

// Elements read and written through a handle (`self[list][i]`, `self[grid][i][j]`) answer as the variable routines
// answer them on each object's own array, wherever its layout put the array and whatever the handle last met: each
// step runs on two twins of every object, one through the handle and one through the variable's id alone, and the
// twins must read alike. The Fish, the Shark and the struct hold their arrays at other places; an array shared between
// two instances takes the writes through either; an array removed and made again after another member took its
// place is the new one, and the other instance keeps the old.
TEST_F(FacadeTest, ElementsThroughAHandleAnswerAsTheVariableRoutinesOnEveryObjectsOwnArray)
{
    QoObjectBase* fish[2] = {m_world.Create(Fish), m_world.Create(Fish)};
    QoObjectBase* shark[2] = {m_world.Create(Shark), m_world.Create(Shark)};
    QoObjectBase* shoal[2] = {Struct_New(), Struct_New()};
    const auto element = [](QoObjectBase* o, int twin, const pwl::Var& v, int i)
    { return twin == 0 ? pwl::Instance{o}[v][i] : pwl::Slot(o, v.id())[i]; };
    std::vector<std::string> reads[2];
    const auto note = [&reads](int twin, const pwl::Value& v)
    { reads[twin].push_back(std::string(v.raw().KindName()) + ":" + std::to_string(v.raw().val)); };
    for (int t = 0; t < 2; ++t)
    {
        pwl::Instance{shark[t]}[swim_note] = 1;
        pwl::Instance{shoal[t]}[swim_speed] = 2;
        pwl::Instance{shoal[t]}[swim_note] = 3;
        QoObjectBase* objects[] = {fish[t], shark[t], shoal[t]};
        for (int k = 0; k < 4; ++k)
            for (int o = 0; o < 3; ++o)
                element(objects[o], t, kept_list, k) = 10 * (o + 1) + k;
        for (int o = 0; o < 3; ++o)
        {
            if (t == 0)
                pwl::Instance{objects[o]}[kept_grid][1][2] = 100 + o;
            else
                pwl::Slot(objects[o], kept_grid.id())[1][2] = 100 + o;
        }
        for (int round = 0; round < 2; ++round)
            for (int k = 3; k >= 0; --k)
                for (int o = 2; o >= 0; --o)
                    note(t, element(objects[o], t, kept_list, k));
        for (int o = 0; o < 3; ++o)
            note(t, t == 0 ? pwl::Value(pwl::Instance{objects[o]}[kept_grid][1][2])
                           : pwl::Value(pwl::Slot(objects[o], kept_grid.id())[1][2]));

        // The shark takes the fish's array, and each writes an element of it.
        pwl::Instance{shark[t]}[kept_list] = pwl::Value(pwl::Instance{fish[t]}[kept_list]);
        element(shark[t], t, kept_list, 0) = 99;
        element(fish[t], t, kept_list, 1) = 98;
        for (int k = 0; k < 2; ++k)
        {
            note(t, element(fish[t], t, kept_list, k));
            note(t, element(shark[t], t, kept_list, k));
        }

        // The fish's array goes; another member is made, then the array again.
        RemoveMember(fish[t], kept_list);
        pwl::Instance{fish[t]}[kept_flag] = 7;
        element(fish[t], t, kept_list, 1) = 5;
        note(t, element(fish[t], t, kept_list, 1));
        note(t, pwl::Instance{fish[t]}[kept_flag]);
        note(t, element(shark[t], t, kept_list, 1));
    }
    EXPECT_EQ(reads[0], reads[1]);
    // What the twins read: the struct's last element first, the grid's last, the shared array's elements after its two
    // writes, and the new array beside the member made before it and the shark's old one.
    const auto number = [](double v) { return std::string(RValue(v).KindName()) + ":" + std::to_string(v); };
    ASSERT_EQ(reads[0].size(), 24u + 3u + 4u + 3u);
    EXPECT_EQ(number(33), reads[0][0]);
    EXPECT_EQ(number(102), reads[0][26]);
    EXPECT_EQ((std::vector<std::string>{number(99), number(99), number(98), number(98)}),
              std::vector<std::string>(reads[0].begin() + 27, reads[0].begin() + 31));
    EXPECT_EQ((std::vector<std::string>{number(5), number(7), number(98)}),
              std::vector<std::string>(reads[0].begin() + 31, reads[0].end()));
}

namespace
{
// What a read through a handle or the general road gave: the value's kind and bits, and whether a lack was reported.
struct RawRead
{
    uint32_t kind;
    int64_t bits;
    bool reported;
    bool operator==(const RawRead&) const = default;
};
// A change made to the instances between the reads of a table.
struct ChangeStep
{
    const char* what;
    std::function<void()> change;
};
} // namespace

TEST_F(FacadeTest, ReadsThroughAnObjectAnswerAsTheGeneralRoadWhateverTheHandleRemembers)
{
    CInstance* first = m_world.Create(Fish);
    CInstance* shark = m_world.Create(Shark);
    CInstance* last = m_world.Create(Fish);
    pwl::Instance f{first}, s{shark}, l{last};
    // The Shark makes its members in another order than the Fish, so they sit in other slots of its storage.
    s[reach_note] = 20;
    s[reach_hp] = 2;
    f[reach_hp] = 1;
    f[reach_note] = 10;
    l[reach_hp] = 3;
    l[reach_depth] = 30;
    QoObjectBase* shoal = Struct_New();
    pwl::Instance st{shoal};
    st[reach_depth] = 7;
    st[reach_note] = 8;
    st[reach_hp] = 9;

    const auto general = [](const pwl::Object& object, const pwl::Var& v)
    {
        ErrorSuppressScope quiet;
        g_ErrorFlag = false;
        RValue out(0.0);
        Variable_GetOnTarget(object.index(), v.id(), ARRAY_INDEX_NONE, &out, false, false);
        const RawRead r{out.kind, out.v64, g_ErrorFlag};
        out.Free();
        return r;
    };
    const auto handle = [](const pwl::Object& object, const pwl::Var& v)
    {
        ErrorSuppressScope quiet;
        g_ErrorFlag = false;
        const pwl::Value out = object[v].get();
        return RawRead{out.raw().kind, out.raw().v64, g_ErrorFlag};
    };
    const ChangeStep steps[] = {
        {"as made", [] {}},
        {"after the struct's entries", [&] { (void)st[reach_hp].get(), (void)st[reach_note].get(); }},
        {"the first Fish gone", [&] { first->m_instanceFlags |= INSTANCE_FLAG_DESTROYED; }},
        {"after the struct's entries again", [&] { (void)st[reach_hp].get(), (void)st[reach_depth].get(); }},
        {"the first Fish back, a text in it",
         [&]
         {
             first->m_instanceFlags &= ~INSTANCE_FLAG_DESTROYED;
             f[reach_note] = pwl::Value("gill");
         }},
        {"the Shark's member unset by a removal", [&] { RemoveMember(shark, reach_hp); }},
        {"the Shark's member made again", [&] { s[reach_hp] = 22; }},
    };
    const pwl::Var* const vars[] = {&reach_hp, &reach_note, &reach_depth};
    for (const ChangeStep& step : steps)
    {
        step.change();
        for (const pwl::Object* object : {&Fish, &Shark, &Fish})
            for (const pwl::Var* v : vars)
            {
                SCOPED_TRACE(std::string(step.what) + ", " + (object == &Fish ? "Fish." : "Shark.") + v->name());
                const RawRead expected = general(*object, *v);
                const RawRead got = handle(*object, *v);
                EXPECT_EQ(expected.kind, got.kind);
                EXPECT_EQ(expected.bits, got.bits);
                EXPECT_EQ(expected.reported, got.reported);
            }
    }
    // What the reads are: the first live Fish's own, the Shark's own, a lack reported.
    EXPECT_EQ(1, Fish[reach_hp].get().real());
    EXPECT_EQ(22, Shark[reach_hp].get().real());
    EXPECT_STREQ("gill", Fish[reach_note].get().text());
    EXPECT_TRUE(handle(Fish, reach_depth).reported) << "the last Fish's member stands in for none";
}

// An element read through an object (`Fish.list[i]`, `Fish.grid[i][j]`) answers as the general road answers it,
// whatever the variable's handle remembers: the first live Fish's own array (never a later Fish's), the Shark's at
// another place of its storage, an index outside the array, a number where the array was, a member removed.
TEST_F(FacadeTest, ElementsThroughAnObjectAnswerAsTheGeneralRoadWhateverTheHandleRemembers)
{
    CInstance* first = m_world.Create(Fish);
    CInstance* shark = m_world.Create(Shark);
    CInstance* last = m_world.Create(Fish);
    pwl::Instance f{first}, s{shark}, l{last};
    s[reach_note] = 20;
    for (int k = 0; k < 3; ++k)
    {
        f[kept_list][k] = 10 + k;
        s[kept_list][k] = 20 + k;
        l[kept_list][k] = 30 + k;
    }
    f[kept_grid][1][1] = 11;
    s[kept_grid][1][1] = 22;

    const auto general = [](const pwl::Object& object, const pwl::Var& v, int i, int j)
    {
        ErrorSuppressScope quiet;
        g_ErrorFlag = false;
        RValue out(0.0);
        Variable_GetOnTarget(object.index(), v.id(), i, &out, false, false);
        pwl::Value element = pwl::Value::Adopt(out);
        if (j >= 0) element = pwl::Value(element.raw()[j]);
        return RawRead{element.raw().kind, element.raw().v64, g_ErrorFlag};
    };
    const auto handle = [](const pwl::Object& object, const pwl::Var& v, int i, int j)
    {
        ErrorSuppressScope quiet;
        g_ErrorFlag = false;
        const pwl::Value out = j >= 0 ? object[v][i][j].get() : object[v][i].get();
        return RawRead{out.raw().kind, out.raw().v64, g_ErrorFlag};
    };
    const ChangeStep steps[] = {
        {"as made", [] {}},
        {"the first Fish gone", [&] { first->m_instanceFlags |= INSTANCE_FLAG_DESTROYED; }},
        {"the first Fish back", [&] { first->m_instanceFlags &= ~INSTANCE_FLAG_DESTROYED; }},
        {"a number in the first Fish's list", [&] { f[kept_list] = 5; }},
        {"the first Fish's list removed", [&] { RemoveMember(first, kept_list); }},
        {"the first Fish's list made again after another member",
         [&]
         {
             f[reach_depth] = 1;
             f[kept_list][1] = 41;
         }},
    };
    for (const ChangeStep& step : steps)
    {
        step.change();
        for (const pwl::Object* object : {&Fish, &Shark, &Fish})
            for (const pwl::Var* v : {&kept_list, &kept_grid})
                for (int i = -1; i <= 3; ++i)
                {
                    const int j = v == &kept_grid ? 1 : -1;
                    SCOPED_TRACE(std::string(step.what) + ", " + (object == &Fish ? "Fish." : "Shark.") + v->name() +
                                 "[" + std::to_string(i) + "]");
                    EXPECT_EQ(general(*object, *v, i, j), handle(*object, *v, i, j));
                }
    }
    // What the reads are: the first live Fish's own new list, the Shark's own.
    EXPECT_EQ(41, Fish[kept_list][1].get().real());
    EXPECT_EQ(22, Shark[kept_list][2].get().real());
    EXPECT_EQ(22, Shark[kept_grid][1][1].get().real());
}

// A read through an object and a `with` over it remember the object's first instance between calls. What each finds
// follows every change of the instances: one deactivated or destroyed (its flags only), another made (listed, or
// waiting on the object-change list), one leaving the object's lists. Each state is asked twice (the first call may
// look again, the second answers from what it remembers); the read, of a whole variable and of an element of one,
// answers as the general road does.
TEST_F(FacadeTest, ObjectReadsAndWithFollowTheObjectsInstancesThroughEveryChange)
{
    const auto check = [](const char* what, const std::vector<CInstance*>& visits, double hp)
    {
        SCOPED_TRACE(what);
        for (int ask = 0; ask < 2; ++ask)
        {
            std::vector<CInstance*> seen;
            QoObjectBase* self = nullptr;
            QoObjectBase* other = nullptr;
            WithIterator it;
            const RValue target(double(Shark.index()));
            if (VM_WithBegin(&it, &self, &other, &target) > 0)
            {
                do
                {
                    seen.push_back(static_cast<CInstance*>(self));
                } while (VM_WithNext(&it, &self));
            }
            VM_WithEnd(&it, &self, &other);
            EXPECT_EQ(visits, seen);
            const pwl::Known known = pwl::known(Shark);
            if (known.count >= 0)
            {
                EXPECT_EQ(visits.size(), size_t(known.count));
                if (known.count)
                {
                    EXPECT_EQ(visits[0], known.instance.object);
                }
            }
            ErrorSuppressScope quiet;
            RValue general(0.0);
            Variable_GetOnTarget(Shark.index(), reach_hp.id(), ARRAY_INDEX_NONE, &general, false, false);
            const pwl::Value read = Shark[reach_hp].get();
            EXPECT_EQ(general.kind, read.raw().kind);
            EXPECT_EQ(general.v64, read.raw().v64);
            if (!std::isnan(hp))
            {
                EXPECT_EQ(hp, read.real());
            }
            general.Free();
            // An element of the first instance's array, read through the object.
            RValue element(0.0);
            Variable_GetOnTarget(Shark.index(), kept_list.id(), 1, &element, false, false);
            const pwl::Value elementRead = Shark[kept_list][1].get();
            EXPECT_EQ(element.kind, elementRead.raw().kind);
            EXPECT_EQ(element.v64, elementRead.raw().v64);
            if (!std::isnan(hp))
            {
                EXPECT_EQ(10 * hp, elementRead.real());
            }
            element.Free();
        }
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    check("no Shark", {}, none);
    CInstance* a = m_world.Create(Shark);
    pwl::Instance{a}[reach_hp] = 1;
    pwl::Instance{a}[kept_list][1] = 10;
    check("one Shark", {a}, 1);
    a->m_instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
    check("the Shark deactivated", {}, none);
    CInstance* b = m_world.Create(Shark);
    pwl::Instance{b}[reach_hp] = 2;
    pwl::Instance{b}[kept_list][1] = 20;
    check("a second Shark, the first deactivated", {b}, 2);
    a->m_instanceFlags &= ~INSTANCE_FLAG_DEACTIVATED;
    check("both active", {a, b}, 1);
    b->m_instanceFlags |= INSTANCE_FLAG_DESTROYED;
    check("the second destroyed", {a}, 1);
    a->LeaveObjectLists();
    check("the first out of the lists, the second destroyed", {}, none);
    b->m_instanceFlags &= ~INSTANCE_FLAG_DESTROYED;
    check("the second alone", {b}, 2);
    CInstance* c = m_world.CreatePending(Shark);
    pwl::Instance{c}[reach_hp] = 3;
    pwl::Instance{c}[kept_list][1] = 30;
    check("a third waiting to join the lists", {b, c}, 2);
}

// An instance id is known without `with`'s lists: what `known` answers for it is what `with` over the id visits, the
// instance while it is live, none once it is deactivated or destroyed, none for an id that no instance has; the id as
// a number, as the instance reference `id` reads as, and as an integer.
TEST_F(FacadeTest, AnInstanceIdIsKnownAsWithVisitsIt)
{
    CInstance* a = m_world.Create(Shark);
    const auto check = [](const char* what, const RValue& target)
    {
        SCOPED_TRACE(what);
        std::vector<CInstance*> seen;
        QoObjectBase* self = nullptr;
        QoObjectBase* other = nullptr;
        WithIterator it;
        if (VM_WithBegin(&it, &self, &other, &target) > 0)
        {
            do
            {
                seen.push_back(static_cast<CInstance*>(self));
            } while (VM_WithNext(&it, &self));
        }
        VM_WithEnd(&it, &self, &other);
        const pwl::Known known = pwl::known(pwl::Value(target));
        ASSERT_GE(known.count, 0) << "an instance id is known";
        EXPECT_EQ(seen.size(), size_t(known.count));
        if (known.count)
        {
            EXPECT_EQ(seen[0], known.instance.object);
        }
    };
    RValue reference;
    reference.v64 = int64_t(a->m_id) | int64_t(0x7FF8000000000000ull);
    reference.flags = 0;
    reference.kind = KindWord(ValueKind::Ref);
    RValue integer;
    integer.v64 = a->m_id;
    integer.flags = 0;
    integer.kind = KindWord(ValueKind::Int32);
    for (const RValue& id : {RValue(double(a->m_id)), reference, integer})
    {
        check("live", id);
        a->m_instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
        check("deactivated", id);
        a->m_instanceFlags &= ~INSTANCE_FLAG_DEACTIVATED;
        a->m_instanceFlags |= INSTANCE_FLAG_DESTROYED;
        check("destroyed", id);
        a->m_instanceFlags &= ~INSTANCE_FLAG_DESTROYED;
        check("live again", id);
    }
    check("no such instance", RValue(double(a->m_id + 1000)));
    check("a number with a fraction, the id it truncates to", RValue(double(a->m_id) + 0.75));

    // What names no instance or object by itself (self, other, all and noone as numbers or integers, numbers out of
    // an integer's range, a text) is left to `with`.
    RValue negative;
    negative.v64 = -3;
    negative.flags = 0;
    negative.kind = KindWord(ValueKind::Int32);
    for (const RValue& target : {RValue(-1.0), RValue(-3.0), RValue(-0.5), RValue(4294967296.0 + a->m_id), negative})
        EXPECT_EQ(-1, pwl::known(pwl::Value(target)).count) << target.KindName() << " " << target.val;
    EXPECT_EQ(-1, pwl::known(pwl::Value(std::to_string(a->m_id).c_str())).count);
}

// What a Create event makes waits in the pool; the first use of each member through a handle outside Create gives it
// the family's next entry, its value as it was (a text and an array included), so the entries follow the order of
// use, not of Create. Instances made later take those entries straight from Create, and a member nothing has used
// outside Create stays in the pool.
TEST_F(FacadeTest, MembersMadeInCreateTakeTheirEntriesInTheOrderOfTheirFirstUse)
{
    CInstance* first = nullptr;
    {
        RunEventScope create(0, 0, Shark.index()); // as the event dispatch runs a Create event
        first = m_world.Create(Shark);
        first->GetOrCreateMemberByName("kept_note")->SetString("kept");
    }
    const char* made[] = {"hp", "trail", "bites", "describe_me", "kept_note"};
    for (const char* name : made)
        EXPECT_LT(first->BlockEntryOf(first->GetMemberByName(name)), 0) << name << " waits in the pool";

    pwl::Instance a{first};
    EXPECT_STREQ(a[kept_note].get().text(), "kept");
    EXPECT_EQ(30, a[hp].get().real());
    EXPECT_EQ(0.5, pwl::Value(a[trail][2]).real()) << "an element read leaves the member where it is";
    EXPECT_TRUE(a[trail].get().raw().Is(ValueKind::Array));
    const std::pair<const char*, int32_t> placed[] = {{"kept_note", 0}, {"hp", 1}, {"trail", 2}};
    for (const auto& [name, entry] : placed)
        EXPECT_EQ(entry, first->BlockEntryOf(first->GetMemberByName(name))) << name;
    EXPECT_STREQ(a[kept_note].get().text(), "kept");
    EXPECT_EQ(30, a[hp].get().real());
    EXPECT_EQ(0.5, pwl::Value(a[trail][2]).real());
    a[hp] -= 4;
    EXPECT_EQ(26, first->FindMember(hp.id())->val);
    EXPECT_LT(first->BlockEntryOf(first->GetMemberByName("bites")), 0) << "never used outside Create";

    CInstance* later = nullptr;
    {
        RunEventScope create(0, 0, Fish.index());
        later = m_world.Create(Fish);
    }
    EXPECT_EQ(1, later->BlockEntryOf(later->GetMemberByName("hp")));
    EXPECT_EQ(2, later->BlockEntryOf(later->GetMemberByName("trail")));
    EXPECT_EQ(10, pwl::Instance{later}[hp].get().real());
}

namespace
{
pwl::Function variable_instance_exists{"variable_instance_exists"}, variable_instance_set{"variable_instance_set"};
const pwl::Name hp_name{"hp"}, never_made_name{"never_made"}, note_name{"note"};
} // namespace

// Whether the instance args[1] has hp and a member it never made, as bits 1 and 2: by names made once, or by bare
// literals when args[0] is true.
PWL_SCRIPT(has_members)
{
    if (args[0])
        return (variable_instance_exists(args[1], "hp") ? 1 : 0) +
               (variable_instance_exists(args[1], "never_made") ? 2 : 0);
    return (variable_instance_exists(args[1], hp_name) ? 1 : 0) +
           (variable_instance_exists(args[1], never_made_name) ? 2 : 0);
}

// A built-in that keeps the name (as a member's value of the instance args[1]) shares it; the member is overwritten,
// and the name still answers.
PWL_SCRIPT(keep_and_drop_name)
{
    variable_instance_set(args[1], note_name, hp_name);
    variable_instance_set(args[1], note_name, 0);
    return variable_instance_exists(args[1], hp_name);
}

// A name made once answers as its literal does, and a call with it makes no string (nor does the query built-in
// collect its targets): a steady frame that asks allocates nothing.
TEST_F(FacadeTest, NamesMadeOnceAnswerAsTheirLiteralsWithoutAllocating)
{
    CInstance* fish = m_world.Create(Fish);
    pwl::Instance{fish}[hp] = 3;
    auto args = [&](bool literal) { return std::vector<pwl::Value>{pwl::Value::Bool(literal), fish->m_id}; };
    EXPECT_EQ(Run(pwl_Script_has_members, fish, fish, args(true)).real(), 1);
    EXPECT_EQ(Run(pwl_Script_has_members, fish, fish, args(false)).real(), 1);

    std::vector<pwl::Value> named = args(false);
    RValue* argv[] = {&named[0].raw(), &named[1].raw()};
    const int64_t before = MemoryManager_GetAllocationCount();
    for (int k = 0; k < 5; ++k)
    {
        RValue result;
        pwl_Script_has_members(fish, fish, &result, 2, argv);
        EXPECT_EQ(result.val, 1);
    }
    EXPECT_EQ(MemoryManager_GetAllocationCount(), before);

    EXPECT_TRUE(static_cast<bool>(Run(pwl_Script_keep_and_drop_name, fish, fish, args(false))));
    EXPECT_STREQ(hp_name.value().pRefString->Get(), "hp");
    EXPECT_EQ(hp_name.value().pRefString->m_refCount, 1) << "the member gave back what it shared";
}

namespace
{
pwl::Function variable_instance_get{"variable_instance_get"};
} // namespace

// A script that sets swim_note of instance args[2] (self) by name and reads it back through its handle, then the other
// way round.
PWL_SCRIPT(note_by_name_and_handle)
{
    variable_instance_set(args[2], "swim_note", args[0]);
    const pwl::Value by_handle = self[swim_note];
    self[swim_note] = args[1];
    return pwl::Value::Bool(by_handle == args[0] && variable_instance_get(args[2], "swim_note") == args[1]);
}

// An instance keeps its members in its own storage, and the name-keyed road (variable_instance_set and _get, the
// member map) and the handle road read and write one record whatever kind of value it holds: a number over a text,
// a text over a number, undefined, a boolean. A handle that meets a member past the instance's own block still finds
// it, by name and by handle.
TEST_F(FacadeTest, MembersLiveInTheInstanceAndNamesAndHandlesShareThem)
{
    CInstance* fish = m_world.Create(Fish);
    pwl::Instance self{fish};
    self[swim_speed] = 5;
    const RValue* record = fish->FindMember(swim_speed.id());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(fish->InOwnBlock(record));
    EXPECT_EQ(fish->GetMemberByName("swim_speed"), record);

    const pwl::Value kinds[] = {pwl::Value(1.5),        pwl::Value("a text"), pwl::Value(),
                                pwl::Value::Bool(true), pwl::Value(-4.0),     pwl::Value("another text")};
    for (const pwl::Value& before : kinds)
        for (const pwl::Value& after : kinds)
        {
            const pwl::Value same = Run(pwl_Script_note_by_name_and_handle, fish, fish, {before, after, fish->m_id});
            EXPECT_TRUE(static_cast<bool>(same)) << "kinds " << &before - kinds << " then " << &after - kinds;
            EXPECT_TRUE(pwl::Value(*fish->GetMemberByName("swim_note")) == after);
        }
    EXPECT_TRUE(fish->InOwnBlock(fish->FindMember(swim_note.id())));
    // Every road gave back the references it took: the texts are held by the list, the last one by the member too.
    EXPECT_EQ(kinds[1].raw().pRefString->m_refCount, 1);
    EXPECT_EQ(kinds[5].raw().pRefString->m_refCount, 2);

    CInstance* crowded = m_world.Create(Fish);
    for (int k = 0; k < 200; ++k)
        crowded->GetOrCreateMemberByName(("crowd" + std::to_string(k)).c_str())->SetReal(k);
    pwl::Instance busy{crowded};
    busy[swim_depth] = 9;
    EXPECT_FALSE(crowded->InOwnBlock(crowded->FindMember(swim_depth.id())));
    EXPECT_EQ(9, crowded->GetMemberByName("swim_depth")->val);
    crowded->GetMemberByName("swim_depth")->SetReal(11);
    EXPECT_EQ(11, busy[swim_depth].get().real());
    self[swim_depth] = 3;
    EXPECT_EQ(3, self[swim_depth].get().real());
    EXPECT_EQ(11, busy[swim_depth].get().real());
}

// When the collector hands an instance's members to the main thread for release, a text held in the instance's own
// storage (which goes with the instance, perhaps before the main thread gets to it) is handed over by itself and
// released on the main thread, and only there.
TEST_F(FacadeTest, TextsInAnInstancesOwnStorageAreReleasedOnTheMainThreadAfterTheInstanceIsGone)
{
    auto* fish = new (InstanceMemberRoom{Fish.index()}) CInstance(0, 0, 100900, Fish.index(), false);
    pwl::Instance self{fish};
    RValue text;
    text.SetString("kept by the fish");
    self[swim_note] = pwl::Value(text);
    ASSERT_TRUE(fish->InOwnBlock(fish->FindMember(swim_note.id())));
    EXPECT_EQ(text.pRefString->m_refCount, 2);

    const int32_t queuedBefore = g_GCDeferred.valueCount;
    fish->FreeVariables(false, &g_GCDeferred);
    for (int32_t i = queuedBefore; i < g_GCDeferred.valueCount; ++i)
        EXPECT_FALSE(fish->InOwnBlock(g_GCDeferred.values[i])) << "queued inside the instance";
    delete fish;
    EXPECT_EQ(text.pRefString->m_refCount, 2) << "released only on the main thread";
    GC_FlushDeferred();
    EXPECT_EQ(text.pRefString->m_refCount, 1);
    text.Free();
}

// Structs made by the same code hold each member at the same entry of their own member block, so a handle that
// goes from one to the next finds it at once; a struct of another shape, and a member past the block, are read and
// written as their own all the same, by handle and by name, also after the struct is recycled.
TEST_F(FacadeTest, StructsOfOneShapeHoldTheirMembersAtOneEntry)
{
    QoObjectBase* shaped[] = {Struct_New(), Struct_New(), Struct_New()};
    QoObjectBase* other = Struct_New();
    for (int k = 0; k < 3; ++k)
    {
        pwl::Instance s{shaped[k]};
        s[swim_speed] = k;
        s[swim_depth] = 10 + k;
    }
    pwl::Instance o{other};
    o[swim_depth] = 20;
    o[swim_speed] = 21;
    const int32_t depthEntry = shaped[0]->BlockEntryOf(shaped[0]->FindMember(swim_depth.id()));
    EXPECT_GE(depthEntry, 0);
    for (QoObjectBase* s : shaped)
        EXPECT_EQ(s->BlockEntryOf(s->FindMember(swim_depth.id())), depthEntry);
    EXPECT_NE(other->BlockEntryOf(other->FindMember(swim_depth.id())), depthEntry);

    for (int round = 0; round < 2; ++round)
    {
        for (int k = 0; k < 3; ++k)
        {
            pwl::Instance s{shaped[k]};
            EXPECT_EQ(k + round, s[swim_speed].get().real());
            EXPECT_EQ(10 + k + round, s[swim_depth].get().real());
            EXPECT_EQ(10 + k + round, shaped[k]->GetMemberByName("swim_depth")->val);
            s[swim_speed] += 1;
            shaped[k]->GetMemberByName("swim_depth")->SetReal(11 + k + round);
        }
        EXPECT_EQ(21 + round, o[swim_speed].get().real());
        EXPECT_EQ(20, o[swim_depth].get().real());
        o[swim_speed] += 1;
    }

    for (int n = 0; n < 12; ++n)
        shaped[0]->GetOrCreateMemberByName(("past" + std::to_string(n)).c_str())->SetReal(n);
    pwl::Instance crowded{shaped[0]};
    crowded[swim_note] = 7;
    EXPECT_LT(shaped[0]->BlockEntryOf(shaped[0]->FindMember(swim_note.id())), 0) << "past the struct's block";
    EXPECT_EQ(7, crowded[swim_note].get().real());
    EXPECT_EQ(7, shaped[0]->GetMemberByName("swim_note")->val);

    // A recycled struct starts empty and places its members anew.
    other->FreeToPool(true);
    QoObjectBase* again = Struct_New();
    pwl::Instance a{again};
    EXPECT_EQ(nullptr, again->FindMember(swim_speed.id()));
    a[swim_speed] = 5;
    EXPECT_EQ(5, a[swim_speed].get().real());
    EXPECT_EQ(5, again->GetMemberByName("swim_speed")->val);
    EXPECT_EQ(nullptr, again->FindMember(swim_depth.id()));
}

// A handle's writes over a struct's member, read and written where the handle remembers it in the struct's block,
// leave the record what the general road leaves: every kind written over every other, a text let go when a number
// takes its place and kept while a value holds it, and the same through a second struct of another shape that the
// handle reaches in turn (the member at another entry there), a struct with no member yet, and a removed member.
TEST_F(FacadeTest, WritesOverAStructsMembersInPlaceKeepEveryKindAndLetTextsGo)
{
    QoObjectBase* first = Struct_New();
    QoObjectBase* second = Struct_New();
    pwl::Instance a{first}, b{second};
    b[swim_depth] = 0;
    a[swim_speed] = 0;
    b[swim_speed] = 0;
    ASSERT_NE(first->FirstBlockPlaceOf(first->FindMember(swim_speed.id())),
              second->FirstBlockPlaceOf(second->FindMember(swim_speed.id())));
    // Two reads of each teach the handle both places (the first finds the member's entry, the second its place).
    for (pwl::Instance* s : {&a, &a, &b, &b})
        EXPECT_EQ(0, (*s)[swim_speed].get().real());

    const pwl::Value gill("gill"), real(2.5), other(-1.0), yes(true), undefined, last(4.0);
    RefString* const text = gill.raw().pRefString;
    const struct Step
    {
        const char* what;
        const pwl::Value& written;
        ValueKind kind;
        int held; // the references to the text the two structs hold after the write
    } steps[] = {
        {"a real", real, ValueKind::Real, 0},
        {"a text over it", gill, ValueKind::String, 2},
        {"a real over the text", other, ValueKind::Real, 0},
        {"a boolean", yes, ValueKind::Bool, 0},
        {"a text again", gill, ValueKind::String, 2},
        {"undefined over it", undefined, ValueKind::Undefined, 0},
        {"a real last", last, ValueKind::Real, 0},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        // Each write right after a read, as `+=` does: the read has brought the struct's place to the front.
        for (pwl::Instance* who : {&a, &b})
        {
            (void)(*who)[swim_speed].get();
            (*who)[swim_speed] = s.written;
        }
        EXPECT_EQ(1 + s.held, text->m_refCount);
        for (QoObjectBase* who : {first, second})
        {
            const RValue* record = who->FindMember(swim_speed.id());
            EXPECT_TRUE(record->Is(s.kind));
            const pwl::Value read = pwl::Instance{who}[swim_speed];
            EXPECT_EQ(record->kind, read.raw().kind);
            EXPECT_EQ(record->v64, read.raw().v64);
        }
    }
    a[swim_speed] += 1;
    b[swim_speed] -= 1;
    EXPECT_EQ(5, first->FindMember(swim_speed.id())->val);
    EXPECT_EQ(3, second->FindMember(swim_speed.id())->val);
    EXPECT_EQ(0, second->FindMember(swim_depth.id())->val) << "the member at the first struct's place";

    pwl::Instance empty{Struct_New()};
    EXPECT_TRUE(empty[swim_speed].get().raw().Is(ValueKind::Unset));
    RemoveMember(first, swim_speed);
    EXPECT_TRUE(a[swim_speed].get().raw().Is(ValueKind::Unset));
    a[swim_speed] = 6;
    EXPECT_EQ(6, first->FindMember(swim_speed.id())->val);
    EXPECT_EQ(3, b[swim_speed].get().real());
}

namespace
{

pwl::Var b_x{"x"}, b_y{"y"}, b_speed{"speed"}, b_direction{"direction"}, b_hspeed{"hspeed"}, b_vspeed{"vspeed"},
    b_xprevious{"xprevious"}, b_object_index{"object_index"}, b_id{"id"}, b_image_index{"image_index"},
    b_bbox_left{"bbox_left"}, b_alarm{"alarm"}, b_depth{"depth"}, b_path_position{"path_position"};

std::vector<std::string> g_reported;
void Collect(const char* text)
{
    g_reported.emplace_back(text);
}

// The variable routines' own read of an instance built-in.
RValue RoutineRead(QoObjectBase* object, const pwl::Var& v)
{
    RValue out;
    Variable_GetOnObject(object, v.id(), ARRAY_INDEX_NONE, &out, false, false);
    return out;
}

// The façade's fixture with the instance built-ins registered as the runner registers them.
class FacadeBuiltinsTest : public FacadeTest
{
  protected:
    void SetUp() override
    {
        InstanceVars_Provide();
        FacadeTest::SetUp();
        ASSERT_LT(b_x.id(), InstanceBuiltinCount);
        ASSERT_LT(b_alarm.id(), InstanceBuiltinCount);
    }
    void TearDown() override
    {
        FacadeTest::TearDown();
        Variable_ClearProvidedBuiltins();
    }
};

} // namespace

// Instance built-ins through a handle read and write what the variable routines read and write: the same value and
// kind for every built-in, the setters' side effects (speed and direction turned into hspeed and vspeed, the position
// moving the box), the report of a read-only built-in written, the managed-object guard's refusal, and a struct's
// own member of a built-in's name (a struct is no instance: its member is read and written, no getter).
TEST_F(FacadeBuiltinsTest, InstanceBuiltInsThroughHandlesTakeTheVariableRoutinesRoad)
{
    Error_SetHandler(Collect);
    g_reported.clear();
    CInstance* byHandle = m_world.Create(Fish);
    CInstance* byRoutine = m_world.Create(Fish);
    pwl::Instance self{byHandle};
    const pwl::Var* read[] = {&b_x,           &b_y,         &b_speed, &b_direction,    &b_hspeed,
                              &b_vspeed,      &b_xprevious, &b_depth, &b_object_index, &b_id,
                              &b_image_index, &b_bbox_left, &b_alarm, &b_path_position};
    // Each write goes to one instance through the handle and to the other through the routine; then every built-in
    // reads alike on both, and the handle's read is the routine's bit for bit.
    const std::pair<const pwl::Var*, double> writes[] = {
        {&b_x, 12.25},        {&b_y, -3.5},    {&b_speed, 4},    {&b_direction, 90},  {&b_speed, 2.5}, {&b_hspeed, -1},
        {&b_xprevious, 7.75}, {&b_depth, -20}, {&b_vspeed, 0.5}, {&b_image_index, 3}, {&b_x, -100.125}};
    for (const auto& [v, value] : writes)
    {
        self[*v] = value;
        const RValue written(value);
        Variable_SetOnObject(byRoutine, v->id(), ARRAY_INDEX_NONE, &written);
        for (const pwl::Var* r : read)
        {
            const RValue routine = RoutineRead(byHandle, *r);
            const pwl::Value handle = self[*r];
            EXPECT_EQ(handle.raw().kind, routine.kind) << r->name() << " after " << v->name();
            EXPECT_EQ(handle.raw().v64, routine.v64) << r->name() << " after " << v->name();
            if (r == &b_id) continue;
            EXPECT_EQ(handle.raw().v64, RoutineRead(byRoutine, *r).v64) << r->name() << " after " << v->name();
        }
    }
    EXPECT_NE(0.0, byHandle->m_vspeed) << "the setters ran";
    EXPECT_TRUE(g_reported.empty());

    self[b_object_index] = 5;
    EXPECT_EQ(g_reported, std::vector<std::string>{"unable to set built in variable object_index\n"});
    EXPECT_EQ(Fish.index(), byHandle->m_objectIndex);

    g_reported.clear();
    Object_Get(Fish.index())->flags |= OBJECT_FLAG_MANAGED;
    g_ManagedObjectGuard.active = true;
    g_ManagedObjectGuard.readOnlyCounter = 1;
    self[b_x] = 64;
    g_ManagedObjectGuard = ManagedObjectGuard();
    Object_Get(Fish.index())->flags &= ~OBJECT_FLAG_MANAGED;
    EXPECT_EQ(g_reported.size(), 1u) << "the guard refuses the write and says so";
    EXPECT_EQ(-100.125f, byHandle->m_x);

    pwl::Instance shape{Struct_New()};
    shape[b_x] = 7;
    shape[b_speed] = 2;
    EXPECT_EQ(7, shape[b_x].get().real());
    ASSERT_NE(nullptr, shape.object->FindMember(b_x.id()));
    EXPECT_EQ(7, shape.object->FindMember(b_x.id())->val);
    EXPECT_EQ(2, shape[b_speed].get().real());
    // Built-ins read through a getter of their own (no field) are a struct's members too, twice over (the second read
    // comes after the handle has been to the member once).
    const std::pair<const pwl::Var*, double> members[] = {{&b_id, 11}, {&b_bbox_left, -12.5}, {&b_path_position, 0.75}};
    for (const auto& [v, value] : members)
        shape[*v] = value;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [v, value] : members)
        {
            const pwl::Value read = shape[*v];
            EXPECT_TRUE(read.raw().Is(ValueKind::Real)) << v->name();
            EXPECT_EQ(value, read.real()) << v->name();
        }
}

// The direction read through a handle right after the components were written through handles (nothing read in
// between) is the one those components give, as the variable routines read it afterwards.
TEST_F(FacadeBuiltinsTest, ADirectionReadThroughAHandleFollowsTheComponentsJustWritten)
{
    CInstance* fish = m_world.Create(Fish);
    pwl::Instance self{fish};
    self[b_direction] = 30;
    self[b_speed] = 4;
    const struct
    {
        double hspeed, vspeed, direction;
    } cases[] = {{-2, 2, 225}, {0, 3, 270}, {5, 0, 0}, {-1, -1, 135}};
    for (const auto& c : cases)
    {
        self[b_hspeed] = c.hspeed;
        self[b_vspeed] = c.vspeed;
        EXPECT_EQ(c.direction, self[b_direction].get().real()) << c.hspeed << ", " << c.vspeed;
        EXPECT_EQ(c.direction, RoutineRead(fish, b_direction).val) << c.hspeed << ", " << c.vspeed;
    }
}

namespace
{

// Every instance built-in whose getter reads a field of the instance: the float fields, the integer ones, the flags.
pwl::Var g_fields[] = {pwl::Var{"x"},
                       pwl::Var{"y"},
                       pwl::Var{"xprevious"},
                       pwl::Var{"yprevious"},
                       pwl::Var{"xstart"},
                       pwl::Var{"ystart"},
                       pwl::Var{"hspeed"},
                       pwl::Var{"vspeed"},
                       pwl::Var{"direction"},
                       pwl::Var{"speed"},
                       pwl::Var{"friction"},
                       pwl::Var{"gravity"},
                       pwl::Var{"gravity_direction"},
                       pwl::Var{"depth"},
                       pwl::Var{"image_xscale"},
                       pwl::Var{"image_yscale"},
                       pwl::Var{"image_angle"},
                       pwl::Var{"image_alpha"},
                       pwl::Var{"image_speed"},
                       pwl::Var{"object_index"},
                       pwl::Var{"sprite_index"},
                       pwl::Var{"mask_index"},
                       pwl::Var{"visible"},
                       pwl::Var{"solid"},
                       pwl::Var{"persistent"},
                       pwl::Var{"managed"},
                       pwl::Var{"in_collision_tree"},
                       pwl::Var{"timeline_running"},
                       pwl::Var{"timeline_loop"},
                       pwl::Var{"in_sequence"},
                       pwl::Var{"drawn_by_sequence"}};

} // namespace

// The built-ins that are fields of the instance are read in place, through a handle and through the engine's own
// reads alike (Variable_GetInstanceBuiltin), as their getters give them: each field holds a value of its own (the
// flags set and cleared in turn), so a read of the wrong field, the wrong width or the wrong bit shows; an object that
// is no instance reads its own member of that name.
TEST_F(FacadeBuiltinsTest, InstanceBuiltInFieldsReadAsTheirGettersGiveThem)
{
    Error_SetHandler(Collect);
    CInstance* fish = m_world.Create(Fish);
    pwl::Instance self{fish};
    // From "visible" on the fields are flags: written on and off in turn.
    constexpr size_t kFirstFlag = 22;
    ASSERT_STREQ("visible", g_fields[kFirstFlag].name());
    for (size_t k = 0; k < std::size(g_fields); ++k)
    {
        const pwl::Var& v = g_fields[k];
        ASSERT_LT(v.id(), InstanceBuiltinCount) << v.name();
        const RValue value(k >= kFirstFlag && k % 2 ? 0.0 : 1.25 + 1.5 * double(k));
        Variable_SetOnObject(fish, v.id(), ARRAY_INDEX_NONE, &value);
    }
    fish->m_instanceFlags ^= INSTANCE_FLAG_MANAGED | INSTANCE_FLAG_IN_TREE | INSTANCE_FLAG_IN_SEQUENCE;
    int flagsOn = 0, flagsOff = 0;
    for (const pwl::Var& v : g_fields)
    {
        RValue getter;
        ASSERT_TRUE(Variable_GetBuiltin(fish, v.id(), ARRAY_INDEX_NONE, &getter)) << v.name();
        ASSERT_TRUE(getter.Is(ValueKind::Real)) << v.name();
        const pwl::Value handle = self[v];
        EXPECT_EQ(handle.raw().kind, getter.kind) << v.name();
        EXPECT_EQ(handle.raw().v64, getter.v64) << v.name() << ": " << handle.real() << " for " << getter.val;
        RValue engine;
        ASSERT_TRUE(Variable_GetInstanceBuiltin(fish, v.id(), &engine)) << v.name();
        EXPECT_EQ(engine.kind, getter.kind) << v.name();
        EXPECT_EQ(engine.v64, getter.v64) << v.name();
        EXPECT_EQ(engine.flags, 0u) << v.name();
        if (getter.val == 1) ++flagsOn;
        if (getter.val == 0) ++flagsOff;
    }
    EXPECT_GT(flagsOn, 2) << "some flags are set";
    EXPECT_GT(flagsOff, 2) << "some flags are clear";

    pwl::Instance shape{Struct_New()};
    RValue none;
    EXPECT_FALSE(Variable_GetInstanceBuiltin(shape.object, g_fields[0].id(), &none)) << "a struct is no instance";
    shape[g_fields[0]] = 7;
    shape[g_fields[kFirstFlag]] = 0;
    EXPECT_EQ(7, shape[g_fields[0]].get().real());
    EXPECT_EQ(0, shape[g_fields[kFirstFlag]].get().real());
}

namespace
{

pwl::Var f_image_angle{"image_angle"}, f_visible{"visible"}, f_sprite_index{"sprite_index"};
const pwl::Var* g_withRead = nullptr;
std::string g_withMismatch;

} // namespace

// Every instance of the room reads the built-in g_withRead through the handle as the routines read it; the first
// that does not is named in g_withMismatch.
PWL_SCRIPT(with_all_reads_as_the_routines)
{
    g_withMismatch.clear();
    for (pwl::Instance& i : pwl::with(pwl::all))
    {
        const pwl::Value handle = i[*g_withRead];
        const RValue routine = RoutineRead(i.object, *g_withRead);
        if (handle.raw().kind == routine.kind && handle.raw().v64 == routine.v64) continue;
        g_withMismatch = "instance " + std::to_string(static_cast<CInstance*>(i.object)->m_id) + ": " +
                         std::to_string(handle.real()) + " for " + std::to_string(routine.val);
        break;
    }
    return {};
}

// A handle that has read a built-in which is a float field of an instance reads it from then on where it lies; each
// read still gives what the routines read: through instances of two objects in turn as their setters move them, in a
// pass of `with` over every instance, after the components of a direction were written, and as the own member of a
// struct (no instance: no field) made after the handle had read the field. The built-ins read some other way (a
// direction worked out when its components changed, an integer, a flag) keep their own reads.
TEST_F(FacadeBuiltinsTest, AHandleReadsTheFieldItFoundOnlyWhereThatFieldIsTheBuiltIn)
{
    Error_SetHandler(Collect);
    CInstance* fish = m_world.Create(Fish);
    CInstance* shark = m_world.Create(Shark);
    CInstance* later = m_world.Create(Fish);
    const struct Case
    {
        const pwl::Var* v;
        double first, second; // written to the Fish and to the Shark through the routines
    } cases[] = {{&b_x, 12.25, -40.5},    {&b_y, -3.75, 900},      {&f_image_angle, 30, 271.5},
                 {&b_direction, 45, 180}, {&f_sprite_index, 2, 3}, {&f_visible, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.v->name());
        const auto expectRoutine = [&](QoObjectBase* object, const char* what)
        {
            const pwl::Value handle = pwl::Instance{object}[*c.v];
            const RValue routine = RoutineRead(object, *c.v);
            EXPECT_EQ(routine.kind, handle.raw().kind) << what;
            EXPECT_EQ(routine.v64, handle.raw().v64) << what << ": " << handle.real() << " for " << routine.val;
        };
        for (int round = 0; round < 3; ++round)
        {
            const RValue a(c.first + round), b(c.second - round);
            Variable_SetOnObject(fish, c.v->id(), ARRAY_INDEX_NONE, &a);
            Variable_SetOnObject(shark, c.v->id(), ARRAY_INDEX_NONE, &b);
            expectRoutine(fish, "the Fish");
            expectRoutine(shark, "the Shark");
            expectRoutine(fish, "the Fish again");
        }
        // Written through the handle: the setter's move is what the next read finds.
        pwl::Instance{later}[*c.v] = c.second + 0.5;
        expectRoutine(later, "written through the handle");
        g_withRead = c.v;
        Run(pwl_Script_with_all_reads_as_the_routines, fish, shark);
        EXPECT_EQ("", g_withMismatch);

        // A direction's components written: the direction read next is theirs, not the field's last value.
        pwl::Instance{fish}[b_hspeed] = -3;
        pwl::Instance{fish}[b_vspeed] = 3;
        expectRoutine(fish, "after hspeed and vspeed");

        // A struct is no instance: it reads its own member of the built-in's name, made after the handle was here.
        pwl::Instance shape{Struct_New()};
        shape[*c.v] = 7.5;
        EXPECT_EQ(7.5, shape[*c.v].get().real());
        expectRoutine(fish, "the Fish after the struct");
        EXPECT_EQ(7.5, shape[*c.v].get().real());
    }
}
