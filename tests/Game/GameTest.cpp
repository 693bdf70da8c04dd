// The test game end to end: creation with inherited events, with, object-wide writes, scripts and built-ins, a bound
// method, and a script exception that unwinds through compiled functions.
#include "Value/Value_Array.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "TestWorld.h"

#include <regex>

using namespace game;

namespace
{

// The readers below fetch variables through the engine's own access functions, so a test compares
// what handlers really left on an instance with plain doubles. Each one receives the value in a
// local RValue, converts it and frees it before returning. The world is loaded anew for each test,
// so instances and globals never carry over from one test to the next.
class GameTest : public TestWorldFixture
{
  protected:
    static double Get(QoObjectBase* object, const pwl::Var& v)
    {
        RValue out;
        Variable_GetOnObject(object, v.id(), ARRAY_INDEX_NONE, &out, false, false);
        double d = out.ToReal();
        out.Free();
        return d;
    }
    static double Element(QoObjectBase* object, const pwl::Var& v, int32_t i)
    {
        RValue out;
        Variable_GetOnObject(object, v.id(), i, &out, false, false);
        double d = out.ToReal();
        out.Free();
        return d;
    }
    static double Global(const pwl::Global& g)
    {
        RValue out(0.0);
        Variable_GetOnTarget(pwl::global_target, g.id(), ARRAY_INDEX_NONE, &out, false, false);
        double d = out.ToReal();
        out.Free();
        return d;
    }
    // An absent member and one that yields no string both read as "<missing>", because building a
    // std::string from a null pointer is undefined behaviour. A failed comparison then prints the
    // marker.
    static std::string Text(QoObjectBase* object, const char* name)
    {
        RValue* m = object->GetMemberByName(name);
        return m && m->GetString() ? m->GetString() : "<missing>";
    }
};

} // namespace

TEST_F(GameTest, EveryHandlerIsRegisteredUnderItsExactName)
{
    for (const char* name : {"pwl_Object_Fish_Create_0", "pwl_Object_Fish_Step_0", "pwl_Object_Fish_Other_11",
                             "pwl_Object_Shark_Create_0", "pwl_Object_Shark_Other_10", "pwl_Script_weigh",
                             "pwl_Script_tally_catch", "pwl_Script_describe", "pwl_Script_check_school"})
        EXPECT_GE(CompiledGame_FindCode(m_world.Descriptor(), name), 0) << name;
    // TestWorld::Perform takes a negative index as its cue to try the parent object, so the shark
    // runs the fish's Step only while this lookup fails.
    EXPECT_EQ(-1, CompiledGame_FindCode(m_world.Descriptor(), "pwl_Object_Shark_Step_0"));
    // The indices follow the order of TestWorld::kObjects, where Fish comes first and Shark names
    // entry 0 as its parent.
    EXPECT_EQ(0, Fish.index());
    EXPECT_EQ(1, Shark.index());
    EXPECT_GE(hp.id(), 100000) << "variables are bound to their ids";
    EXPECT_EQ(&g_ScriptFrameHead, m_world.Descriptor().callStackHead) << "the frame chain's head is published";
}

TEST_F(GameTest, CreateAndStepRunInheritedHandlers)
{
    CInstance* fish = m_world.Create(Fish);
    CInstance* shark = m_world.Create(Shark);
    EXPECT_EQ(10, Get(fish, hp));
    EXPECT_EQ(30, Get(shark, hp)) << "the shark's Create ran the fish's first, then its own";
    // Only the fish's Create sets speed, so a 2 on the shark shows that the inherited handler ran
    // on it.
    EXPECT_EQ(2, Get(shark, speed));
    EXPECT_EQ(0.5, Element(fish, trail, 2));

    // Both instances go from speed 2 to 3, and Step then copies the new speed into trail[0]. Their
    // hp is above zero, so no catch is tallied.
    m_world.PerformAll("Step", 0);
    EXPECT_EQ(3, Get(fish, speed));
    EXPECT_EQ(3, Get(shark, speed)) << "the shark has no Step and runs the fish's";
    EXPECT_EQ(3, Element(shark, trail, 0));
    EXPECT_EQ(nullptr, g_ScriptFrameHead);
    EXPECT_EQ(nullptr, pwl::current);
}

TEST_F(GameTest, WithVisitsTheSchoolAndObjectWritesReachEveryInstance)
{
    CInstance* a = m_world.Create(Fish);
    CInstance* b = m_world.Create(Fish);
    CInstance* shark = m_world.Create(Shark);
    // The with over Fish also visits the shark, since it is derived from Fish, and the handler
    // skips it by comparing objects. Each fish drops from 10 to 10 - 4 = 6, and bites counts one
    // per fish, giving 2.
    m_world.Perform(shark, "Other", 10);
    EXPECT_EQ(6, Get(a, hp));
    EXPECT_EQ(6, Get(b, hp));
    EXPECT_EQ(30, Get(shark, hp)) << "the shark skips itself";
    EXPECT_EQ(2, Get(shark, bites)) << "other is the shark inside the with";
    // Create left every speed at 2, so the zeros come from the write through the Fish object,
    // which reaches the derived shark too.
    for (CInstance* i : m_world.Room())
        EXPECT_EQ(0, Get(i, speed));
}

