// The façade's own promises: with restores self and other on break and on exceptions, tolerant comparisons, values
// reached through other values, throw, the owner stack left clean by an unwinding function, and globals set by game
// code kept by a game save.
#include "Buffer/IBuffer.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "TestWorld.h"

using namespace game;

namespace
{

pwl::Var visits{"visits"};
QoObjectBase* g_seenSelf = nullptr;
QoObjectBase* g_seenOther = nullptr;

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

namespace
{

class FacadeTest : public TestWorldFixture
{
  protected:
    static pwl::Value Run(CompiledScriptFunction script, QoObjectBase* self, QoObjectBase* other,
                          std::vector<RValue> args = {})
    {
        std::vector<RValue*> pointers;
        for (RValue& a : args)
            pointers.push_back(&a);
        RValue result;
        script(self, other, &result, int(pointers.size()), pointers.data());
        for (RValue& a : args)
            a.Free();
        return pwl::Value::Adopt(result);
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
        EXPECT_EQ(c.expected, Run(pwl_Script_compare, me, me, {RValue(c.a), RValue(c.b)}).real()) << c.a << " " << c.b;
}

TEST_F(FacadeTest, VariablesOfValuesAreReachedThroughTheValue)
{
    QoObjectBase* s = Struct_New();
    RValue one(1.0);
    Variable_SetOnObject(s, visits.id(), ARRAY_INDEX_NONE, &one);
    RValue target;
    target.pObj = s;
    target.kind = KindWord(ValueKind::Object);
    EXPECT_EQ(2, Run(pwl_Script_bump_member, s, s, {target}).real());
    EXPECT_EQ(3, Run(pwl_Script_bump_member, s, s, {target}).real());
}

TEST_F(FacadeTest, GlobalsSetByGameCodeSurviveASaveAndLoad)
{
    g_GameGlobalVariableCount = m_world.Descriptor().globalCount;
    QoObjectBase* me = Struct_New();
    Run(pwl_Script_set_globals, me, me, {RValue(12.5)});
    IBuffer buffer(1, BufferKind::Grow, 1);
    Variable_SaveGlobals(&buffer);

    Run(pwl_Script_set_globals, me, me, {RValue(0.0)});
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