TEST_F(GameTest, ScriptsCallScriptsAndBuiltins)
{
    CInstance* fish = m_world.Create(Fish);
    RValue four(4.0), minus(-3.0);
    RValue* args[2] = {&four, &minus};
    RValue result;
    // The script is called directly with the compiled signature: self, other, result, argument
    // count and argument pointers. The sum is 16 * 0.5 + 3 = 11.
    pwl_Script_weigh(fish, fish, &result, 2, args);
    EXPECT_EQ(11, result.val) << "sqr(4) * 0.5 + abs(-3)";

    // A missing argument reads as undefined, which abs refuses.
    RValue* oneArg[1] = {&four};
    try
    {
        pwl_Script_weigh(fish, fish, &result, 1, oneArg);
        ADD_FAILURE() << "abs(undefined) is an error";
    }
    catch (const QoPWLException& e)
    {
        // Finding the text at position 0 means that the message starts with it; whatever follows
        // is left open.
        EXPECT_EQ(0u, Text(e.Value().pObj, "message").find("abs argument 1 incorrect type (undefined)"));
    }

    // An hp of -3 meets Step's hp <= 0 test, so tally_catch runs weigh(-3, -1) = 4.5 + 1. The
    // direct weigh calls above add nothing to catch_weight, which therefore still starts from 0.
    Variable_SetOnObject(fish, hp.id(), ARRAY_INDEX_NONE, &minus);
    m_world.Perform(fish, "Step", 0);
    EXPECT_EQ(4.5 + 1, Global(catch_weight)) << "Step tallied the catch: sqr(-3) * 0.5 + abs(-1)";
}

TEST_F(GameTest, BoundMethodsRunOnTheirOwnInstance)
{
    CInstance* fish = m_world.Create(Fish);
    CInstance* shark = m_world.Create(Shark);
    RValue* method = shark->GetMemberForRead(describe_me.id());
    ASSERT_TRUE(JS_IsCallable(*method));
    RValue result;
    // The fish is passed as self on purpose. Had the method run on it, the description would be 10
    // + 1000 = 1010 instead of the shark's 30 + 1000.
    VM_CallMethod(fish, fish, &result, 0, method, nullptr);
    EXPECT_EQ(1030, Global(last_description)) << "self is the shark the method is bound to";

    // The shark's own check calls its method through the variable.
    m_world.Perform(shark, "Other", 11);
    EXPECT_EQ(1030, Global(last_description));
}

TEST_F(GameTest, ScriptExceptionsUnwindThroughCompiledFunctions)
{
    CInstance* fish = m_world.Create(Fish);
    QoObjectBase* outerOwner = Struct_New();
    // A non-null owner set before the dispatch lets the check below tell a restored owner from one
    // that was merely cleared.
    g_CurrentArrayOwner = outerOwner;
    RValue exception;
    try
    {
        // A plain fish never gets describe_me, so the call inside check_school fails two compiled
        // functions deep, below the event handler.
        m_world.Perform(fish, "Other", 11);
        ADD_FAILURE() << "the failing call does not return";
    }
    catch (const QoPWLException& e)
    {
        // The value is copied out because the exception object ends with the handler, while the
        // checks below still need its members.
        exception = e.Value();
    }
    EXPECT_EQ(nullptr, g_ScriptFrameHead) << "the frame chain is back where the dispatcher left it";
    EXPECT_EQ(outerOwner, g_CurrentArrayOwner) << "and so is the array owner";
    EXPECT_EQ(nullptr, pwl::current);
    EXPECT_EQ(0, GC_CurrentOwnerDepth());

    // A fatal assertion, since everything after it dereferences the exception's object.
    ASSERT_TRUE(exception.Is(ValueKind::Object) && exception.pObj);
    QoObjectBase* e = exception.pObj;
    EXPECT_EQ("argument is not a method, unable to call", Text(e, "message"));
    EXPECT_EQ("pwl_Script_check_school", Text(e, "script"));
    RValue* stack = e->GetMemberByName("stacktrace");
    ASSERT_TRUE(stack && stack->Is(ValueKind::Array));
    // One entry per compiled function on the chain, innermost first: the script that failed, then
    // the event that called it.
    ASSERT_EQ(2, stack->pArray->m_length);
    // The pattern accepts any line number, so edits to the scripts and handlers do not break this
    // test.
    EXPECT_TRUE(std::regex_match(stack->pArray->m_Array[0].GetString(),
                                 std::regex(R"(pwl_Script_check_school \(line [0-9]+\))")))
        << stack->pArray->m_Array[0].GetString();
    EXPECT_TRUE(std::regex_match(stack->pArray->m_Array[1].GetString(),
                                 std::regex(R"(pwl_Object_Fish_Other_11 \(line [0-9]+\))")))
        << stack->pArray->m_Array[1].GetString();

    // The game goes on after a caught exception.
    m_world.Perform(fish, "Step", 0);
    EXPECT_EQ(3, Get(fish, speed));
}

TEST_F(GameTest, AnUncaughtExceptionEndsTheGameWithItsReport)
{
    // The threadsafe style runs the test binary again for the child process, which repeats this
    // test from its start up to the exit check.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CInstance* fish = m_world.Create(Fish);
    // The catch plays the part of a main loop that passes an uncaught script exception to the
    // final report. The process must exit with code 1 inside this call: if dispatch returned, the
    // exit check would fail. In the expected pattern, #{92} stands for a run of 92 number signs.
    auto dispatch = [&]
    {
        try
        {
            m_world.Perform(fish, "Other", 11);
        }
        catch (const QoPWLException& e)
        {
            VM_UnhandledException(e.Value());
        }
    };
    // The report is the runner's error dialog (its lines end in "\r\n"), which reaches standard error.
    EXPECT_EXIT(dispatch(), testing::ExitedWithCode(1),
                "_\r\n#{92}\r\nargument is not a method, unable to call#{92}\r\npwl_Script_check_school \\(line "
                "[0-9]+\\)\r\npwl_Object_Fish_Other_11 \\(line [0-9]+\\)\r\n");
}
